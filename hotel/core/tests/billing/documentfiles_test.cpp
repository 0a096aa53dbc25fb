/*
 * Exercises the billing document files, the police forms and the numbered names under which they
 * are issued, each test in its own temporary folder. Records are written with SaveDocumentFile and
 * read back with LoadDocumentFile, and fixed byte offsets pin the layout. Issuing goes through
 * IssueDocumentFile, PreparedDocumentFile and IssuePoliceForm: each starts from a number, usually
 * from a Next*Number call, and moves on to the next free one when that name is taken.
 * RefusingFileSystem lets a test make the link, exclusive-create or rename call fail with a chosen
 * errno. Several tests fork processes that race over one folder.
 */
#include "documentfiles.h"

#include "binaryrecord.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lodgix {
namespace {

// A share that refuses what the errors name (0: the call goes through).
class RefusingFileSystem : public DocumentFileSystem {
public:
    // Each error field fails its call with -1 and that errno when nonzero. Zero passes the call on
    // to DocumentFileSystem.
    int linkError = 0;
    int createError = 0;
    int renameError = 0;
    // Counts every Link call, refused or not, so a test can see how many links an issue attempted.
    int links = 0;

    int Link(const char* from, const char* to) override
    {
        ++links;
        return Refuse(linkError) ? -1 : DocumentFileSystem::Link(from, to);
    }
    int CreateExclusive(const char* path) override
    {
        return Refuse(createError) ? -1 : DocumentFileSystem::CreateExclusive(path);
    }
    int Rename(const char* from, const char* to) override
    {
        return Refuse(renameError) ? -1 : DocumentFileSystem::Rename(from, to);
    }

private:
    // Sets errno before reporting the refusal, so the caller reads the chosen cause just as after
    // a failing system call.
    static bool Refuse(int error)
    {
        if (error == 0)
            return false;
        errno = error;
        return true;
    }
};

class DocumentFilesTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return m_folder.filePath(name); }
    // An ASSERT failure here returns only from this helper, not from the test. WriteOnly truncates
    // a file that already exists.
    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // A file that can't be opened reads as an empty array, so a missing file and an empty file
    // look the same here.
    QByteArray Read(const QString& name)
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Every field is set, including companyTaxCode and checkInId, which the shorter file size
    // drops. The record has two lines with different VAT rates, so per-line values can be told
    // apart.
    static DocumentRecord Invoice()
    {
        DocumentRecord record;
        record.issued = OleDate(2026, 3, 5, 10, 0, 0);
        record.number = DocumentNumberText(12, 2026);
        record.paymentType = QStringLiteral("Carta di credito");
        record.guestName = QStringLiteral("Mario Rossi");
        record.companyName = QStringLiteral("Aurora S.p.A.");
        record.companyCity = QStringLiteral("Forlì");
        record.companyVatNumber = QStringLiteral("01234567890");
        record.type = DocumentRecord::kInvoice;
        record.lines = {BillLine::Make(QStringLiteral("Camera"), 3, Money::FromCents(1220), VatRate::FromHundredths(2200)),
                        BillLine::Make(QStringLiteral("Telefono"), 1, Money::FromCents(35), VatRate::FromHundredths(2000))};
        record.companyTaxCode = QStringLiteral("RSSMRA80A01H501U");
        record.checkInId = 41;
        return record;
    }

    QTemporaryDir m_folder;
};

TEST_F(DocumentFilesTest, ADocumentKeepsEachFieldAtItsOffset)
{
    const DocumentRecord record = Invoice();
    ASSERT_TRUE(SaveDocumentFile(record, Path(QStringLiteral("Fatt202600012.psx"))));
    const QByteArray bytes = Read(QStringLiteral("Fatt202600012.psx"));
    // The full size: the tax code's 64 bytes from 24172 reach 24236, and the 4-byte stay ends the
    // file at 24240.
    ASSERT_EQ(bytes.size(), 24240);
    EXPECT_EQ(GetF64(bytes, 0), record.issued.Value());
    EXPECT_EQ(ReadAnsiField(bytes, 8, 32), QStringLiteral("12 / 2026"));
    EXPECT_EQ(ReadAnsiField(bytes, 168, 64), QStringLiteral("Aurora S.p.A."));
    EXPECT_EQ(ReadAnsiField(bytes, 296, 64), QStringLiteral("Forlì"));
    EXPECT_EQ(ReadAnsiField(bytes, 552, 64), QStringLiteral("01234567890"));
    EXPECT_EQ(GetU8(bytes, 616), 1);
    // A one-byte field at 616 and a 16-bit line count at 618. The line data starts at 620.
    EXPECT_EQ(GetU16(bytes, 618), 2);
    EXPECT_EQ(ReadAnsiField(bytes, 620 + 92, 64), QStringLiteral("Telefono"));
    // 3 × 12.20 gives 36.60, stored as a 32-bit float, so only a float comparison holds.
    EXPECT_FLOAT_EQ(GetF32(bytes, 620 + 68 + 4 * 5), 36.60f);  // the first line's gross amount
    EXPECT_EQ(ReadAnsiField(bytes, 24172, 64), QStringLiteral("RSSMRA80A01H501U"));
    EXPECT_EQ(GetU32(bytes, 24236), 41u);  // the stay

    DocumentRecord loaded;
    ASSERT_TRUE(LoadDocumentFile(loaded, Path(QStringLiteral("Fatt202600012.psx"))));
    // The whole record must survive the save and load unchanged.
    EXPECT_EQ(loaded, record);
}

// Only files of exactly 24240 or 24176 bytes load. One byte short or one byte over is refused, and
// so is a line count of 257.
TEST_F(DocumentFilesTest, OnlyTheTwoSizesOfADocumentAreRead)
{
    const QByteArray bytes = Invoice().Encode();
    struct Case {
        const char* name;
        QByteArray bytes;
        bool loads;
    };
    QByteArray tooManyLines = bytes;
    PutU16(tooManyLines, 618, 257);
    const Case cases[] = {{"24,177 bytes", bytes.left(24177), false},
                          {"24,176 bytes", bytes.left(24176), true},
                          {"24,241 bytes", bytes + 'x', false},
                          {"257 lines", tooManyLines, false},
                          {"empty", QByteArray(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(QStringLiteral("doc.psx"), c.bytes);
        DocumentRecord loaded;
        // Seeded so that a refused load can be seen to leave the record untouched.
        loaded.guestName = QStringLiteral("untouched");
        ASSERT_EQ(LoadDocumentFile(loaded, Path(QStringLiteral("doc.psx"))), c.loads);
        if (c.loads) {
            // A 24176-byte file loads with the tax code and stay at their defaults, while the
            // lines still come through whole.
            EXPECT_EQ(loaded.companyTaxCode, QString());
            EXPECT_EQ(loaded.checkInId, 0);
            EXPECT_EQ(loaded.lines, Invoice().lines);
        } else {
            EXPECT_EQ(loaded.guestName, QStringLiteral("untouched"));
        }
    }
    DocumentRecord missing;
    // A missing file fails like a malformed one.
    EXPECT_FALSE(LoadDocumentFile(missing, Path(QStringLiteral("missing.psx"))));
}

// What a check-out kept for its stays: the documents of the year issued for one of them and named by no
// stay of the catalog. The rest of the folder is passed over.
TEST_F(DocumentFilesTest, KeptDocumentsAreTheUnnamedOnesOfTheYearIssuedForTheStays)
{
    // An ASSERT inside the lambda ends only the lambda. The loop's later saves still run.
    const auto save = [&](const char* name, int stay) {
        DocumentRecord record = Invoice();
        record.checkInId = stay;
        ASSERT_TRUE(SaveDocumentFile(record, Path(QLatin1String(name))));
    };
    save("Recv202600001.psx", 7);   // named by the stay's close
    save("Recv202600002.psx", 7);   // kept
    save("Fatt202600001.psx", 9);   // kept
    save("Recv202600003.psx", 8);   // another stay's
    save("Recv202500009.psx", 7);   // another year's
    save("Recv2026000040.psx", 7);  // not a document's name
    save("Recv202600005.psx", 0);   // written before a document named its stay
    Write(QStringLiteral("Recv202600006.psx"), Invoice().Encode().left(DocumentRecord::kOlderSize));  // no stay
    Write(QStringLiteral("Recv202600007.psx"), QByteArray());  // claimed, not yet written whole
    // The folder is passed with a trailing slash.
    const QString folder = m_folder.path() + u'/';
    // Only stays 7 and 9 count, and Recv202600001 is excluded because it is named. The result is
    // in name order, so Fatt comes before Recv.
    EXPECT_EQ(KeptDocumentFiles(folder, 2026, {7, 9}, {QStringLiteral("Recv202600001.psx")}),
              (QStringList{QStringLiteral("Fatt202600001.psx"), QStringLiteral("Recv202600002.psx")}));
    // With both remaining names listed, nothing is kept.
    EXPECT_EQ(KeptDocumentFiles(folder, 2026, {7}, {QStringLiteral("Recv202600001.psx"), QStringLiteral("Recv202600002.psx")}),
              QStringList{});
    EXPECT_EQ(KeptDocumentFiles(folder, 2026, {}, {}), QStringList{});
}

// A form file opens with a 12-byte header: a 16-bit entry count at 0, the issue date as a double
// at 2 and the operator at 10. Entries follow the header at either 704 or 768 bytes each.
TEST_F(DocumentFilesTest, PoliceFormsOfBothEntrySizesLoad)
{
    PoliceForm form;
    form.issued = OleDate(2026, 3, 5, 9, 0, 0);
    form.operatorId = 4;
    ASSERT_TRUE(SavePoliceForms(form, Path(QStringLiteral("PS2026030500001.psx"))));
    EXPECT_EQ(Read(QStringLiteral("PS2026030500001.psx")).size(), 12);
    PoliceForm loaded;
    // Filled in advance so the load can be seen to replace the entries, not add to them.
    loaded.entries.resize(3);
    ASSERT_TRUE(LoadPoliceForms(loaded, Path(QStringLiteral("PS2026030500001.psx"))));
    EXPECT_EQ(loaded, form);

    // Two older entries of 704 bytes, their bytes past the texts set.
    QByteArray older(12 + 2 * 704, '\x55');
    PutU16(older, 0, 2);
    PutF64(older, 2, form.issued.Value());
    PutU16(older, 10, 4);
    // The five text fields of a 704-byte entry. 640 + 64 fills it exactly, and the 0x55 filler
    // marks any byte the fields leave out.
    const qsizetype offsets[] = {0, 64, 128, 384, 640};
    const qsizetype widths[] = {64, 64, 256, 256, 64};
    for (int entry = 0; entry < 2; ++entry)
        for (int i = 0; i < 5; ++i)
            WriteAnsiField(older, 12 + entry * 704 + offsets[i], widths[i], QStringLiteral("e%1f%2").arg(entry).arg(i));
    Write(QStringLiteral("old.psx"), older);
    ASSERT_TRUE(LoadPoliceForms(loaded, Path(QStringLiteral("old.psx"))));
    ASSERT_EQ(loaded.entries.size(), 2u);
    // Field 0 loads as the name and field 4 as the arrival. The document field has no place in the
    // older entry and loads empty.
    EXPECT_EQ(loaded.entries[1].name, QStringLiteral("e1f0"));
    EXPECT_EQ(loaded.entries[1].arrival, QStringLiteral("e1f4"));
    EXPECT_EQ(loaded.entries[1].document, QString());
    EXPECT_EQ(loaded.operatorId, 4);

    // Saved again, the converted entries are whole 768-byte entries with nothing of the old bytes.
    ASSERT_TRUE(SavePoliceForms(loaded, Path(QStringLiteral("new.psx"))));
    const QByteArray converted = Read(QStringLiteral("new.psx"));
    // 12 + 2 × 768 = 1548 bytes.
    ASSERT_EQ(converted.size(), 12 + 2 * 768);
    // No 0x55 byte survives, so each entry is rebuilt from its fields and the old bytes are not
    // copied.
    EXPECT_FALSE(converted.contains('\x55'));

    // Each file claims one entry. 11 bytes is short of the header, 779 is one byte short of a
    // 768-byte entry, and 717 is one byte past a 704-byte entry, so none of them may load.
    for (const qsizetype size : {qsizetype(11), qsizetype(12 + 768 - 1), qsizetype(12 + 704 + 1)}) {
        QByteArray bad(size, '\0');
        if (size >= 2)
            PutU16(bad, 0, 1);
        Write(QStringLiteral("bad.psx"), bad);
        EXPECT_FALSE(LoadPoliceForms(loaded, Path(QStringLiteral("bad.psx")))) << size;
    }
}

// A name is a four-letter kind, a four-digit year and a five-digit number, followed by .psx. A
// sixth digit, number zero, an unknown kind, a non-digit, another extension or a police form name
// all parse to nothing.
TEST(DocumentFileNames, ParseBackWhatTheyMake)
{
    const auto parsed = ParseDocumentFileName(DocumentFileName(DocumentKind::kInvoice, 2024, 7));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->kind, DocumentKind::kInvoice);
    EXPECT_EQ(parsed->year, 2024);
    EXPECT_EQ(parsed->number, 7);
    EXPECT_EQ(ParseDocumentFileName(QStringLiteral("Recv202499999.psx"))->kind, DocumentKind::kReceipt);
    for (const char* other : {"Recv2024000070.psx", "Recv202400000.psx", "Nota202400007.psx", "Recv2024000x7.psx",
                              "Recv202400007.txt", "PS2024010100007.psx"})
        EXPECT_FALSE(ParseDocumentFileName(QLatin1String(other))) << other;
}

// The next number is one past the highest number among names of this kind and year with exactly
// the right length. Recv2025000012x and the Fatt names don't count towards receipts.
TEST_F(DocumentFilesTest, NextNumbersCountNamesOfTheExactLength)
{
    const QString folder = m_folder.path();
    EXPECT_EQ(NextReceiptNumber(folder, 2025), 1);
    for (int n = 1; n <= 7; ++n)
        Write(DocumentFileName(DocumentKind::kReceipt, 2025, n), "x");
    Write(QStringLiteral("Recv2025000012x.psx"), "x");
    Write(QStringLiteral("Fatt202500040.psx"), "x");
    EXPECT_EQ(DocumentFileName(DocumentKind::kReceipt, 2025, 7), QStringLiteral("Recv202500007.psx"));
    EXPECT_EQ(NextReceiptNumber(folder, 2025), 8);
    EXPECT_EQ(NextReceiptNumber(folder, 2026), 1);
    EXPECT_EQ(NextInvoiceNumber(folder, 2025), 41);

    Write(PoliceFormFileName(QDate(2025, 12, 31), 9), "x");
    Write(PoliceFormFileName(QDate(2026, 1, 2), 3), "x");
    EXPECT_EQ(PoliceFormFileName(QDate(2026, 1, 2), 3), QStringLiteral("PS2026010200003.psx"));
    // Police forms are numbered across every date, so 9 on one day and 3 on another give 10.
    EXPECT_EQ(NextPoliceFormNumber(folder), 10);  // over all dates

    Write(DocumentFileName(DocumentKind::kInvoice, 2027, 99999), "x");
    // 99999 is the last five-digit number, so with it taken no next number exists, returned as 0,
    // and issuing at it returns an empty name.
    EXPECT_EQ(NextInvoiceNumber(folder, 2027), 0);
    DocumentRecord record = Invoice();
    EXPECT_EQ(IssueDocumentFile(folder, DocumentKind::kInvoice, 2027, 99999, record), QString());
}

// After the fork both processes try the same first number. One of them must move on to the next.
TEST_F(DocumentFilesTest, TwoProcessesIssuingOneNumberGetTwo)
{
    const QString folder = m_folder.path();
    const int first = NextReceiptNumber(folder, 2026);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    DocumentRecord record = Invoice();
    record.type = DocumentRecord::kReceipt;
    record.guestName = child == 0 ? QStringLiteral("child") : QStringLiteral("parent");
    const QString name = IssueDocumentFile(folder, DocumentKind::kReceipt, 2026, first, record);
    if (child == 0)
        _exit(name.isEmpty() ? 1 : 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_FALSE(name.isEmpty());

    QStringList guests;
    for (int n = 1; n <= 2; ++n) {
        DocumentRecord loaded;
        ASSERT_TRUE(LoadDocumentFile(loaded, QDir(folder).filePath(DocumentFileName(DocumentKind::kReceipt, 2026, n))));
        EXPECT_EQ(loaded.number, DocumentNumberText(n, 2026));
        guests << loaded.guestName;
    }
    guests.sort();
    EXPECT_EQ(guests, (QStringList{QStringLiteral("child"), QStringLiteral("parent")}));
    // The record's number text is rewritten to the number actually taken.
    EXPECT_EQ(record.number, name == DocumentFileName(DocumentKind::kReceipt, 2026, 1) ? QStringLiteral("1 / 2026")
                                                                                       : QStringLiteral("2 / 2026"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);  // no temporary file left

    PoliceForm form;
    // Issued from 2, the form takes 2. Issued from 2 again, it finds that name taken and takes 3.
    const QString formName = IssuePoliceForm(folder, QDate(2026, 3, 5), 2, form);
    EXPECT_EQ(formName, QStringLiteral("PS2026030500002.psx"));
    EXPECT_EQ(IssuePoliceForm(folder, QDate(2026, 3, 5), 2, form), QStringLiteral("PS2026030500003.psx"));
}

// With Link refused, a name is claimed by creating it exclusively. Numbers 2 and 3 are already
// taken, so the second issue lands on 4.
TEST_F(DocumentFilesTest, WithoutHardLinksTheNameIsClaimedByCreatingIt)
{
    const QString folder = m_folder.path();
    RefusingFileSystem share;
    share.linkError = EPERM;
    DocumentRecord record = Invoice();
    EXPECT_EQ(IssueDocumentFile(folder, DocumentKind::kInvoice, 2026, 1, record, share),
              DocumentFileName(DocumentKind::kInvoice, 2026, 1));
    Write(DocumentFileName(DocumentKind::kInvoice, 2026, 2), "taken");
    Write(DocumentFileName(DocumentKind::kInvoice, 2026, 3), "taken");
    EXPECT_EQ(IssueDocumentFile(folder, DocumentKind::kInvoice, 2026, 2, record, share),
              DocumentFileName(DocumentKind::kInvoice, 2026, 4));
    EXPECT_EQ(record.number, DocumentNumberText(4, 2026));
    // One attempt for the first issue and one for the second. After the refusal the second call
    // claims by creating.
    EXPECT_EQ(share.links, 2);  // once refused, a call tries no more links
    for (const int n : {1, 4}) {
        DocumentRecord loaded;
        ASSERT_TRUE(LoadDocumentFile(loaded, Path(DocumentFileName(DocumentKind::kInvoice, 2026, n))));
        EXPECT_EQ(loaded.number, DocumentNumberText(n, 2026));
        EXPECT_EQ(loaded.companyName, QStringLiteral("Aurora S.p.A."));
    }
    // A name that was taken keeps its own bytes.
    EXPECT_EQ(Read(DocumentFileName(DocumentKind::kInvoice, 2026, 3)), QByteArray("taken"));
    PoliceForm form;
    EXPECT_EQ(IssuePoliceForm(folder, QDate(2026, 3, 5), 1, form, share), QStringLiteral("PS2026030500001.psx"));
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("issue-*")}, QDir::Files), QStringList());

    // A failure after the claim frees the number again; a refused creation fails the issue.
    struct Case {
        int createError;
        int renameError;
    };
    // A rename failing after the claim and a refused creation must both return an empty name and
    // leave no Recv or issue file.
    for (const Case c : {Case{0, EIO}, Case{EACCES, 0}}) {
        share.createError = c.createError;
        share.renameError = c.renameError;
        EXPECT_EQ(IssueDocumentFile(folder, DocumentKind::kReceipt, 2026, 1, record, share), QString());
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral("Recv*"), QStringLiteral("issue-*")}, QDir::Files), QStringList());
    }
    // Still 4 from the last issue that succeeded.
    EXPECT_EQ(record.number, DocumentNumberText(4, 2026));  // the record of a failed issue is unchanged
}

// A document prepared before its number is claimed is written whole under a temporary name for the first
// number free then; its claim gives it that name, or the next free one (its number text written again)
// when another workstation took it meanwhile, with hard links or without. Unclaimed, it leaves nothing.
TEST_F(DocumentFilesTest, APreparedDocumentIsClaimedUnderTheNextFreeNumber)
{
    const QString folder = m_folder.path();
    const auto issueFiles = [&] { return QDir(folder).entryList({QStringLiteral("issue-*")}, QDir::Files); };
    struct Case {
        const char* what;
        int linkError;
        int year;
    };
    // Each case uses its own year, so neither sees the other's files.
    for (const Case& c : {Case{"hard links", 0, 2026}, Case{"no hard links", EPERM, 2027}}) {
        SCOPED_TRACE(c.what);
        RefusingFileSystem share;
        share.linkError = c.linkError;
        const auto name = [&](int n) { return DocumentFileName(DocumentKind::kInvoice, c.year, n); };
        Write(name(1), "taken");
        {
            PreparedDocumentFile prepared(folder, DocumentKind::kInvoice, c.year, 1, Invoice(), share);
            ASSERT_TRUE(prepared.IsValid());
            // Number 1 is taken, so the temporary file is written for 2, the first free number.
            EXPECT_EQ(prepared.Record().number, DocumentNumberText(2, c.year)) << "written for the first free number";
            ASSERT_EQ(issueFiles().size(), 1);
            // The temporary copy is already full-size before any claim.
            EXPECT_EQ(QFileInfo(QDir(folder).filePath(issueFiles().front())).size(), DocumentRecord::kSize);
            // Another workstation takes number 2 before the claim.
            DocumentRecord other = Invoice();
            EXPECT_EQ(IssueDocumentFile(folder, DocumentKind::kInvoice, c.year, 2, other, share), name(2));
            // 2 was taken in between, so the claim moves to 3 and rewrites the number text.
            EXPECT_EQ(prepared.Claim(), name(3));
            EXPECT_EQ(prepared.Claim(), QString()) << "claimed once";
            EXPECT_EQ(prepared.Record().number, DocumentNumberText(3, c.year));
        }
        DocumentRecord loaded;
        ASSERT_TRUE(LoadDocumentFile(loaded, Path(name(3))));
        EXPECT_EQ(loaded.number, DocumentNumberText(3, c.year));
        EXPECT_EQ(loaded.companyTaxCode, Invoice().companyTaxCode);
        {
            // Destroyed without a claim, it removes its temporary file and takes no number, so the
            // next number below stays 4.
            const PreparedDocumentFile unclaimed(folder, DocumentKind::kInvoice, c.year, 1, Invoice(), share);
            EXPECT_TRUE(unclaimed.IsValid());
        }
        EXPECT_EQ(issueFiles(), QStringList());
        EXPECT_EQ(NextInvoiceNumber(folder, c.year), 4);
    }
}

// The issued mode is 0666 less the umask, for example 027 gives 0640. This holds for both claim
// paths and for police forms.
TEST_F(DocumentFilesTest, IssuedFilesTakeTheFoldersUsualModeForEveryWorkstation)
{
    struct Case {
        const char* what;
        mode_t umask;
        int linkError;  // 0: hard links work
    };
    const Case cases[] = {{"umask 022, linked", 022, 0},
                          {"umask 002, linked", 002, 0},
                          {"umask 027, claimed by creating", 027, EPERM}};
    // umask returns the mask it replaces, which is restored at the end.
    const mode_t before = ::umask(022);
    int year = 2026;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::umask(c.umask);
        const mode_t expected = 0666 & ~c.umask;
        RefusingFileSystem share;
        share.linkError = c.linkError;
        DocumentRecord record = Invoice();
        // Each case issues in a fresh year, so number 1 is free every time.
        const QString name = IssueDocumentFile(m_folder.path(), DocumentKind::kReceipt, ++year, 1, record, share);
        ASSERT_FALSE(name.isEmpty());
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(Path(name)).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, expected) << std::oct << (status.st_mode & 0777);
        const QString form = IssuePoliceForm(m_folder.path(), QDate(year, 3, 5), 1, PoliceForm(), share);
        ASSERT_FALSE(form.isEmpty());
        ASSERT_EQ(::stat(QFile::encodeName(Path(form)).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, expected) << std::oct << (status.st_mode & 0777);
    }
    ::umask(before);
}

// Several workstations issuing receipts at once, each taking the next number as the front desk does:
// every number once, none skipped, every file whole, with hard links and without.
TEST_F(DocumentFilesTest, ProcessesIssuingAtOnceGetEveryNumberOnce)
{
    // 6 processes issue 5 receipts each, so 30 numbers must appear.
    constexpr int kProcesses = 6;
    constexpr int kEach = 5;
    for (const bool links : {true, false}) {
        const QString folder = m_folder.filePath(links ? QStringLiteral("links") : QStringLiteral("nolinks"));
        ASSERT_TRUE(QDir().mkpath(folder));
        int start[2];
        // The pipe acts as a starting gate. Each child blocks in read until every write end is
        // closed. The parent closes its ends after forking them all, and read then returns end of
        // file in every child at once.
        ASSERT_EQ(::pipe(start), 0);
        std::vector<pid_t> children;
        for (int p = 0; p < kProcesses; ++p) {
            const pid_t child = fork();
            ASSERT_NE(child, -1);
            if (child != 0) {
                children.push_back(child);
                continue;
            }
            ::close(start[1]);
            char byte;
            (void)::read(start[0], &byte, 1);  // all go when the parent closes the pipe
            RefusingFileSystem share;
            // EOPNOTSUPP stands for a share without hard links, so every claim goes through
            // exclusive creation.
            share.linkError = links ? 0 : EOPNOTSUPP;
            DocumentRecord record = Invoice();
            record.type = DocumentRecord::kReceipt;
            record.guestName = QStringLiteral("station %1").arg(p);
            for (int i = 0; i < kEach; ++i) {
                // The next number is read just before issuing, so racing stations often start from
                // the same number.
                const int next = NextReceiptNumber(folder, 2026);
                if (IssueDocumentFile(folder, DocumentKind::kReceipt, 2026, next, record, share).isEmpty())
                    _exit(1);
            }
            _exit(0);
        }
        ::close(start[0]);
        ::close(start[1]);
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }

        QStringList expected;
        for (int n = 1; n <= kProcesses * kEach; ++n)
            expected << DocumentFileName(DocumentKind::kReceipt, 2026, n);
        // Exactly 1 to 30 in name order: no gap, no duplicate, no leftover temporary file.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), expected) << links;
        QMap<QString, int> perStation;
        for (int n = 1; n <= kProcesses * kEach; ++n) {
            DocumentRecord loaded;
            ASSERT_TRUE(LoadDocumentFile(loaded, QDir(folder).filePath(expected[n - 1]))) << n;
            EXPECT_EQ(loaded.number, DocumentNumberText(n, 2026));
            ++perStation[loaded.guestName];
        }
        // Each of the 6 stations wrote exactly 5 of the files.
        EXPECT_EQ(perStation.size(), kProcesses);
        for (const int count : perStation)
            EXPECT_EQ(count, kEach);
    }
}

// Only issue-*.tmp files last modified more than a day ago are removed. At 23 hours a file is
// kept, and other names are kept at any age.
TEST_F(DocumentFilesTest, StaleTemporaryFilesAreRemoved)
{
    const QDateTime now = QDateTime::currentDateTime();
    struct Case {
        QString name;
        qint64 ageHours;
        bool removed;
    };
    const QList<Case> cases = {
        {QStringLiteral("issue-Ab12Cd.tmp"), 25, true},
        {QStringLiteral("issue-Xy34Zw.tmp"), 23, false},   // perhaps an issue still going
        {QStringLiteral("Recv202600001.psx"), 48, false},  // a document
        {QStringLiteral("issue-notes.txt"), 48, false},
    };
    for (const Case& c : cases) {
        Write(c.name, "partial");
        QFile file(Path(c.name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The time is set through an open file.
        ASSERT_TRUE(file.setFileTime(now.addSecs(-c.ageHours * 3600), QFileDevice::FileModificationTime));
    }
    // Returns how many files it removed, here 1.
    EXPECT_EQ(RemoveStaleIssueFiles(m_folder.path(), now), 1);
    for (const Case& c : cases)
        EXPECT_EQ(QFile::exists(Path(c.name)), !c.removed) << qPrintable(c.name);
    // A folder that doesn't exist removes nothing and returns 0.
    EXPECT_EQ(RemoveStaleIssueFiles(m_folder.filePath(QStringLiteral("missing")), now), 0);
}

}  // namespace
}  // namespace lodgix
