#pragma once

#include "consolenotifications.h"
#include "extensioncallstate.h"
#include "linecalltables.h"
#include "linksilencecounters.h"
#include "oledate.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class BoundPbxRecords;
class CEngineClient;
class CEventSender;
class CPbxLink;
class CSqlDatabase;
class PendingEventStore;

// Turns the PBX events that the engine's links receive into shared state: the PBX's tables of the engine
// database, the extensions' call states and the software call log, the bound PBX's record copies, the
// view's call handling. Runs on the window's thread, one frame at a time. The links' receive threads
// relayed the frames to the registered workstations already (PbxEventRelay), all but event 68, which
// is relayed here once the programming it announces is stored.
//
// A frame whose payload is shorter than its handler reads changes nothing.
class PbxEventProcessor {
public:
    // The engine's requests of event 68 wait at most this long each.
    static constexpr int kRequestSeconds = 6;
    // wParam of a channel's message: this high word, the slot in the low word.
    static constexpr std::uint64_t kSlotTag = 0xFFFF;

    struct Services {
        std::function<std::shared_ptr<CPbxLink>(int pbx)> link;
        CSqlDatabase* database = nullptr;
        // The local engine client (event 68) and the event sender of event 68 (null on a client: nothing
        // is relayed); asked for each frame, as a restart of the engine replaces them.
        std::function<const CEngineClient*()> engineClient;
        std::function<CEventSender*()> eventSender;
        BoundPbxRecords* boundRecords = nullptr;
        std::function<int()> boundPbx;
        std::function<int()> boundExtension;
        ExtensionCallStateTable* callStates = nullptr;
        // "now" for the call states and the call log; taken once per frame.
        std::function<OleDate()> clock;
        // The moment of "now" that counts a call's length, on a clock that does not jump (a change of daylight
        // saving time, a clock set); without one, the steady clock's, or a test clock's reading.
        std::function<QDateTime()> momentClock;
        ConsoleNotifications notifications;
        // The engine's log, for a store that failed and is not tried again; may be empty.
        std::function<void(const QString& line)> report;
        // Where the call records and wake-up results go to be stored off this thread, kept until they are;
        // without one (empty, or null) they are stored here, once.
        std::function<PendingEventStore*()> pendingStore;
    };

    explicit PbxEventProcessor(Services services);

    // The registered channel message: wParam = 0xFFFF << 16 | slot, lParam = PBX index. Always 0.
    std::int64_t StorePbxEvent(std::uint64_t wParam, std::int64_t lParam);
    // The same message once the program is told to end: only what has no other copy is stored, the call
    // records (event 67: the PBX's log may be cleared of the call already) and the wake-up results (event
    // 42), handed to the pending store where there is one; the states are read again at the next start.
    // Always 0.
    std::int64_t StoreEndingPbxEvent(std::uint64_t wParam, std::int64_t lParam);
    // The same for a frame already taken from its slot.
    void StoreEndingFrame(int pbx, std::span<const std::uint8_t> frame);
    // The parts of a frame's work: what shows the PBX as it is (the bound PBX's record copies and the
    // notifications of the board and the pop-up, in memory alone) and what goes into the catalog (its
    // tables, the extensions' call states and the call log that are worked out from its rows, the relay of
    // event 68). While the window thread waits for the catalog, the first runs at once and the second once
    // the wait is over, in the frames' order.
    enum class Part { kWhole, kMemory, kCatalog };
    // The work of one frame of the PBX, as StorePbxEvent does after reading it from its slot.
    void ProcessFrame(int pbx, std::span<const std::uint8_t> frame, Part part = Part::kWhole);
    // The frame of the channel's message, copied from its slot (which the channel fills again), with the
    // link's silence counter reset as StorePbxEvent does; empty for a message of no link or slot.
    std::vector<std::uint8_t> TakePbxEvent(std::uint64_t wParam, std::int64_t lParam);
    // After a call of the extension is stored: its log in the PBX is read, stored and cleared, so that it
    // never fills while the engine runs. A call that ends between the read and the clear brings its own
    // record next. Runs on this thread, as every read of a PBX's log does.
    void ReadExtensionLog(int pbx, int extension);
    // The call of a call record (event 67), incoming or outgoing, into the call log, as ProcessFrame
    // stores it: 0 also for a record that is not kept (not a line call, or too short).
    // `consoleCopy`: the call is also put on the console's list of calls, unless the list holds it (the
    // console did not see the call end: its call states were reset by a restart or reconnection meanwhile).
    static int StoreCallRecord(CSqlDatabase& database, int pbx, std::span<const std::uint8_t> frame,
                               bool consoleCopy = true);

    LinkSilenceCounters& SilenceCounters() { return m_silence; }
    LineCallTables& Lines() { return m_lines; }

private:
    using Frame = std::span<const std::uint8_t>;
    struct Handler {
        std::uint8_t code;
        void (PbxEventProcessor::*handle)(int pbx, Frame frame);
    };
    static const Handler* FindHandler(std::uint8_t code);
    // The frame of a channel's message, copied from its slot; empty for a message of no link or slot.
    std::vector<std::uint8_t> TakeFrame(std::uint64_t wParam, std::int64_t lParam, bool* lanLink = nullptr) const;
    static bool IsCallRecordKept(const QByteArray& payload);
    PendingEventStore* PendingStore() const;
    // Hands a call record or a wake-up result to the pending store: false when there is none.
    bool HandOver(int pbx, Frame frame, bool consoleCopy = true);
    // Whether the console logs the call of the PBX's call record itself: the extension is still in a call
    // over that line (it logs it as it goes idle), or just logged one.
    bool ConsoleLogsCall(int pbx, const QByteArray& callRecord);

    void OnDigits(int pbx, Frame frame);             // 13
    void OnHandsetOff(int pbx, Frame frame);         // 14
    void OnHandsetOn(int pbx, Frame frame);          // 15
    void OnWakeUpResult(int pbx, Frame frame);       // 42
    void OnRing(int pbx, Frame frame);               // 51
    void OnLink(int pbx, Frame frame);               // 60
    void OnStateChange(int pbx, Frame frame);        // 65
    void OnCallRecord(int pbx, Frame frame);         // 67
    void OnProgrammingChanged(int pbx, Frame frame); // 68
    void OnCallerId(int pbx, Frame frame);           // 70
    void OnAlarm(int pbx, Frame frame);              // 71

    // The catalog's parts of events 51 and 60.
    void StoreRing(int pbx, int extension, int ringType, int linkType, int linkIndex);
    void StoreLink(int pbx, int typeA, int indexA, int typeB, int indexB);
    // Event 60, steps 2 and 3: the extension's entry takes its partner.
    void LinkEntry(int pbx, int extension, int partnerType, int partnerIndex, std::uint8_t kindWithExtension);
    void ChangeExtensionState(int pbx, int extension, int state);
    void ChangeLineState(int pbx, int line, int state);
    void EndCall(int pbx, int extension, const QByteArray& status);
    // An incoming call from a line without a number of its own takes the line's caller id: the current
    // one while the line is busy, the one it had when it became idle otherwise.
    void FillFromLine(int pbx, ExtensionCallState& entry);
    // Every call ringing from the line keeps the caller id that came for it.
    void TakeCallerId(int pbx, int line, const QString& number);
    void Log(int pbx, int extension, const ExtensionCallState& entry);
    void RefreshProgramming(int pbx, int objectType, int index);
    void HandleCallerId(int pbx, int line, const QByteArray& number);

    void Relay(int pbx, Frame frame);
    void Report(const QString& line) const;
    bool IsBoundPbx(int pbx) const;
    bool IsBoundExtension(int pbx, int extension) const;
    ExtensionCallState* Entry(int pbx, int extension);
    QString LineCallerIdFromDatabase(int pbx, int line, std::uint8_t* state = nullptr);

    bool InMemory() const { return m_part != Part::kCatalog; }
    bool InCatalog() const { return m_part != Part::kMemory; }

    Services m_services;
    Part m_part = Part::kWhole;
    LineCallTables m_lines;
    LinkSilenceCounters m_silence;
    OleDate m_now;
    QDateTime m_received;  // the moment the frame is handled, which dates what is stored later
    QDateTime m_moment;    // the moment that counts the lengths of calls (Services::momentClock)
    // The line and moment of the last call over a line that each extension logged, by PBX * 256 + extension.
    struct LoggedLineCall {
        int line = -1;
        QDateTime moment;
    };
    QHash<int, LoggedLineCall> m_loggedLineCalls;
};
