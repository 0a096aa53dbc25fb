// LodgixSettings.cfg with any bytes changed: a file that loads saves as a whole file that loads back the
// same, and an older file is upgraded to the whole size. The file's size is fixed, so the input is a list
// of patches on a good file (2 bytes of offset, high first, 1 byte of length, then that many bytes); a
// first byte of 1 cuts the file to the older size, 2 cuts it at the second byte's multiple of 8.
#include "fuzzapplication.h"
#include "settingsfile.h"

#include <QFile>

#include <cstdlib>

using namespace lodgix;

namespace {

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QByteArray& GoodFile()
{
    static const QByteArray file = [] {
        const QString path = FuzzFolder() + QStringLiteral("/good.cfg");
        if (!SaveSettings(path, PrintSettings(), HotelSettings()))
            std::abort();
        return FileBytes(path);
    }();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnsureFuzzApplication();
    static const QString path = FuzzFolder() + QStringLiteral("/") + QLatin1String(kSettingsFileName);
    static const QString saved = FuzzFolder() + QStringLiteral("/saved.cfg");
    QByteArray file = GoodFile();
    std::size_t i = 0;
    if (size > 0 && data[0] == 1) {
        file.truncate(kSettingsFileSize - HotelSettings::kSize + kOlderHotelSettingsSize);
        i = 1;
    } else if (size > 1 && data[0] == 2) {
        file.truncate(data[1] * 8 % (kSettingsFileSize + 8));
        i = 2;
    }
    while (i + 3 <= size && !file.isEmpty()) {
        const qsizetype offset = (qsizetype{data[i]} << 8 | data[i + 1]) % file.size();
        const std::size_t length = data[i + 2];
        i += 3;
        for (std::size_t k = 0; k < length && i < size; ++k, ++i)
            file[(offset + static_cast<qsizetype>(k)) % file.size()] = static_cast<char>(data[i]);
    }
    if (!WriteFuzzInput(path, reinterpret_cast<const std::uint8_t*>(file.constData()), static_cast<std::size_t>(file.size())))
        std::abort();
    PrintSettings print;
    HotelSettings hotel;
    if (LoadSettings(path, print, hotel) != 1)
        return 0;
    if (FileBytes(path).size() != kSettingsFileSize)
        std::abort();  // an older file was written anew, whole
    if (!SaveSettings(saved, print, hotel))
        std::abort();
    PrintSettings printAgain;
    HotelSettings hotelAgain;
    if (LoadSettings(saved, printAgain, hotelAgain) != 1 || !(hotelAgain == hotel))
        std::abort();
    QByteArray first(PrintSettings::kSize, '\0');
    QByteArray second(PrintSettings::kSize, '\0');
    print.Encode(first, 0);
    printAgain.Encode(second, 0);
    if (first != second)
        std::abort();
    return 0;
}
