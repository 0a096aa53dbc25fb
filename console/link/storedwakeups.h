#pragma once

#include "engineclient.h"

#include <QByteArray>
#include <QHash>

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
    // Stores the extension's wake-up as read into its status row again (the row was just replaced): 0 or the
    // store's code; 0 when none was read.
    int PutBack(CSqlDatabase& database, int pbx, int extension) const;
    // The stored wake-up the PBX must be given back: one that is on while the PBX holds the state it starts
    // with (off at 07:00:00). A wake-up the PBX holds otherwise was changed there, and the PBX's stands.
    std::optional<WakeUpBytes> ToRestore(int extension, const WakeUpBytes& onPbx) const;
    // The stored wake-up when it is a single one that rang (stored off, its time kept) and the PBX still
    // shows it single at that time, as a PBX leaves it after ringing: it stays spent, whatever the PBX
    // reports, and the PBX is to be given it (off), so that neither a restart of the engine nor of the PBX
    // sets it again.
    std::optional<WakeUpBytes> Spent(int extension, const WakeUpBytes& onPbx) const;

    // A single wake-up that rang (at `hour`:`minute`) is spent: stored off (its time kept), so that a PBX that
    // restarts is not given it back to ring a second morning. A daily one stays, and so does a single one of
    // another time: the desk set it after this one rang, and the PBX holds it. 0 or the database's code.
    static int EndRungSingle(CSqlDatabase& database, int pbx, int extension, int hour, int minute);

private:
    std::vector<std::optional<WakeUpBytes>> m_stored;
};
