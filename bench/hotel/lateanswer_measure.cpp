// Two desks change wake-ups and outside calls at once, ten times each, with the PBX later than the engine
// waits (Pultex in simulation with Simulvex, on each database): what each desk said of each change, and what
// the PBX and the catalog hold at the end. A measurement of minutes that prints its figures and checks that
// the PBX and the catalog agree; run by hand, not by ctest:
//   build-release/bench/hotel/hotel_lateanswer_measure [--gtest_filter=*Sqlite]
// (scripts/bench's PostgreSQL settings: SUITE_TEST_PGHOST, SUITE_TEST_PGPORT, SUITE_TEST_PGUSER).
#include "engineerrorcode.h"
#include "extensionswitches.h"
#include "hoteldatabase.h"
#include "pbxobjecttype.h"
#include "simulatedpbxtest.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <thread>
#include <vector>

namespace lodgix {
namespace {

// Runs two threads, each with its own catalog connection, that change wake-ups and outside calls
// on the simulated PBX while it is made to answer late: first 5.5 seconds, then 7. For each desk
// it counts how each change was reported. After the desks join, the delay is turned off, the PBX
// is read back and compared with the catalog room by room, and the figures are printed. SetUp
// starts the engine before it opens the fixture's own catalog connection, which the final checks
// use. The two tests run the same measurement on separate rooms or on one shared room, on SQLite
// and on PostgreSQL.
constexpr qsizetype kWakeUpCompared = 4;  // extension, mode, hour, minute

class TwoDesksWithALatePbx : public SimulatedPbxTest {
protected:
    void SetUp() override
    {
        StartEngine();
        if (!IsSkipped() && !HasFatalFailure())
            m_database = ConnectCatalog();
    }
    // Drops the fixture's catalog connection before SimulatedPbxTest's own tear-down runs.
    void TearDown() override
    {
        m_database.reset();
        SimulatedPbxTest::TearDown();
    }

    void Measure(bool oneRoom);

    // Opened only when SetUp neither skipped nor failed fatally; used only after the desks have
    // joined, since each desk opens a connection of its own.
    std::unique_ptr<CHotelDatabase> m_database;
};

void TwoDesksWithALatePbx::Measure(bool oneRoom)
{
    constexpr int kDesks = 2;
    constexpr int kChanges = 10;
    for (const int delayMs : {5500, 7000}) {
        Fault(QStringLiteral("delay %1").arg(delayMs));
        // Tallies for one desk: done counts changes reported as kNoError, unknown and owed count
        // the two named refusals, and other counts every remaining error. A change dropped because
        // its room's wake-up could not be read counts nowhere.
        struct Outcome {
            int done = 0, unknown = 0, owed = 0, other = 0;
            QByteArray saidWakeUp;  // the last wake-up the desk said was set
            int saidCalls = -1;     // the outside calls the desk last said were switched
        };
        // One element per desk, written only by that desk's thread and read only after join, so no
        // lock is needed.
        Outcome outcomes[kDesks];
        std::vector<std::thread> desks;
        for (int desk = 0; desk < kDesks; ++desk) {
            desks.emplace_back([&, desk] {
                CHotelDatabase database(m_suite.CatalogParameters(m_settings));
                // A desk that cannot connect returns at once, which leaves its tallies at zero,
                // saidWakeUp empty and saidCalls at -1.
                if (database.Connect(QString()) != kNoError)
                    return;
                ExtensionTables tables;
                LoadRoomTables(database, RoomsOnExtensions(kDesks), tables);
                // With oneRoom both desks contend for room 0, extension 1; otherwise desk d works
                // on room d, extension d + 1.
                const int room = oneRoom ? 0 : desk;
                for (int change = 0; change < kChanges; ++change) {
                    Outcome& outcome = outcomes[desk];
                    int result = kNoError;
                    QByteArray wakeUp(5, '\0');
                    // Odd changes switch outside calls and even ones set wake-ups, so each desk
                    // makes five of each.
                    const bool calls = change % 2 == 1;
                    // The two desks switch opposite ways at each step: at change 1, desk 0 gets (0
                    // + 0) % 2 == 0, on, and desk 1 gets (0 + 1) % 2 == 1, off; at change 3 they
                    // swap.
                    const bool on = (change / 2 + desk) % 2 == 0;
                    if (calls) {
                        result = SwitchOutsideCalls(Engine(), database, tables, room, on);
                    } else {
                        // Example with delay 7000, desk 1, change 2 on separate rooms: the bytes
                        // are 2, 2, 7, 9 (room 1 + 1, 1 + (2 / 2) % 2, 6 + 1, 7 + 2). The fifth
                        // byte stays zero and is never compared.
                        wakeUp[0] = static_cast<char>(room + 1);
                        wakeUp[1] = static_cast<char>(1 + change / 2 % 2);
                        wakeUp[2] = static_cast<char>(6 + desk);
                        wakeUp[3] = static_cast<char>(delayMs / 1000 + change);
                        StoredWakeUp asRead;
                        // The room's current wake-up is read first and handed to SendWakeUp; if
                        // that read fails, the change is skipped without being counted.
                        if (ReadRoomWakeUp(database, tables, room, asRead) != kNoError)
                            continue;
                        result = SendWakeUp(Engine(), database, tables, room, asRead, wakeUp);
                    }
                    // Only a reported success updates what the desk last said, so the said values
                    // come from the desk's last successful change of each kind.
                    if (result == kNoError) {
                        ++outcome.done;
                        if (calls)
                            outcome.saidCalls = on ? 1 : 0;
                        else
                            outcome.saidWakeUp = wakeUp.left(kWakeUpCompared);
                    } else if (result == kExtensionUnknownOnPbx) {
                        ++outcome.unknown;
                    } else if (result == kExtensionOwedToPbx) {
                        ++outcome.owed;
                    } else {
                        ++outcome.other;
                    }
                }
            });
        }
        for (std::thread& desk : desks)
            desk.join();
        Fault(QStringLiteral("off"));
        // Only room 0 is checked when both desks shared it.
        for (int room = 0; room < (oneRoom ? 1 : kDesks); ++room) {
            const auto extension = static_cast<std::uint8_t>(room + 1);
            // Zero-initialised, so if all 20 reads fail, the PBX side is compared as zeros.
            WakeUpBytes onPbx{};
            ProgrammingRecord programming{};
            // The PBX's answers still queued come first: read until this room's comes.
            for (int attempt = 0; attempt < 20; ++attempt)
                if (Engine().ReadWakeUp(kPbx, extension, onPbx, kPbxRequestSeconds) == kNoError)
                    break;
            // Drains the queue the same way for the extension's programming record, from which the
            // outside-calls byte is taken.
            for (int attempt = 0; attempt < 20; ++attempt)
                if (Engine().ReadProgrammation(kPbx, kObjectExtension, extension, programming, kPbxRequestSeconds) ==
                    kNoError)
                    break;
            QByteArray stored;
            m_database->ReadWakeUp(kPbx, extension, stored);
            QByteArray storedProgramming;
            m_database->ReadDerivedProgrammation(kPbx, extension, storedProgramming);
            // Takes the first four bytes of the PBX wake-up. A catalog record shorter than four
            // bytes gives a shorter array for the comparison below, and the check fails.
            const QByteArray pbx(reinterpret_cast<const char*>(onPbx.data()), kWakeUpCompared);
            const int pbxCalls = programming[kOutsideCallsByte];
            // -1 marks a catalog programming record too short to hold the outside-calls byte.
            const int storedCalls = storedProgramming.size() > kOutsideCallsByte ? storedProgramming.at(kOutsideCallsByte) : -1;
            std::cout << "[ figures  ] PBX " << delayMs << " ms late, room " << room << ": wake-up PBX "
                      << pbx.toHex().toStdString() << " catalog " << stored.left(kWakeUpCompared).toHex().toStdString()
                      << "; outside calls PBX " << pbxCalls << " catalog " << storedCalls << std::endl;
            EXPECT_EQ(pbx, stored.left(kWakeUpCompared)) << "room " << room;
            EXPECT_EQ(pbxCalls, storedCalls) << "room " << room;
        }
        // In this printout, saidWakeUp is empty and saidCalls is -1 when no change of that kind
        // was reported done for the desk.
        for (int desk = 0; desk < kDesks; ++desk) {
            const Outcome& outcome = outcomes[desk];
            std::cout << "[ figures  ] PBX " << delayMs << " ms late, desk " << desk << ": " << outcome.done
                      << " set, " << outcome.unknown << " unknown, " << outcome.owed << " owed to the PBX, "
                      << outcome.other << " other of " << kChanges << "; last said wake-up " << outcome.saidWakeUp.toHex().toStdString() << ", outside calls "
                      << outcome.saidCalls << std::endl;
        }
    }
}

TEST_P(TwoDesksWithALatePbx, OnRoomsOfTheirOwn)
{
    // Does nothing when SetUp skipped or failed fatally.
    if (!IsSkipped() && !HasFatalFailure())
        Measure(false);
}

TEST_P(TwoDesksWithALatePbx, OnOneRoom)
{
    if (!IsSkipped() && !HasFatalFailure())
        Measure(true);
}

// Names the instances Sqlite and Postgres, which is what a filter such as *Sqlite matches.
INSTANTIATE_TEST_SUITE_P(Backends, TwoDesksWithALatePbx, ::testing::Values(DbBackend::kSqlite, DbBackend::kPostgres),
                         [](const ::testing::TestParamInfo<DbBackend>& info) {
                             return info.param == DbBackend::kSqlite ? std::string("Sqlite") : std::string("Postgres");
                         });

}  // namespace
}  // namespace lodgix
