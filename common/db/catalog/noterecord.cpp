/*
 * Converts a call note to and from its fixed byte record: ToBytes fills a zeroed buffer of kSize
 * bytes, and FromBytes reads the same offsets back.
 */
#include "noterecord.h"

#include "binaryrecord.h"

QByteArray NoteRecord::ToBytes() const
{
    QByteArray bytes(kSize, '\0');
    // Link goes high byte first: 0x1234 puts 0x12 at byte 0 and 0x34 at byte 1.
    PutU8(bytes, kLinkOffset, static_cast<std::uint8_t>(link >> 8));
    PutU8(bytes, kLinkOffset + 1, static_cast<std::uint8_t>(link & 0xFF));
    PutF64(bytes, kDateOffset, date.Value());
    WriteAnsiField(bytes, kNumberOffset, kNumberSize, number);
    WriteAnsiField(bytes, kNoteOffset, kNoteSize, note);
    return bytes;
}

NoteRecord NoteRecord::FromBytes(const QByteArray& bytes)
{
    // Padded with zeros, or cut when longer, to kSize, so a short record's missing fields read as
    // zero and empty texts.
    const QByteArray whole = bytes.leftJustified(kSize, '\0', true);
    NoteRecord record;
    record.link = static_cast<std::uint16_t>(GetU8(whole, kLinkOffset) << 8 | GetU8(whole, kLinkOffset + 1));
    record.date = OleDate(GetF64(whole, kDateOffset));
    record.number = ReadAnsiField(whole, kNumberOffset, kNumberSize);
    record.note = ReadAnsiField(whole, kNoteOffset, kNoteSize);
    return record;
}
