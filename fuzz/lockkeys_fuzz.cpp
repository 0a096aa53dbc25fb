// The keyboard lights' folder of any names and brightness texts: the input is a list of lights, each a
// line "name=brightness" (a name is cut at a '/', which no folder entry holds). Reading the folder gives a
// key on exactly when a light of its name is lit.
#include "fuzzapplication.h"
#include "lockkeys.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace {

// The brightness as the reader takes it: a number above 0 in the first 16 bytes is lit.
bool Lit(const QByteArray& brightness)
{
    bool number = false;
    const int level = brightness.left(16).trimmed().toInt(&number);
    return number && level > 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnsureFuzzApplication();
    static const QString root = FuzzFolder() + QStringLiteral("/leds");
    QDir(root).removeRecursively();
    if (!QDir().mkpath(root))
        std::abort();
    LockKeyStates expected;
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    int lights = 0;
    for (const QByteArray& line : input.split('\n')) {
        if (++lights > 16)
            break;
        const qsizetype equals = line.indexOf('=');
        QString name = QString::fromUtf8(line.left(equals < 0 ? line.size() : equals));
        name = name.left(name.indexOf(u'/')).remove(QChar(0));
        if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..") || name.toUtf8().size() > 200)
            continue;
        const QString light = root + u'/' + name;
        if (QFileInfo::exists(light) || !QDir().mkdir(light))
            continue;
        const QByteArray brightness = equals < 0 ? QByteArray() : line.mid(equals + 1);
        QFile file(light + QStringLiteral("/brightness"));
        if (!file.open(QIODevice::WriteOnly) || file.write(brightness) != brightness.size())
            std::abort();
        bool* key = name.endsWith(QStringLiteral("::capslock"))     ? &expected.capsLock
                    : name.endsWith(QStringLiteral("::numlock"))    ? &expected.numLock
                    : name.endsWith(QStringLiteral("::scrolllock")) ? &expected.scrollLock
                                                                     : nullptr;
        if (key && Lit(brightness))
            *key = true;
    }
    if (!(ReadLockKeyStates(root) == expected))
        std::abort();
    return 0;
}
