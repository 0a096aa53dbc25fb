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
    m_stored.assign(static_cast<std::size_t>(std::max(count, 0)), std::nullopt);
    for (int extension = 0; extension < count; ++extension) {
        QByteArray record;
        // No row: the engine's start made the tables anew, and what they held is what the catalog kept.
        if (database.ReadWakeUp(pbx, extension, record) != kNoError)
            record = keptAtStart.value(extension);
        if (record.isEmpty())
            continue;
        WakeUpBytes bytes{};
        for (std::size_t i = 0; i < bytes.size() && i < static_cast<std::size_t>(record.size()); ++i)
            bytes[i] = static_cast<std::uint8_t>(record[static_cast<qsizetype>(i)]);
        bytes[0] = static_cast<std::uint8_t>(extension);
        m_stored[static_cast<std::size_t>(extension)] = bytes;
    }
}

int StoredWakeUps::PutBack(CSqlDatabase& database, int pbx, int extension) const
{
    if (extension < 0 || static_cast<std::size_t>(extension) >= m_stored.size())
        return kNoError;
    const std::optional<WakeUpBytes>& stored = m_stored[static_cast<std::size_t>(extension)];
    if (!stored)
        return kNoError;
    return database.UpdateWakeUp(pbx, QByteArray(reinterpret_cast<const char*>(stored->data()),
                                                 static_cast<qsizetype>(stored->size())));
}

int StoredWakeUps::EndRungSingle(CSqlDatabase& database, int pbx, int extension, int hour, int minute)
{
    QByteArray record;
    if (const int read = database.ReadWakeUp(pbx, extension, record); read != kNoError)
        return read;
    if (record.size() <= static_cast<qsizetype>(kMinuteByte))
        return kNoError;
    const auto byte = [&record](std::size_t offset) {
        return static_cast<std::uint8_t>(record[static_cast<qsizetype>(offset)]);
    };
    if (byte(kModeByte) != kSingleMode || byte(kHourByte) != hour || byte(kMinuteByte) != minute)
        return kNoError;
    record[static_cast<qsizetype>(kModeByte)] = static_cast<char>(kRestartMode);
    return database.UpdateWakeUp(pbx, record);
}

std::optional<WakeUpBytes> StoredWakeUps::ToRestore(int extension, const WakeUpBytes& onPbx) const
{
    if (extension < 0 || static_cast<std::size_t>(extension) >= m_stored.size())
        return std::nullopt;
    const std::optional<WakeUpBytes>& stored = m_stored[static_cast<std::size_t>(extension)];
    if (!stored || (*stored)[kModeByte] == kRestartMode)
        return std::nullopt;
    const bool restarted = onPbx[kModeByte] == kRestartMode && onPbx[kHourByte] == kRestartHour &&
                           onPbx[kMinuteByte] == 0 && onPbx[kSecondByte] == 0;
    if (!restarted)
        return std::nullopt;
    return stored;
}

std::optional<WakeUpBytes> StoredWakeUps::Spent(int extension, const WakeUpBytes& onPbx) const
{
    if (extension < 0 || static_cast<std::size_t>(extension) >= m_stored.size())
        return std::nullopt;
    const std::optional<WakeUpBytes>& stored = m_stored[static_cast<std::size_t>(extension)];
    if (!stored || (*stored)[kModeByte] != kRestartMode || onPbx[kModeByte] != kSingleMode ||
        onPbx[kHourByte] != (*stored)[kHourByte] || onPbx[kMinuteByte] != (*stored)[kMinuteByte])
        return std::nullopt;
    return stored;
}
