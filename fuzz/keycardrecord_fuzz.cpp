// The key-card system's records of any texts (room, guest, card text, area code, split from the input at
// tabs): each record is one record of its fields, however the texts are made: the kind, the system id and
// the fields, each ended by "|", then one ETX.
#include "itcrecordbuilder.h"

#include <QStringList>

#include <cstdlib>

using namespace lodgix;

namespace {

void CheckRecord(const QByteArray& record, qsizetype fields)
{
    if (record.isEmpty() || record.back() != CItcRecordBuilder::kEtx || record.count(CItcRecordBuilder::kEtx) != 1 ||
        record.count(CItcRecordBuilder::kSeparator) != fields + 2 ||
        record.at(record.size() - 2) != CItcRecordBuilder::kSeparator)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList parts =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split(u'\t');
    const QString room = parts.value(0);
    CItcRecordBuilder builder(0x7F000001, size > 0 ? data[0] : 1, [] { return qint64{0x1234}; });
    QString cardCode;
    const OleDate arrival(45000.5);
    if (!builder.BuildCheckIn(room, parts.value(1), arrival, OleDate(arrival.Value() + 2.0), parts.value(2), cardCode))
        std::abort();
    CheckRecord(builder.Record(), 6);
    if (cardCode.size() != 4)
        std::abort();
    if (!builder.BuildCheckOut(room))
        std::abort();
    CheckRecord(builder.Record(), 2);
    Money amount;
    if (!builder.BuildCharging(parts.value(3), cardCode, amount))
        std::abort();
    CheckRecord(builder.Record(), 2);
    return 0;
}
