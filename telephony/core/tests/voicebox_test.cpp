// The voice box client: recording names, the recorder over FTP (Debian's pyftpdlib on 127.0.0.1 with a
// folder made here), the users' table, inflation and WAVE files.
#include "fileinflater.h"
#include "recorderftpclient.h"
#include "recordinginfo.h"
#include "voicemailusers.h"
#include "wavefilereader.h"

#include "binaryrecord.h"
#include "blockingsocket.h"
#include "socketaddress.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTcpSocket>

#include <atomic>
#include <functional>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator calls these on every block (g++ ships the library but not its header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                         void (*onFree)(const volatile void*));
// Built with the address sanitizer, the allocation test below also measures the largest block
// requested. In other builds LargestAllocation::During returns nullopt, so that size check is
// skipped and only Open's result is checked.
#define SUITE_HAS_ALLOCATION_HOOKS 1
#else
#define SUITE_HAS_ALLOCATION_HOOKS 0
#endif

namespace {

// Creates the parent folders first because the FTP tests write into nested folders under the
// server root. Succeeds only if the file opened and every byte was written.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Returns an empty array when the file cannot be opened, so a missing output compares unequal to
// any non-empty expected bytes.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A zlib stream of the bytes (qCompress puts the length before it).
QByteArray Deflated(const QByteArray& bytes) { return qCompress(bytes).mid(4); }

// --- Recording names ------------------------------------------------------------------------------

TEST(RecordingNames, WhatIsARecording)
{
    // The parties come out as 256 plus an extension number and 512 plus a line number, the same
    // ranges the matching test uses. The folder argument is copied into the result as given.
    const auto recording = ParseRecordingName(QStringLiteral("C001210050120306231045.psx"), QStringLiteral("Hard Disk 1"));
    ASSERT_TRUE(recording);
    EXPECT_EQ(recording->firstParty, 256 + 12);
    EXPECT_EQ(recording->secondParty, 512 + 5);
    EXPECT_EQ(recording->direction, 2);
    EXPECT_EQ(recording->time, OleDate(2006, 3, 12, 23, 10, 45));
    // Nothing follows the time stamp before the extension, so the text is empty.
    EXPECT_EQ(recording->text, QString());
    EXPECT_EQ(recording->folder, QStringLiteral("Hard Disk 1"));

    struct NameCase {
        const char* name;
        bool recording;
    };
    const NameCase cases[] = {
        {"C001210052120306231045.psx", false},  // position 9 is "2"
        {"C00121005012030623104.psx", false},   // 25 characters
        {"X001210050120306231045.psx", false},
        {"c101200011120306231045.psx", true},
        {"C001210050310206231045.psx", false},  // 31 February
        {"C001210050120306251045.psx", false},  // hour 25
        {"C0012100501203062310A5.psx", false},
        {"C001210050120306231045.wav", false},
        {"C001210050120306231045Rossi.psx", true},
    };
    // The folder is passed empty because only acceptance is checked here.
    for (const NameCase& c : cases)
        EXPECT_EQ(ParseRecordingName(QString::fromLatin1(c.name), {}).has_value(), c.recording) << c.name;
    // Characters between the time stamp and the extension are kept as the recording's text.
    EXPECT_EQ(ParseRecordingName(QStringLiteral("C001210050120306231045Rossi.psx"), {})->text, QStringLiteral("Rossi"));
    // This second accepted name gives direction 1, where the first one gave 2.
    EXPECT_EQ(ParseRecordingName(QStringLiteral("c101200011120306231045.psx"), {})->direction, 1);
    // With fifty characters of text the name still parses, but the text comes back empty, so an
    // overlong text does not make the recording refused.
    const QString longText = QStringLiteral("C001210050120306231045") + QString(50, u't') + QStringLiteral(".psx");
    ASSERT_TRUE(ParseRecordingName(longText, {}));
    EXPECT_EQ(ParseRecordingName(longText, {})->text, QString());
}

// --- Inflation and the users' table -----------------------------------------------------------------

class RecordingInflater : public CFileInflater {
public:
    // Starts at -1 so a test can tell whether Progress was called at all.
    int lastPercent = -1;
    QString status;

protected:
    // Keeps only the latest value, because the tests check the last percent reported.
    void Progress(int percent) override { lastPercent = percent; }
    void Status(const QString& text) override { status = text; }
};

TEST(FileInflater, WholeStreamsOnly)
{
    QTemporaryDir folder;
    const QByteArray plain = QByteArray(20000, 'a') + QByteArray("end");
    const QByteArray stream = Deflated(plain);
    ASSERT_TRUE(WriteAll(folder.filePath("whole"), stream));
    // Holds half the compressed bytes, so the input ends before the zlib stream does; this must
    // count as a failure.
    ASSERT_TRUE(WriteAll(folder.filePath("truncated"), stream.left(stream.size() / 2)));
    ASSERT_TRUE(WriteAll(folder.filePath("empty"), {}));

    RecordingInflater inflater;
    // Zero means success, and the output must equal the plain bytes exactly.
    EXPECT_EQ(inflater.Inflate(folder.filePath("whole"), folder.filePath("out")), 0);
    EXPECT_EQ(ReadAll(folder.filePath("out")), plain);
    EXPECT_EQ(inflater.lastPercent, 100);
    EXPECT_EQ(inflater.status, QStringLiteral("Success"));

    EXPECT_NE(inflater.Inflate(folder.filePath("truncated"), folder.filePath("cut")), 0);
    EXPECT_EQ(inflater.status, QStringLiteral("Zlib Error"));
    // A failed inflation must not leave a partial output file behind.
    EXPECT_FALSE(QFile::exists(folder.filePath("cut")));

    EXPECT_NE(inflater.Inflate(folder.filePath("empty"), folder.filePath("none")), 0);
    EXPECT_EQ(inflater.lastPercent, 100);
    EXPECT_FALSE(QFile::exists(folder.filePath("none")));
}

class AbortingInflater : public CFileInflater {
protected:
    // Aborts at the first progress report, so Inflate must return kAborted and remove the output
    // it had begun.
    void Progress(int) override { Abort(); }
};

TEST(FileInflater, AnAbortStops)
{
    QTemporaryDir folder;
    ASSERT_TRUE(WriteAll(folder.filePath("in"), Deflated(QByteArray(100000, 'x'))));
    AbortingInflater inflater;
    EXPECT_EQ(inflater.Inflate(folder.filePath("in"), folder.filePath("out")), CFileInflater::kAborted);
    EXPECT_FALSE(QFile::exists(folder.filePath("out")));
}

TEST(FileInflater, StopsAtTheLimitOfTheOutput)
{
    // Sixteen megabytes of zeros deflate to some sixteen kilobytes: the limit stops the stream long
    // before its input ends, and no output is left.
    QTemporaryDir folder;
    const QByteArray plain(16 * 1024 * 1024, '\0');
    ASSERT_TRUE(WriteAll(folder.filePath("bomb"), Deflated(plain)));
    // Holds exactly kSize plain bytes, the users' table length, to check the boundary from the
    // other side.
    ASSERT_TRUE(WriteAll(folder.filePath("small"), Deflated(plain.left(CVoiceMailUsers::kSize))));
    RecordingInflater inflater;
    // The output limit is the users' table size. Sixteen megabytes exceed it, so Inflate returns
    // kTooLarge and reports the status as a zlib error.
    EXPECT_EQ(inflater.Inflate(folder.filePath("bomb"), folder.filePath("out"), CVoiceMailUsers::kSize),
              CFileInflater::kTooLarge);
    EXPECT_FALSE(QFile::exists(folder.filePath("out")));
    // Progress stays below half, showing the stream was cut off well before its input was used up.
    EXPECT_LT(inflater.lastPercent, 50);
    EXPECT_EQ(inflater.status, QStringLiteral("Zlib Error"));
    // Exactly the limit is whole.
    EXPECT_EQ(inflater.Inflate(folder.filePath("small"), folder.filePath("out"), CVoiceMailUsers::kSize), 0);
    EXPECT_EQ(ReadAll(folder.filePath("out")).size(), CVoiceMailUsers::kSize);
}

// A users' table: the count, then each user's name and password.
QByteArray UsersTable(int count, const QList<QPair<QString, QString>>& users)
{
    // The table is always kSize bytes and byte 0 holds the count. The count need not match the
    // number of users written: LoadAndFind writes 200 with 64 entries, and GetCount gives 200
    // back, so that byte is read as unsigned.
    QByteArray table(CVoiceMailUsers::kSize, '\0');
    table[0] = static_cast<char>(count);
    // Each user takes a 64-byte slot starting at offset 1: 32 bytes of name, then 32 of password.
    // For example, user 63 starts at 1 + 63 * 64 = 4033, with its password at 4065.
    for (int i = 0; i < users.size(); ++i) {
        WriteAnsiField(table, 1 + i * 64, 32, users[i].first);
        WriteAnsiField(table, 1 + i * 64 + 32, 32, users[i].second);
    }
    return table;
}

TEST(VoiceMailUsers, LoadAndFind)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("UserPwd.dat");
    QList<QPair<QString, QString>> users(64, {QStringLiteral("x"), QStringLiteral("y")});
    users[0] = {QStringLiteral("Rossi"), QStringLiteral("Segreto")};
    users[63] = {QStringLiteral("Last"), QStringLiteral("one")};
    // The table is stored deflated because Load inflates it before reading.
    ASSERT_TRUE(WriteAll(path, Deflated(UsersTable(200, users))));
    CVoiceMailUsers table;
    ASSERT_TRUE(table.Load(path));
    // No file named with the path plus "tmp" may be left after loading.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("tmp")));
    EXPECT_EQ(table.GetCount(), 200);
    EXPECT_EQ(table.FindUser(QStringLiteral("Rossi"), QStringLiteral("Segreto")), 0);
    // The password comparison is case-sensitive.
    EXPECT_EQ(table.FindUser(QStringLiteral("Rossi"), QStringLiteral("segreto")), CVoiceMailUsers::kNotFound);
    // The last slot written is found at index 63.
    EXPECT_EQ(table.FindUser(QStringLiteral("Last"), QStringLiteral("one")), 63);
    EXPECT_EQ(table.FindUser(QStringLiteral("Nobody"), QStringLiteral("y")), CVoiceMailUsers::kNotFound);

    // A table of another length is refused and the loaded one kept.
    ASSERT_TRUE(WriteAll(path, Deflated(QByteArray(4096, '\1'))));
    // The inflated length differs from kSize, so Load fails and the count loaded before stays in
    // place.
    EXPECT_FALSE(table.Load(path));
    EXPECT_EQ(table.GetCount(), 200);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("tmp")));
}

// --- WAVE files -------------------------------------------------------------------------------------

QByteArray Wave(int formatSize, const QByteArray& samples)
{
    // Builds a mono mu-law file at 8000 Hz with 8 bits per sample, whose format chunk is
    // formatSize bytes long. A size of 18 leaves two zero bytes after the 16 standard fields.
    QByteArray bytes("RIFF\0\0\0\0WAVEfmt ", 16);
    QByteArray fields(formatSize + 4, '\0');
    // The chunk's size field comes before the fields, which is why the buffer holds formatSize + 4
    // bytes.
    PutU32(fields, 0, static_cast<std::uint32_t>(formatSize));
    PutU16(fields, 4, 7);       // mu-law
    PutU16(fields, 6, 1);
    PutU32(fields, 8, 8000);
    PutU32(fields, 12, 8000);
    PutU16(fields, 16, 1);
    PutU16(fields, 18, 8);
    bytes += fields + QByteArray("data", 4);
    QByteArray size(4, '\0');
    PutU32(size, 0, static_cast<std::uint32_t>(samples.size()));
    bytes += size + samples;
    // The RIFF size is the whole file less its first 8 bytes, so it is patched in last, once the
    // length is known.
    PutU32(bytes, 4, static_cast<std::uint32_t>(bytes.size() - 8));
    return bytes;
}

// The largest block that the process asked for while `work` ran, where the sanitizer's allocator tells it.
class LargestAllocation {
public:
    // Returns nullopt when the hooks are unavailable, either because there is no sanitizer or
    // because the install call returned 0.
    static std::optional<std::size_t> During(const std::function<void()>& work)
    {
#if SUITE_HAS_ALLOCATION_HOOKS
        // The static local installs the hooks once per process; later calls reuse the result.
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
        if (!installed)
            return std::nullopt;
        // Reset before each measurement so a block from an earlier case does not carry over.
        s_largest = 0;
        // Only blocks requested while this flag is set are counted.
        s_watching = true;
        work();
        s_watching = false;
        return s_largest.load();
#else
        (void)work;
        return std::nullopt;
#endif
    }

private:
    static void OnMalloc(const volatile void*, std::size_t size)
    {
        if (s_watching && size > s_largest)
            s_largest = size;
    }
    static void OnFree(const volatile void*) {}

    // Atomic because the hooks run inside the allocator, on whichever thread allocates.
    static inline std::atomic<bool> s_watching{false};
    static inline std::atomic<std::size_t> s_largest{0};
};

TEST(WaveFileReader, SizesPastTheFileAreRefusedUnread)
{
    // Each file is a little over a hundred bytes; a chunk's claim of four gigabytes must not be taken
    // at its word.
    const auto withChunkSize = [](QByteArray wave, qsizetype offset, std::uint32_t size) {
        // Overwrites one 32-bit size field and leaves the rest of the valid file as it was.
        PutU32(wave, offset, size);
        return wave;
    };
    // Offset 16 holds the format chunk's size. good.size() - 20 bytes follow that field, so one
    // more claims a byte past the end.
    const QByteArray good = Wave(16, QByteArray(64, '\x7f'));
    // A chunk of unknown type claiming nearly 4 GB comes before the format chunk, and the good
    // file follows from its "fmt " id at offset 12.
    QByteArray unknownFirst("RIFF\0\0\0\0WAVELIST\xf0\xff\xff\xff", 20);
    unknownFirst += good.mid(12);
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"format chunk of 4 GB", withChunkSize(good, 16, 0xFFFFFFF0u)},
        {"format chunk one byte past the end", withChunkSize(good, 16, static_cast<std::uint32_t>(good.size() - 20 + 1))},
        {"unknown chunk of 4 GB before the format", unknownFirst},
    };
    QTemporaryDir folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QStringLiteral("bad.wav"));
        ASSERT_TRUE(WriteAll(path, c.file));
        CWaveFileReader reader;
        int opened = -1;
        const auto largest = LargestAllocation::During([&] { opened = reader.Open(path); });
        // Open returns 0 for a refused file and 1 for an accepted one, as the next test shows.
        EXPECT_EQ(opened, 0);
        if (largest) {
            // A megabyte is far more than any buffer these small files need, yet far less than the
            // sizes claimed. An allocation sized by a claim therefore fails this check.
            EXPECT_LT(*largest, std::size_t{1} << 20);
        }
    }
}

TEST(WaveFileReader, FindsTheChunksOfBothHeaders)
{
    QTemporaryDir folder;
    const QByteArray samples = QByteArray("0123456789");
    for (const int formatSize : {16, 18}) {
        const QString path = folder.filePath(QStringLiteral("rec%1.wav").arg(formatSize));
        ASSERT_TRUE(WriteAll(path, Wave(formatSize, samples)));
        // The header is 12 bytes of RIFF header, 8 for the format chunk's id and size, formatSize
        // itself, and 8 for the data chunk's id and size. That gives 28 + formatSize: 44 for a
        // 16-byte format and 46 for an 18-byte one.
        ASSERT_EQ(QFile(path).size(), 28 + formatSize + samples.size());  // headers of 44 and 46 bytes
        CWaveFileReader reader;
        ASSERT_EQ(reader.Open(path), 1) << formatSize;
        EXPECT_EQ(reader.FormatTag(), 7);
        EXPECT_EQ(reader.SampleRate(), 8000u);
        EXPECT_EQ(reader.BitsPerSample(), 8);
        EXPECT_EQ(reader.DataSize(), samples.size());
        char buffer[6] = {};
        // Read returns the number of bytes copied, limited by what is left of the data chunk: 6,
        // then the last 4, then 0 at the end.
        EXPECT_EQ(reader.Read(buffer, 6), 6);
        EXPECT_EQ(QByteArray(buffer, 6), QByteArray("012345"));
        EXPECT_EQ(reader.Read(buffer, 6), 4);
        EXPECT_EQ(reader.Read(buffer, 6), 0);
        reader.Close();
    }
    // Cut at byte 30, which falls inside the format fields.
    ASSERT_TRUE(WriteAll(folder.filePath("short.wav"), Wave(16, samples).left(30)));
    ASSERT_TRUE(WriteAll(folder.filePath("foreign.avi"), QByteArray("RIFF\0\0\0\0AVI LIST", 16) + QByteArray(40, '\0')));
    // One reader opens three bad files in turn, and each open returns 0.
    CWaveFileReader reader;
    EXPECT_EQ(reader.Open(folder.filePath("short.wav")), 0);
    EXPECT_EQ(reader.Open(folder.filePath("foreign.avi")), 0);
    EXPECT_EQ(reader.Open(folder.filePath("missing.wav")), 0);
}

// --- The recorder over FTP ----------------------------------------------------------------------------

std::uint16_t FreePort()
{
    CBlockingSocket probe;
    // Binding to port 0 lets the system choose a free port, which is then read back.
    probe.Create(CBlockingSocket::kStream);
    probe.Bind(AnySocketAddress(0));
    return PortOf(probe.GetSockAddr());
}

// pyftpdlib serving a folder made by the test, with the recorder's account, on 127.0.0.1.
class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_port = FreePort();
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"), QStringLiteral("127.0.0.1"),
                        QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-u"), QStringLiteral("Pelmaro"),
                        QStringLiteral("-P"), QStringLiteral("VuoK"), QStringLiteral("-d"), m_root.path(),
                        QStringLiteral("-w")});
        ASSERT_TRUE(m_server.waitForStarted());
        // waitForStarted only shows that the process launched, so this polls with 100 ms connects
        // for up to 20 s until the server accepts a connection.
        ASSERT_TRUE(WaitFor(
            [this] {
                QTcpSocket probe;
                probe.connectToHost(QStringLiteral("127.0.0.1"), m_port);
                return probe.waitForConnected(100);
            },
            20000))
            << "the FTP server did not start";
    }

    void TearDown() override
    {
        m_server.terminate();
        // Waits for the server to exit before the fixture's temporary folders are removed.
        m_server.waitForFinished();
    }

    QString Path(const QString& relative) const { return m_root.filePath(relative); }
    CRecorderFtpClient Client(CRecorderFtpClient::DownloadLimits limits = {})
    {
        return CRecorderFtpClient(
            [](std::string& host) {
                host = "127.0.0.1";
                return 0;
            },
            m_port, limits);
    }

    QTemporaryDir m_root;
    QTemporaryDir m_local;
    std::uint16_t m_port = 0;
    QProcess m_server;
};

TEST_F(RecorderTest, ListsTheRecordingsOfTheHardDiskFolders)
{
    ASSERT_TRUE(WriteAll(Path("Hard Disk 1/C001210050120306231045.psx"), "a"));
    ASSERT_TRUE(WriteAll(Path("Hard Disk 1/notes.txt"), "b"));
    ASSERT_TRUE(WriteAll(Path("Hard Disk 2/c101200011120306231045Rossi.psx"), "c"));
    ASSERT_TRUE(WriteAll(Path("Hard Disk 2/C00121005012030623104.psx"), "d"));
    ASSERT_TRUE(WriteAll(Path("Other/C001210050120306231045.psx"), "e"));
    // Only names that parse and lie in the "Hard Disk" folders are listed. notes.txt, the
    // 25-character name and the Other folder are left out, so two recordings remain.
    std::vector<RecordingInfo> recordings = Client().ListRecordings();
    ASSERT_EQ(recordings.size(), 2u);
    // The listing order is not fixed, so the results are sorted by folder before checking.
    std::sort(recordings.begin(), recordings.end(), [](const auto& a, const auto& b) { return a.folder < b.folder; });
    EXPECT_EQ(recordings[0].folder, QStringLiteral("Hard Disk 1"));
    EXPECT_EQ(recordings[1].text, QStringLiteral("Rossi"));
}

TEST_F(RecorderTest, DownloadsWithProgressCancelsAndDeletes)
{
    // 10 KB plus 100 bytes: the progress text, in whole kilobytes, reads 10/10.
    const QByteArray audio = QByteArray(10 * 1024 + 100, 'w');
    ASSERT_TRUE(WriteAll(Path("Hard Disk 1/C001210050120306231045.psx"), audio));
    ASSERT_TRUE(WriteAll(Path("Hard Disk 1/C001210050120306231046.psx"), {}));
    const auto recording = ParseRecordingName(QStringLiteral("C001210050120306231045.psx"), QStringLiteral("Hard Disk 1"));
    const auto empty = ParseRecordingName(QStringLiteral("C001210050120306231046.psx"), QStringLiteral("Hard Disk 1"));

    QStringList texts;
    int percent = -1;
    const auto progress = [&](const QString& text, int p) {
        texts << text;
        percent = p;
        return true;
    };
    const QString local = m_local.filePath("rec.psx");
    ASSERT_TRUE(Client().DownloadRecording(*recording, local, progress));
    EXPECT_EQ(ReadAll(local), audio);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.last(), QStringLiteral("Download : 10/10 KBytes"));
    EXPECT_EQ(percent, 100);

    percent = -1;
    // An empty file still downloads and ends at 100 percent.
    ASSERT_TRUE(Client().DownloadRecording(*empty, m_local.filePath("empty.psx"), progress));
    EXPECT_EQ(percent, 100);

    const QString cancelled = m_local.filePath("cancelled.psx");
    // A progress callback that returns false cancels the download, and no local file is left.
    EXPECT_FALSE(Client().DownloadRecording(*recording, cancelled, [](const QString&, int) { return false; }));
    EXPECT_FALSE(QFile::exists(cancelled));
    RecordingInfo missing = *recording;
    missing.fileName = QStringLiteral("C001210050120306231047.psx");
    // A name that is not on the server fails without creating a local file. The progress argument
    // can be left out.
    EXPECT_FALSE(Client().DownloadRecording(missing, m_local.filePath("missing.psx")));
    EXPECT_FALSE(QFile::exists(m_local.filePath("missing.psx")));

    EXPECT_TRUE(Client().DeleteRecording(*recording));
    EXPECT_FALSE(QFile::exists(Path("Hard Disk 1/C001210050120306231045.psx")));
    // A second delete fails because the file is already gone.
    EXPECT_FALSE(Client().DeleteRecording(*recording));
}

TEST_F(RecorderTest, FetchesTheUsersTable)
{
    // The client fetches the table from Msg/Risp on the server and loads it into users.
    ASSERT_TRUE(WriteAll(Path("Msg/Risp/UserPwd.dat"),
                         Deflated(UsersTable(1, {{QStringLiteral("Rossi"), QStringLiteral("Segreto")}}))));
    CVoiceMailUsers users;
    const QString local = m_local.filePath("UserPwd.dat");
    ASSERT_TRUE(Client().DownloadVoiceMailUsers(local, users));
    EXPECT_EQ(users.GetCount(), 1);
    EXPECT_EQ(users.FindUser(QStringLiteral("Rossi"), QStringLiteral("Segreto")), 0);
}

TEST_F(RecorderTest, DownloadsStopAtTheLargestSizeOfTheirFile)
{
    // A users' file longer than any deflated table: refused, though a table leads it.
    const QByteArray table = Deflated(UsersTable(1, {{QStringLiteral("Rossi"), QStringLiteral("Segreto")}}));
    // Adding kMaxUsersTableSize extra bytes after a valid deflated table makes the file longer
    // than the limit, so the download is refused.
    ASSERT_TRUE(WriteAll(Path("Msg/Risp/UserPwd.dat"), table + QByteArray(RecorderDownloadLimits::kMaxUsersTableSize, 'z')));
    CVoiceMailUsers users;
    const QString local = m_local.filePath("UserPwd.dat");
    EXPECT_FALSE(Client().DownloadVoiceMailUsers(local, users));
    // The users object stays empty, and no local copy is kept.
    EXPECT_EQ(users.GetCount(), 0);
    EXPECT_FALSE(QFile::exists(local));

    // A recording past the limit (made small here) stops there and leaves no file.
    ASSERT_TRUE(WriteAll(Path("Hard Disk 1/C001210050120306231045.psx"), QByteArray(64 * 1024, 'w')));
    const auto recording = ParseRecordingName(QStringLiteral("C001210050120306231045.psx"), QStringLiteral("Hard Disk 1"));
    CRecorderFtpClient::DownloadLimits limits;
    limits.recording = 16 * 1024;
    qint64 largestDone = 0;
    const auto progress = [&](const QString& text, int) {
        // Reads the kilobytes done from the "Download : done/total KBytes" text and converts them
        // to bytes.
        largestDone = qMax(largestDone, text.section(u':', 1).section(u'/', 0, 0).trimmed().toLongLong() * 1024);
        return true;
    };
    const QString saved = m_local.filePath("rec.psx");
    EXPECT_FALSE(Client(limits).DownloadRecording(*recording, saved, progress));
    EXPECT_FALSE(QFile::exists(saved));
    // Progress never reports more than the limit before the download stops.
    EXPECT_LE(largestDone, limits.recording);
    limits.recording = 64 * 1024;
    // With the limit equal to the file's 64 KB the download succeeds, so reaching the limit
    // exactly is allowed.
    EXPECT_TRUE(Client(limits).DownloadRecording(*recording, saved, progress));

    // A listing longer than a listing can be ends the operation as a failed one.
    limits.listing = 8;
    EXPECT_TRUE(Client(limits).ListRecordings().empty());
    EXPECT_EQ(Client().ListRecordings().size(), 1u);
}

TEST(RecorderHost, NoHostListsNothing)
{
    int lookups = 0;
    // The lookup clears the host and returns non-zero. The client makes exactly one lookup and
    // lists nothing.
    CRecorderFtpClient client(
        [&lookups](std::string& host) {
            ++lookups;
            host.clear();
            return 38;
        },
        1);
    EXPECT_TRUE(client.ListRecordings().empty());
    EXPECT_EQ(lookups, 1);
    QTemporaryDir folder;
    // A download with no host fails and creates no local file.
    EXPECT_FALSE(client.DownloadRecording({}, folder.filePath("x")));
    EXPECT_FALSE(QFile::exists(folder.filePath("x")));
}

}  // namespace
