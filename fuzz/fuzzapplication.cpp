/*
 * Helpers shared by the fuzz targets: one QCoreApplication made on the first call, a writer that
 * puts an input in a file as its whole content, and one temporary folder for the run, under
 * /dev/shm when it exists.
 */
#include "fuzzapplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

void EnsureFuzzApplication()
{
    // Static because QCoreApplication keeps references to argc and argv, which must outlive it.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

bool WriteFuzzInput(const QString& path, const std::uint8_t* data, std::size_t size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) == static_cast<qint64>(size);
}

QString FuzzFolder()
{
    static const QString memory = QStringLiteral("/dev/shm");
    static QTemporaryDir folder = QDir(memory).exists() ? QTemporaryDir(memory + QStringLiteral("/fuzz-XXXXXX"))
                                                        : QTemporaryDir();
    return folder.path();
}
