#pragma once

#include "engineerrorcode.h"
#include "oledate.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <tuple>
#include <vector>

class CEngineClient;
class CSqlDatabase;
class ConsoleRedrawTarget;
struct ExtensionEntry;
class MainSettings;
class OperatorConsoleState;

// Turns the engine's event datagrams into changes of the console's state, and tells the windows what to
// draw again through a ConsoleRedrawTarget. It also does the data side of the popup's three requests
// (missed calls, operator messages, alarms); the lists and error boxes belong to the main frame.
// Runs on the main thread.
class EngineEventDispatcher {
public:
    using Clock = std::function<OleDate()>;

    // Every reference must outlive the dispatcher. The settings hold the missed-call reference time and
    // the alarm switches.
    EngineEventDispatcher(OperatorConsoleState& state, CSqlDatabase& database, MainSettings& settings,
                          ConsoleRedrawTarget& target);

    // Relays to every workstation go through this client; without one a relay fails with kNoEngineClient.
    void SetEngineClient(const CEngineClient* client) { m_engine = client; }
    // The folder where FvCnf.fps is written when the missed-call reference moves (none: not written).
    void SetSettingsFolder(const QString& folder) { m_settingsFolder = folder; }
    // The current time (OleDate::Now by default).
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    // The window thread may wait on a database statement (another program holds the catalog) with the
    // event datagrams let through: the operator sees rings and hang-ups whatever the catalog does. While
    // `waiting` says so, an event changes the state and draws the windows at once without a statement (the
    // connection refuses them; a contact's name is missing from a drawing meanwhile), and what needs the
    // database is kept, in the order it came, until `runAfterWait` has RunKeptWork called once the wait
    // has ended. The kept work holds one step per kind and object (a re-read runs once, however many
    // events asked for it), so it never holds more than KeptWorkBound.
    struct WaitHooks {
        std::function<bool()> waiting;
        std::function<void(std::function<void()>)> runAfterWait;
    };
    void SetWaitHooks(WaitHooks hooks) { m_waitHooks = std::move(hooks); }
    // Runs the kept work in order; while a wait still stands it is kept for that wait's end.
    void RunKeptWork();
    std::size_t KeptWork() const { return m_kept.size(); }
    std::size_t KeptWorkBound() const;

    // WM_USER+100: one datagram as the listener's CopySlot gives it. Datagrams of other PBXs, unknown
    // codes, short payloads and objects outside the tables change nothing.
    void Dispatch(std::span<const std::uint8_t> datagram);

    // The periodic catch-up with the engine's tables, which the engine writes before it relays an event:
    // every extension, line and entry phone whose state, link or text there differs from the console's
    // copy is read again as the start-up reads it, redrawn, and named in `caughtUp` ("extension 3",
    // "line 1 of PBX 7"). So a workstation that missed a datagram (a full relay queue, a lost packet) is
    // wrong until the next refresh at most, not until the object's next event. Texts of idle objects are
    // left alone (the console keeps the last number there, the engine empties it), and so are a line's
    // link (the engine links a ringing line, the console only a connected one) and the relays (the
    // engine stores no relay event). 0, or the code of the first failed read (then nothing changes). An
    // event that came while the reads waited leaves the rows read unused: they may be older than it.
    // Then the changes the PBXs owe are read again (RefreshOwedChanges).
    int RefreshStates(QStringList* caughtUp = nullptr);
    // Reads the changes that the desks stored while a PBX did not answer and that it has not taken yet;
    // when they differ from OperatorConsoleState::owedChanges they replace them and the windows show them
    // again. No event tells of them: the engine settles them when the PBX takes them. 0, or the code of
    // the failed read (then nothing changes).
    int RefreshOwedChanges();

    // WM_USER+104, before the missed-call list is shown: returns the reference time the list starts from,
    // then moves the reference to the latest missed call up to five minutes from now (now when none),
    // writes FvCnf.fps, clears the missed-call count and refreshes the popup.
    OleDate AcknowledgeMissedCalls();
    // WM_USER+105, after the message list was shown: marks the own extension's messages read and tells
    // every workstation. The code of a failed step (0 on success).
    int AcknowledgeMessages();
    // WM_USER+106. The time of the extension's alarm (the alarm list's reference date); invalid outside
    // the table.
    OleDate AlarmTime(int extension) const;
    // Action 2, after the alarm list was shown: the pending flag is cleared and the popup refreshed.
    void AlarmShown(int extension);
    // Any other action: the alarm event row is stored, action 0 marks the alarm answered (pending 2),
    // and the alarm is cleared on every workstation. The code of a failed relay (0 on success); the frame
    // shows the error box for it.
    int StoreAlarmAction(int extension, int action);

private:
    struct Event;

    // What a kept step does, and on which object: (kind of step, first and second number).
    using KeptKey = std::tuple<int, int, int>;
    struct KeptStep {
        KeptKey key;
        std::function<void()> work;
    };
    bool Waiting() const { return m_waitHooks.waiting && m_waitHooks.waiting(); }
    // Runs `work` now, or keeps it for the end of the wait (once per key).
    void WithDatabase(const KeptKey& key, std::function<void()> work);
    void Keep(const KeptKey& key, std::function<void()> work);
    void AskKeptRun();
    void DispatchEvent(std::span<const std::uint8_t> datagram);

    void OnDialledDigits(const Event& event);
    void OnProgrammingRecord(const Event& event);
    void OnWakeUpSetting(const Event& event);
    void OnRinging(const Event& event);
    void OnConnection(const Event& event);
    // One object of an event: its kind, its index within its PBX and in the combined numbering.
    struct EventObject {
        std::uint8_t type;
        std::uint8_t local;
        int combined;
    };
    void ConnectSide(const Event& event, const EventObject& side, const EventObject& peer, std::uint8_t direction);
    void OnStateChange(const Event& event);
    void ExtensionStateChange(const Event& event, int index, std::uint8_t newState);
    void ReleaseEntryPhone(const Event& event, const ExtensionEntry& extension);
    void OnProgrammingStored(const Event& event);
    void RereadProgramming(const Event& event, std::uint8_t kind, int local);
    void RereadProgrammingNow(const Event& event, std::uint8_t kind, int local);
    void OnCallerId(const Event& event);
    void OnAlarm(const Event& event);
    void OnMessageNotify(const Event& event);
    struct StoredStates;
    int ReadStoredStates(int pbx, StoredStates& stored);
    void TakeStoredStates(const StoredStates& stored, QStringList* caughtUp);
    void TakeStoredWakeUps(const StoredStates& stored, const std::function<void(const char*, std::size_t)>& note);
    void RecountUnread(int pbxIdentifier, int extension);
    void RecountUnreadNow(int index);
    void RereadUnreadFlag();

    void Redraw(std::uint8_t kind, int index);
    // The own-extension and popup refreshes of the first PBX's events; the second PBX's never reach them.
    void RefreshOwnExtension(const Event& event);
    void RefreshPopup(const Event& event);
    void RebuildOwnExtensionStatus();
    bool IsOwnExtension(const Event& event, int combined) const;
    int Relay(std::span<const std::uint8_t> frame) const;

    OperatorConsoleState& m_state;
    CSqlDatabase& m_database;
    MainSettings& m_settings;
    ConsoleRedrawTarget& m_target;
    const CEngineClient* m_engine = nullptr;
    QString m_settingsFolder;
    Clock m_clock;
    WaitHooks m_waitHooks;
    std::vector<KeptStep> m_kept;
    std::uint64_t m_eventsDispatched = 0;
    bool m_runAsked = false;  // RunKeptWork is asked for at the wait's end
    // What the asked call finds gone when the dispatcher went before it ran.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
