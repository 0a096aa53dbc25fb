#include "downloadcalllog.h"

#include "engineclient.h"
#include "extensionlabel.h"
#include "pbxnumbering.h"
#include "sqldatabase.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>

#include <algorithm>
#include <chrono>
#include <thread>

#include <poll.h>

namespace {

// Far beyond any PBX's log: a PBX that never sends the end of a log does not hold the download for ever.
constexpr int kMaxRecordsPerExtension = 65535;
constexpr int kRecordSeconds = 65;  // the PBX may take long to find a record in a full log
constexpr int kClearSeconds = 6;
// How often the PBX's pause asks a stop without a descriptor to wake it.
constexpr std::chrono::milliseconds kStopSlice{20};

template <typename Record>
void CopyBytes(const QByteArray& from, Record& to)
{
    to.bytes.fill(0);
    std::copy_n(from.constBegin(), std::min<std::size_t>(to.bytes.size(), static_cast<std::size_t>(from.size())),
                to.bytes.begin());
}

// The PBX's pause after the download; false when a stop cut it short. The client's stop descriptor wakes
// the wait at once; without one the stop is asked in slices.
bool Settle(const CEngineClient& client, std::chrono::milliseconds time, const std::function<bool()>& stopped)
{
    const auto end = std::chrono::steady_clock::now() + time;
    while (!stopped()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return true;
        if (client.StopDescriptor() >= 0) {
            pollfd stop{client.StopDescriptor(), POLLIN, 0};
            if (::poll(&stop, 1, static_cast<int>(left.count())) > 0)
                return false;
        } else {
            std::this_thread::sleep_for(std::min(kStopSlice, left));
        }
    }
    return false;
}

// One extension's log read to its end (a full log too: the end record follows its last call), stored in
// one transaction (all of its calls or none), and cleared once stored. `endReached` tells whether the log
// was read whole.
// `emptySince` is when the engine last knew the log empty (invalid when it never did); a log cleared, or
// read whole and found empty, is noted so in the catalog.
int DownloadOneLog(const CEngineClient& client, CSqlDatabase& database, int pbx, int extension,
                   const QByteArray& storedInitialization, const QByteArray& storedConfiguration, int recordSeconds,
                   const QDateTime& emptySince, const std::function<bool()>& stopped)
{
    const auto target = static_cast<std::uint8_t>(pbx);
    PbxInitialization initialization;
    CopyBytes(storedInitialization, initialization);
    QByteArray programming;
    int result = database.ReadDerivedProgrammation(pbx, extension, programming);
    if (result != kNoError)
        return result;
    // The number InsertCallEvent stores the same call under when it ends while the console runs.
    const int number =
        ExtensionDiallingNumber(extension, storedInitialization, storedConfiguration, programming).toInt();
    QList<QByteArray> calls;
    bool endReached = false;
    // Taken before the first read: a log found empty held no record made before it.
    const QDateTime readStarted = database.CurrentMoment();
    for (int j = 0; j < kMaxRecordsPerExtension && !endReached; ++j) {
        if (stopped())
            return kCallLogDownloadStopped;  // this extension's calls stay in the PBX, unstored
        CallLogRecord record;
        result = client.ReadCallLogRecord(target, static_cast<std::uint8_t>(extension), j != 0, record, recordSeconds);
        if (result != kNoError)
            return result;
        switch (record.RecordKind()) {
        case CallLogRecord::kNoRecord:
        case CallLogRecord::kEndOfLog:
            endReached = true;
            break;
        case CallLogRecord::kCall:
            calls << QByteArray(reinterpret_cast<const char*>(record.bytes.data()), CallLogRecord::kSize);
            break;
        default:
            break;
        }
    }
    if (endReached && calls.isEmpty())
        return database.StoreCallLogClear(pbx, extension, readStarted);
    result = database.InsertLoggedCalls(pbx, calls, number, emptySince, extension);
    if (result != kNoError)
        return result;  // the log stays in the PBX: no call is lost
    // Stored in a catalog file that was replaced meanwhile is not kept: the PBX keeps its log.
    if (database.CatalogFileReplaced())
        return kDbNotConnected;
    // What is stored leaves the PBX at once, so that its log never fills; a log not read to its end
    // stays whole (the next download stores each of its calls once). A "NEXO28" model's log is never
    // cleared: each download reads it whole and stores each call once.
    if (initialization.IsNexo28() || !endReached)
        return kNoError;
    // Taken before the clear: what the log holds after it was made later. A clear that failed leaves the
    // moment noted before, which its records still follow.
    const QDateTime clearing = database.CurrentMoment();
    result = client.ClearCallLog(target, static_cast<std::uint8_t>(extension), kClearSeconds);
    return result == kNoError ? database.StoreCallLogClear(pbx, extension, clearing) : result;
}

int ReadStoredRecords(CSqlDatabase& database, int pbx, QByteArray& initialization, QByteArray& configuration)
{
    const int result = database.ReadInitialization(pbx, initialization);
    return result == kNoError ? database.ReadSystemConfiguration(pbx, configuration) : result;
}

}  // namespace

int DownloadCallLog(const CEngineClient* client, CSqlDatabase& database, int pbx, std::chrono::milliseconds settleTime,
                    const std::function<bool()>& stopRequested)
{
    const auto stopped = [&stopRequested] { return stopRequested && stopRequested(); };
    if (!client)
        return kQueueSizesRefused;
    QByteArray storedInitialization;
    QByteArray storedConfiguration;
    int result = ReadStoredRecords(database, pbx, storedInitialization, storedConfiguration);
    if (result != kNoError)
        return result;
    PbxInitialization initialization;
    CopyBytes(storedInitialization, initialization);
    QHash<int, QDateTime> emptySince;
    if ((result = database.ReadCallLogClears(pbx, emptySince)) != kNoError)
        return result;
    for (int extension = 0; extension < initialization.ExtensionCount(); ++extension) {
        result = DownloadOneLog(*client, database, pbx, extension, storedInitialization, storedConfiguration,
                                kRecordSeconds, emptySince.value(extension), stopped);
        if (result != kNoError)
            return result;
    }

    if (stopped() || !Settle(*client, settleTime, stopped))
        return kCallLogDownloadStopped;
    return result;
}

int DownloadExtensionCallLog(const CEngineClient& client, CSqlDatabase& database, int pbx, int extension,
                             int recordSeconds)
{
    QByteArray storedInitialization;
    QByteArray storedConfiguration;
    const int result = ReadStoredRecords(database, pbx, storedInitialization, storedConfiguration);
    if (result != kNoError)
        return result;
    PbxInitialization initialization;
    CopyBytes(storedInitialization, initialization);
    // An extension the PBX does not have keeps no log; a "NEXO28" model's log is never cleared, and is
    // read at the next download.
    if (extension < 0 || extension >= initialization.ExtensionCount() || initialization.IsNexo28())
        return kNoError;
    QHash<int, QDateTime> emptySince;
    if (const int read = database.ReadCallLogClears(pbx, emptySince); read != kNoError)
        return read;
    return DownloadOneLog(client, database, pbx, extension, storedInitialization, storedConfiguration, recordSeconds,
                          emptySince.value(extension), [] { return false; });
}
