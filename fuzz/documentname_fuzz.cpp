// The names of the hotel's document files, of any text: a name that reads as a receipt's or an invoice's
// has a number within the five digits, a name of digits only is the one its number makes, and the number
// shown for any file is "number / year".
#include "documentfilename.h"
#include "documentfiles.h"

#include <QRegularExpression>

#include <cstdlib>

using namespace lodgix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static const QRegularExpression shown(QStringLiteral("^-?\\d+ / -?\\d+$"));
    if (!shown.match(DocumentNumberOfFile(name)).hasMatch())
        std::abort();
    (void)IsReceiptFile(name);
    const std::optional<DocumentFileNumber> parsed = ParseDocumentFileName(name);
    if (!parsed)
        return 0;
    if (parsed->number < 1 || parsed->number > kMaxDocumentNumber)
        std::abort();
    static const QRegularExpression plain(QStringLiteral("^(Recv|Fatt)\\d{9}\\.psx$"));
    if (plain.match(name).hasMatch() && DocumentFileName(parsed->kind, parsed->year, parsed->number) != name)
        std::abort();
    return 0;
}
