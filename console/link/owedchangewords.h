#pragma once

#include "pbxstartupreads.h"

#include <QString>

// What the engine says of a change owed to a PBX once the giver tried it: how it ended, and why it was owed
// (the engine knows only the causes it owed itself; any other was stored by a workstation while its change
// did not reach the PBX).
enum class OwedChangeEnd {
    kGiven,        // the PBX took it
    kHeldAlready,  // the PBX held it already (a store of it the catalog did not take in time): only stored now
    kNotAnswered,  // the PBX did not answer: given when it answers
    kRefused,      // the PBX answered without taking it: tried again after a pause
};
enum class OwedChangeCause {
    kStoredByWorkstation,
    kLostInRestart,  // the start-up reads owe the wake-up the catalog holds and a restarted PBX forgot
    kRungSingle,     // the start-up reads owe off the single wake-up that rang, which the PBX still holds
};

struct OwedChangeNote {
    int pbx = 0;
    QString pbxName;
    int extension = 0;
    OwedChangeKind kind = OwedChangeKind::kWakeUp;
    OwedChangeEnd end = OwedChangeEnd::kGiven;
    OwedChangeCause cause = OwedChangeCause::kStoredByWorkstation;
    int retrySeconds = 0;  // kRefused: the pause before the next try
};

// The line the engine says (its standard output and the board's information list), in the user's language.
QString OwedChangeWords(const OwedChangeNote& note);
// A single wake-up owed whose time passed before it could be given: one a workstation stored, or one a
// restarted PBX forgot (`lostInRestart`).
QString MissedWakeUpWords(int pbx, const QString& pbxName, int extension, int hour, int minute,
                          bool lostInRestart = false);
