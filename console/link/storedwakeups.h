#pragma once

#include "engineclient.h"

#include <QByteArray>
#include <QHash>

#include <functional>
#include <optional>
#include <vector>

class CSqlDatabase;

// The wake-ups of a PBX's extensions as the catalog holds them when the PBX's link opens: what the front
// desk and the operators set and the PBX acknowledged. A PBX that restarted has forgotten them (it shows
// every extension disabled at 07:00), and the start-up reads would store that over them, so that nobody
// is woken and nobody is told. They are read before the reads replace the extensions' status rows, put
// back into each row as it is replaced, and given back to a PBX that shows the state of a restart.
class StoredWakeUps {
public:
    // What a PBX holds for every extension after a restart.
    static constexpr std::uint8_t kRestartMode = 0;
    static constexpr std::uint8_t kRestartHour = 7;
    static constexpr std::uint8_t kSingleMode = 2;  // rings once

    // The stored wake-up of extensions 0 to count - 1: the row's, else (the engine's start made the tables
    // anew) the one kept from before the start (WakeUpsBeforeStart, by extension index); one that cannot be
    // read (a first start) is none. Never fails: what cannot be read is what the PBX will say.
    void Read(CSqlDatabase& database, int pbx, int count, const QHash<int, QByteArray>& keptAtStart = {});
    // Replaces the extension's status row through `replace`, keeping its wake-up: the row's as it is now, read
    // and stored back in one guarded transaction, so that a single ended on another connection meanwhile stays
    // ended; with no row yet (the engine's start made the tables anew), the one Read found. 0 or the code of
    // the read, the replacement or the store.
    int ReplaceKeepingWakeUp(CSqlDatabase& database, int pbx, int extension, const std::function<int()>& replace) const;
    // The stored wake-up the PBX must be given back: one that is on while the PBX holds the state it starts
    // with (off at 07:00:00). A wake-up the PBX holds otherwise was changed there, and the PBX's stands.
    static std::optional<WakeUpBytes> ToRestore(const WakeUpBytes& stored, const WakeUpBytes& onPbx);
    // The stored wake-up when it is a single one that rang (stored off, its time kept) and the PBX still
    // shows it single at that time, as a PBX leaves it after ringing: it stays spent, whatever the PBX
    // reports, and the PBX is to be given it (off), so that neither a restart of the engine nor of the PBX
    // sets it again.
    static std::optional<WakeUpBytes> Spent(const WakeUpBytes& stored, const WakeUpBytes& onPbx);

    // A single wake-up that rang (at `hour`:`minute`) is spent: stored off (its time kept), so that a PBX that
    // restarts is not given it back to ring a second morning. A daily one stays, and so does a single one of
    // another time: the desk set it after this one rang, and the PBX holds it. Read and written in one guarded
    // transaction (the start-up reads store the PBX's wake-ups on another connection). 0 or the database's code.
    static int EndRungSingle(CSqlDatabase& database, int pbx, int extension, int hour, int minute);

    // The wake-up record as WakeUpBytes, the extension's index in its first byte.
    static WakeUpBytes ToBytes(const QByteArray& record, int extension);
    // Tries of a guarded read and write that another connection's write came between.
    static constexpr int kGuardedAttempts = 5;

private:
    std::vector<std::optional<WakeUpBytes>> m_stored;
};
