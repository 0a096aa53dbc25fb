#include "closedaccountfile.h"

#include <QFile>
#include <QStringDecoder>

namespace {
const QString kLineEnd = QStringLiteral("\r\n");
const QChar kTab = u'\t';
constexpr qint64 kChunkBytes = 64 * 1024;
}  // namespace

std::optional<ClosedAccountList> ParseClosedAccountText(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError() || !text.endsWith(kLineEnd))
        return std::nullopt;
    QStringList lines = text.split(kLineEnd);
    lines.removeLast();  // the empty piece after the last line end
    if (lines.size() < 2)
        return std::nullopt;
    ClosedAccountList list;
    list.title = lines[0];
    list.headings = lines[1].split(kTab);
    for (qsizetype line = 2; line < lines.size(); ++line) {
        QStringList cells = lines[line].split(kTab);
        if (cells.size() != list.headings.size())
            return std::nullopt;
        list.rows.append(std::move(cells));
    }
    return list;
}

std::optional<ClosedAccountList> ReadClosedAccountFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Read to the end in chunks, whatever size the file claims: a file that grows or shrinks meanwhile,
    // or a device without a size, is read as far as it goes, and never past the bound.
    QByteArray bytes;
    for (;;) {
        const QByteArray chunk = file.read(kChunkBytes);
        if (chunk.isEmpty())
            break;
        if (bytes.size() + chunk.size() > kMaxClosedAccountFileBytes)
            return std::nullopt;
        bytes += chunk;
    }
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return ParseClosedAccountText(bytes);
}
