// The hotel program against the engine Pultex running in simulation with Simulvex: its programming and
// wake-up requests as they travel, and a start-up that links to the engine.
#include "defaultprefixgroups.h"
#include "defaultrules.h"
#include "defaulttariffs.h"
#include "lodgixstartup.h"
#include "lodgixstate.h"
#include "pultexsimulationtest.h"
#include "ratingconfigurationfile.h"
#include "scriptedstartupwindows.h"

#include <QTemporaryDir>

namespace lodgix {
namespace {

using pultexsimulation::kPbx;
using pultexsimulation::kSeconds;

// Adds nothing to the simulation fixture. The tests use its Client() link to the engine, its
// Simulvex() command channel and s_tree for the shared folder and ports.
class HotelEngineTest : public pultexsimulation::PultexSimulationTest {};

// Renders the bytes as hex pairs through QByteArray::toHex, for example {0x0c, 0xff} becomes
// "0cff". The frame check below compares case-insensitively, so letter case does not matter.
QString Hex(std::span<const std::uint8_t> bytes)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())).toHex());
}

TEST_F(HotelEngineTest, LineProgrammingAndWakeUpAreWritten)
{
    ProgrammingRecord line{};
    ASSERT_EQ(Client().ReadProgrammation(kPbx, kObjectLine, 1, line, kSeconds), kNoError);
    // Flipping the lowest bit of byte 5 makes the record differ from what the PBX held, so the
    // read-back below proves that the write took effect rather than returning the old record.
    line[5] ^= 1;
    // Only the line object's record size goes on the wire, not the whole ProgrammingRecord buffer.
    // The frame check matches exactly these bytes.
    const std::span<const std::uint8_t> block(line.data(), ProgrammingRecordSize(kObjectLine));
    // The simulator's frame log is emptied first, so the check below sees only the frames this
    // write produced.
    ASSERT_EQ(Simulvex(QStringLiteral("frames clear")).left(2), QStringLiteral("OK"));
    ASSERT_EQ(Client().WriteProgrammation(kPbx, block, kSeconds), kNoError);
    // A 16-byte frame: the header, length 12 and the line's block.
    EXPECT_TRUE(Simulvex(QStringLiteral("frames")).contains(QStringLiteral("1616230c") + Hex(block), Qt::CaseInsensitive));
    ProgrammingRecord read{};
    ASSERT_EQ(Client().ReadProgrammation(kPbx, kObjectLine, 1, read, kSeconds), kNoError);
    // The read-back must equal the edited record, which shows that the flipped bit survived the
    // round trip through the PBX.
    EXPECT_EQ(read, line);

    ASSERT_EQ(Client().SetWakeUp(kPbx, {2, 1, 7, 30, 0}, kSeconds), kNoError);
    WakeUpBytes wakeUp{};
    ASSERT_EQ(Client().ReadWakeUp(kPbx, 2, wakeUp, kSeconds), kNoError);
    EXPECT_EQ(wakeUp, (WakeUpBytes{2, 1, 7, 30, 0}));

    // A 50-byte block filled with 5s is not a record the write accepts. The test pins the result
    // to kClientSocketFailure.
    std::vector<std::uint8_t> unknownKind(50, 5);
    EXPECT_EQ(Client().WriteProgrammation(kPbx, unknownKind, kSeconds), kClientSocketFailure);
}

TEST_F(HotelEngineTest, StartupLinksToTheRunningEngine)
{
    // The temporary folder holds the rating and settings files and is removed when the test ends.
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    StartupPlaces places;
    // The installation store is taken from the simulation's shared folder, the same tree whose
    // ports the engine listens on.
    places.installationStore = s_tree->SharedFolder() + QStringLiteral("Installation.ini");
    places.ratingFile = files.filePath(QStringLiteral("PrcCnf.psx"));
    places.settingsFile = files.filePath(QStringLiteral("LodgixSettings.cfg"));
    // The computer name comes from a lambda that always answers localhost, so the start-up does
    // not depend on the machine running the test.
    places.computerName = [] { return QStringLiteral("localhost"); };
    // The start-up links to the engine on this request port of the running simulation.
    places.enginePort = s_tree->Ports().requestPort;
    auto rating = std::make_unique<RatingConfiguration>();
    BuildDefaultPrefixGroups(QStringLiteral("06"), QStringLiteral("Roma"), rating->prefixGroups);
    BuildDefaultTariffs(rating->tariffs, rating->variations);
    BuildDefaultRules(rating->rules, rating->prefixGroups);
    // The rating file must exist before Run, since the start-up is given its path in
    // places.ratingFile.
    ASSERT_EQ(SaveRatingConfiguration(places.ratingFile, kRatingFileTag, *rating), RatingFileResult::Ok);

    ScriptedWindows windows;
    windows.answers = {true, true};  // create the administrator, then the hotel
    windows.administratorPassword = QStringLiteral("Tamp5830");
    windows.firstOperator = StartupWindows::OperatorEntry{QStringLiteral("admin"), QStringLiteral("Segreta1"), true};
    windows.wizardCreates = true;
    auto state = std::make_unique<LodgixState>();
    // On failure, the text the scripted windows recorded is printed with the assertion.
    ASSERT_EQ(LodgixStartup(*state, windows, places).Run(), kNoError) << windows.failureText.toStdString();
    // A non-null engine means the start-up registered a link. The next request goes through it.
    ASSERT_NE(state->engine, nullptr);
    // The link the start-up registered carries the front desk's requests.
    EXPECT_EQ(state->engine->SetWakeUp(kPbx, {3, 1, 6, 15, 0}, kSeconds), kNoError);
    EXPECT_EQ(state->extensions.PbxCount(), 1);
    // Shutdown runs before the state is destroyed at the end of the scope.
    state->Shutdown();
}

}  // namespace
}  // namespace lodgix
