// The voice box's users' table as the recorder sends it, compressed, of any bytes: it loads only when it
// inflates to exactly the table's size, leaves no temporary file, and a loaded table finds each of its
// users at that entry or at an earlier one that is the same. The first input byte chooses whether the rest
// is the compressed file or the table, deflated here, so that the runs reach the tables themselves.
#include "binaryrecord.h"
#include "fuzzapplication.h"
#include "voicemailusers.h"

#include <QFile>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnsureFuzzApplication();
    if (size == 0)
        return 0;
    static const QString path = FuzzFolder() + QStringLiteral("/UserPwd.dat");
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const bool deflateHere = data[0] % 2 == 1;
    const QByteArray file = deflateHere ? qCompress(rest).mid(4) : rest;  // qCompress puts the length first
    if (!WriteFuzzInput(path, reinterpret_cast<const std::uint8_t*>(file.constData()), static_cast<std::size_t>(file.size())))
        std::abort();
    CVoiceMailUsers users;
    const bool loaded = users.Load(path);
    if (QFile::exists(path + QStringLiteral("tmp")))
        std::abort();
    if (!loaded) {
        if (users.GetCount() != 0 || (deflateHere && rest.size() == CVoiceMailUsers::kSize))
            std::abort();
        return 0;
    }
    if (!deflateHere)
        return 0;
    if (rest.size() != CVoiceMailUsers::kSize || users.GetCount() != static_cast<quint8>(rest.at(0)))
        std::abort();
    const int entries = qMin(users.GetCount(), CVoiceMailUsers::kMaxUsers);
    for (int user = 0; user < entries; ++user) {
        const qsizetype offset = 1 + user * 2 * CVoiceMailUsers::kFieldSize;
        const int found = users.FindUser(ReadAnsiField(rest, offset, CVoiceMailUsers::kFieldSize),
                                         ReadAnsiField(rest, offset + CVoiceMailUsers::kFieldSize, CVoiceMailUsers::kFieldSize));
        if (found < 0 || found > user)
            std::abort();
    }
    return 0;
}
