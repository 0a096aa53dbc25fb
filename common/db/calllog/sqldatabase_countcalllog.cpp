// CSqlDatabase: counting and reading the switchboard's call log by extension, direction and line kind.
#include "sqldatabase.h"

#include "calllogselect.h"
#include "engineerrorcode.h"

// The switchboard calls of a PBX in start order: one extension (255 all), the direction and line kind that
// one bit of each group of `kinds` selects, and starts strictly inside the period (both ends or none). Counts
// them, and reads them into `rows` when given. 0, 47, 53 for a period with one end or a failed read.
int CSqlDatabase::CountCallLog(int pbx, int extension, unsigned kinds, const OleDate* from, const OleDate* to,
                               std::vector<CallLogEntry>* rows, int& count)
{
    if (!IsOpen())
        return kDbNotConnected;
    // A period is both ends, valid, or none.
    if ((from == nullptr) != (to == nullptr) || (from && (!from->IsValid() || !to->IsValid())))
        return kDbTableCheckFailed;
    const CallLogSelect select = BuildCallLogSelect(pbx, extension, kinds, from, to, OutgoingCalls::kPlainOnly);
    if (OpenRecordset(select.sql, select.values) != kNoError)
        return kDbTableCheckFailed;
    // One pass: the rows read are the rows counted, whatever the engine stores meanwhile. The columns are
    // found once, at the first row: a log holds up to hundreds of thousands of calls.
    std::vector<CallLogEntry> read;
    int total = 0;
    int line = -1, pulses = -1, direction = -1, extensionAt = -1, start = -1, duration = -1, number = -1;
    if (rows && !IsEof()) {
        line = FieldPosition(QStringLiteral("IndiceEsterna"));
        pulses = FieldPosition(QStringLiteral("Scatti"));
        direction = FieldPosition(QStringLiteral("Uscente"));
        extensionAt = FieldPosition(QStringLiteral("IndiceDerivato"));
        start = FieldPosition(QStringLiteral("DataInizio"));
        duration = FieldPosition(QStringLiteral("Durata"));
        number = FieldPosition(QStringLiteral("NumeroChiamato"));
    }
    const auto whole = [this](int position, int& value) {
        double stored = 0;
        const bool found = GetFieldNumberAt(position, stored) == kNoError;
        value = static_cast<int>(stored);
        return found;
    };
    while (!IsEof()) {
        if (rows) {
            CallLogEntry entry;
            double unused = 0;
            if (!whole(line, entry.line) || !whole(pulses, entry.pulses) || !whole(direction, entry.direction) ||
                !whole(extensionAt, entry.extension) || GetFieldDateAt(start, entry.start) != kNoError ||
                GetFieldDateAt(duration, entry.duration) != kNoError ||
                GetFieldValueAt(number, &entry.number, unused) != kNoError)
                return kDbTableCheckFailed;
            read.push_back(std::move(entry));
        }
        ++total;
        if (MoveNext() != kNoError)
            return kDbTableCheckFailed;
    }
    CloseRecordset();
    if (rows)
        *rows = std::move(read);
    count = total;
    return kNoError;
}
