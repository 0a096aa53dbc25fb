/*
 * Keeps each extension's stored wake-up across a PBX link's start-up and decides what the PBX
 * should be given back. Read builds one optional record per extension, using a database row or
 * else the record kept from the engine's start. ReplaceKeepingWakeUp falls back on these records
 * only when an extension has no row. The guarded helpers read a row and write only if no other
 * connection changed or removed it meanwhile, trying up to kGuardedAttempts times. ToRestore and
 * Spent compare the mode, hour and minute bytes of a stored record with the PBX's.
 */
#include "storedwakeups.h"

#include "engineerrorcode.h"
#include "sqldatabase.h"

#include <QByteArray>

namespace {

constexpr std::size_t kModeByte = 1;
constexpr std::size_t kHourByte = 2;
constexpr std::size_t kMinuteByte = 3;
constexpr std::size_t kSecondByte = 4;

}  // namespace

void StoredWakeUps::Read(CSqlDatabase& database, int pbx, int count, const QHash<int, QByteArray>& keptAtStart)
{
    // A negative count gives an empty table. Every entry starts as none, so an extension with no
    // record stays none.
    m_stored.assign(static_cast<std::size_t>(std::max(count, 0)), std::nullopt);
    for (int extension = 0; extension < count; ++extension) {
        QByteArray record;
        // No row: the engine's start made the tables anew, and what they held is what the catalog kept.
        if (database.ReadWakeUp(pbx, extension, record) != kNoError)
            record = keptAtStart.value(extension);
        if (record.isEmpty())
            continue;
        m_stored[static_cast<std::size_t>(extension)] = ToBytes(record, extension);
    }
}

WakeUpBytes StoredWakeUps::ToBytes(const QByteArray& record, int extension)
{
    WakeUpBytes bytes{};
    for (std::size_t i = 0; i < bytes.size() && i < static_cast<std::size_t>(record.size()); ++i)
        bytes[i] = static_cast<std::uint8_t>(record[static_cast<qsizetype>(i)]);
    // The first byte is overwritten with the index, whatever the record held there. A shorter
    // record leaves the remaining bytes zero, and a longer one is cut to size.
    bytes[0] = static_cast<std::uint8_t>(extension);
    return bytes;
}

int StoredWakeUps::ReplaceKeepingWakeUp(CSqlDatabase& database, int pbx, int extension,
                                        const std::function<int()>& replace) const
{
    // The wake-up is written only after the replacement succeeded. An empty one writes nothing,
    // and the replacement's own code is returned.
    const auto store = [&](const QByteArray& wakeUp) {
        const int replaced = replace();
        if (replaced != kNoError || wakeUp.isEmpty())
            return replaced;
        return database.UpdateWakeUp(pbx, wakeUp, CSqlDatabase::WakeUpSeen::kNotOnPbx);
    };
    for (int attempt = 0; attempt < kGuardedAttempts; ++attempt) {
        QByteArray now;
        GuardedRow asRead;
        if (database.ReadWakeUp(pbx, extension, now, asRead) != kNoError) {
            // No row: the one kept from before the start, when there was one.
            const std::optional<WakeUpBytes> stored =
                extension >= 0 && static_cast<std::size_t>(extension) < m_stored.size()
                    ? m_stored[static_cast<std::size_t>(extension)]
                    : std::nullopt;
            return store(stored ? QByteArray(reinterpret_cast<const char*>(stored->data()),
                                             static_cast<qsizetype>(stored->size()))
                                : QByteArray());
        }
        // A row that was changed or removed between the read and the write is read again and
        // retried. Any other code, success included, ends the loop.
        const int written = database.WriteIfUnchanged(asRead, [&] { return store(now); });
        if (written != CSqlDatabase::kRecordChanged && written != CSqlDatabase::kRecordRemoved)
            return written;
    }
    return CSqlDatabase::kRecordChanged;
}

int StoredWakeUps::EndRungSingle(CSqlDatabase& database, int pbx, int extension, int hour, int minute)
{
    for (int attempt = 0; attempt < kGuardedAttempts; ++attempt) {
        QByteArray record;
        GuardedRow asRead;
        if (const int read = database.ReadWakeUp(pbx, extension, record, asRead); read != kNoError)
            return read;
        // A record too short to hold the minute byte has no single wake-up to end.
        if (record.size() <= static_cast<qsizetype>(kMinuteByte))
            return kNoError;
        const auto byte = [&record](std::size_t offset) {
            return static_cast<std::uint8_t>(record[static_cast<qsizetype>(offset)]);
        };
        // For example, take a stored record with mode 2 at 06:30 and a call with 6 and 30. The
        // mode byte becomes 0 and the time stays, so ToRestore later returns none for it.
        if (byte(kModeByte) != kSingleMode || byte(kHourByte) != hour || byte(kMinuteByte) != minute)
            return kNoError;
        record[static_cast<qsizetype>(kModeByte)] = static_cast<char>(kRestartMode);
        // Not a moment the PBX was seen holding its wake-ups: a result kept while the catalog was away is
        // stored later, perhaps after the PBX restarted.
        const int written = database.WriteIfUnchanged(
            asRead, [&] { return database.UpdateWakeUp(pbx, record, CSqlDatabase::WakeUpSeen::kNotOnPbx); });
        if (written != CSqlDatabase::kRecordChanged && written != CSqlDatabase::kRecordRemoved)
            return written;
    }
    return CSqlDatabase::kRecordChanged;
}

std::optional<WakeUpBytes> StoredWakeUps::ToRestore(const WakeUpBytes& stored, const WakeUpBytes& onPbx)
{
    if (stored[kModeByte] == kRestartMode)
        return std::nullopt;
    // Only mode 0 at exactly 07:00:00 counts as a restart. Mode 0 at 07:05 means the wake-up was
    // changed on the PBX, and the PBX's setting stands.
    const bool restarted = onPbx[kModeByte] == kRestartMode && onPbx[kHourByte] == kRestartHour &&
                           onPbx[kMinuteByte] == 0 && onPbx[kSecondByte] == 0;
    if (!restarted)
        return std::nullopt;
    return stored;
}

std::optional<WakeUpBytes> StoredWakeUps::Spent(const WakeUpBytes& stored, const WakeUpBytes& onPbx)
{
    if (stored[kModeByte] != kRestartMode || onPbx[kModeByte] != kSingleMode ||
        onPbx[kHourByte] != stored[kHourByte] || onPbx[kMinuteByte] != stored[kMinuteByte])
        return std::nullopt;
    return stored;
}
