#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

// One workstation of a race: its own connection, made on its own thread.
class RaceSide {
public:
    virtual ~RaceSide() = default;
    // Reads the record as a window does; false when it cannot.
    virtual bool Read() = 0;
    // Writes the copy read, changed by this side, through the guarded write: its result code.
    virtual int Write() = 0;
};

// What each side's writes gave: reported stored, refused as changed elsewhere, or anything else.
struct RaceTally {
    std::array<int, 2> stored{};
    std::array<int, 2> refused{};
    int failed = 0;
};

// Two threads, each with the side `open` makes for it there, race the same guarded write for `rounds`
// rounds: in every round both read the record, meet, then both write, and meet again. A result in
// `refusals` counts as refused. A side that cannot be opened or read counts as failed and leaves the race.
RaceTally RaceGuardedWrites(int rounds, const std::function<std::unique_ptr<RaceSide>(int side)>& open,
                            const std::vector<int>& refusals);
