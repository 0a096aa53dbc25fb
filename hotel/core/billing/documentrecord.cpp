/*
 * Converts a DocumentRecord to and from its fixed-size file form. Encode places each field at a
 * constant offset in a zeroed buffer using the binary record helpers. Decode checks the size and
 * the line count first, then reads the same offsets back. It accepts the shorter older form by
 * skipping the fields that lie past its end. The static_asserts tie these offsets to the header's
 * sizes, so changing kMaxLines, BillLine::kSize or kTextSize stops the build until the offsets
 * agree again.
 */
#include "documentrecord.h"

#include "binaryrecord.h"

#include <algorithm>

namespace lodgix {

namespace {

constexpr qsizetype kIssuedOffset = 0;
constexpr qsizetype kNumberOffset = 8;
constexpr qsizetype kPaymentOffset = 40;
constexpr qsizetype kGuestOffset = 104;
// The seven company fields span 168 to 616, where the type byte starts: 168 + 7 * 64 = 616.
constexpr qsizetype kCompanyOffset = 168;  // seven fields of 64 bytes
constexpr qsizetype kTypeOffset = 616;
constexpr qsizetype kLineCountOffset = 618;
constexpr qsizetype kLinesOffset = 620;
// The line slots end here: 620 + 256 * 92 = 24172. A record of kOlderSize (24176) therefore holds
// only the first four bytes of the tax code's field.
constexpr qsizetype kTaxCodeOffset = 24172;
constexpr qsizetype kStayOffset = 24236;
static_assert(kLinesOffset + DocumentRecord::kMaxLines * BillLine::kSize == kTaxCodeOffset);
static_assert(kTaxCodeOffset + DocumentRecord::kTextSize == kStayOffset);
static_assert(kStayOffset + 4 == DocumentRecord::kSize);

// The company's fields in file order.
constexpr QString DocumentRecord::*kCompanyFields[] = {
    &DocumentRecord::companyName,     &DocumentRecord::companyAddress, &DocumentRecord::companyCity,
    &DocumentRecord::companyProvince, &DocumentRecord::companyPostCode, &DocumentRecord::companyCountry,
    &DocumentRecord::companyVatNumber};

}  // namespace

QString DocumentNumberText(int number, int year) { return QStringLiteral("%1 / %2").arg(number).arg(year); }

QByteArray DocumentRecord::Encode() const
{
    // The buffer starts zeroed, so unused line slots and the bytes after each text are NUL without
    // further writes.
    QByteArray bytes(kSize, '\0');
    // An invalid date is stored as 0.0.
    PutF64(bytes, kIssuedOffset, issued.IsValid() ? issued.Value() : 0.0);
    WriteAnsiField(bytes, kNumberOffset, kNumberSize, number);
    WriteAnsiField(bytes, kPaymentOffset, kTextSize, paymentType);
    WriteAnsiField(bytes, kGuestOffset, kTextSize, guestName);
    qsizetype offset = kCompanyOffset;
    for (const auto field : kCompanyFields) {
        WriteAnsiField(bytes, offset, kTextSize, this->*field);
        offset += kTextSize;
    }
    PutU8(bytes, kTypeOffset, type);
    // Lines past the 256th are dropped, and the stored count matches the slots actually written,
    // so Decode never reads an empty slot as a line.
    const int count = static_cast<int>(std::min<std::size_t>(lines.size(), kMaxLines));
    PutU16(bytes, kLineCountOffset, static_cast<quint16>(count));
    for (int i = 0; i < count; ++i)
        lines[static_cast<std::size_t>(i)].Encode(bytes, kLinesOffset + i * BillLine::kSize);
    WriteAnsiField(bytes, kTaxCodeOffset, kTextSize, companyTaxCode);
    // A negative id is written as 0, the value that means "not known".
    PutU32(bytes, kStayOffset, static_cast<quint32>(std::max(checkInId, 0)));
    return bytes;
}

std::optional<DocumentRecord> DocumentRecord::Decode(QByteArrayView bytes)
{
    if (bytes.size() != kSize && bytes.size() != kOlderSize)
        return std::nullopt;
    const int count = GetU16(bytes, kLineCountOffset);
    // A count such as 300 is rejected before any field is read, so the line loop never runs past
    // the last slot.
    if (count > kMaxLines)
        return std::nullopt;
    DocumentRecord r;
    r.issued = OleDate(GetF64(bytes, kIssuedOffset));
    // Texts are read to their NUL and never past their field's last byte but one, which a save keeps NUL.
    r.number = ReadAnsiField(bytes, kNumberOffset, kNumberSize - 1);
    r.paymentType = ReadAnsiField(bytes, kPaymentOffset, kTextSize - 1);
    r.guestName = ReadAnsiField(bytes, kGuestOffset, kTextSize - 1);
    qsizetype offset = kCompanyOffset;
    for (const auto field : kCompanyFields) {
        r.*field = ReadAnsiField(bytes, offset, kTextSize - 1);
        offset += kTextSize;
    }
    r.type = GetU8(bytes, kTypeOffset);
    for (int i = 0; i < count; ++i) {
        std::optional<BillLine> line = BillLine::Decode(bytes, kLinesOffset + i * BillLine::kSize);
        // One line that fails to decode rejects the whole record, not just that line.
        if (!line)
            return std::nullopt;
        r.lines.push_back(std::move(*line));
    }
    // The older record ends within the tax code's field: it has none.
    if (bytes.size() == kSize) {
        r.companyTaxCode = ReadAnsiField(bytes, kTaxCodeOffset, kTextSize - 1);
        // Stored values above 0x7FFFFFFF would turn negative as a qint32, so they are held at
        // 0x7FFFFFFF.
        r.checkInId = static_cast<qint32>(std::min<quint32>(GetU32(bytes, kStayOffset), 0x7FFFFFFF));
    }
    return r;
}

}  // namespace lodgix
