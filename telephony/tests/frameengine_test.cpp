// The operator console's frame in this process, against the engine Pultex in simulation and its PBX
// Simulvex: the voice-mail switch writes the own extension's programming to the PBX, stores it and relays
// it to the workstations, whose event brings it back into the table; a tool button's call and hang-up
// reach the PBX. The frame's pauses run at once.
#include "computername.h"
#include "buildtreepaths.h"
#include "consolestartupload.h"
#include "engineclient.h"
#include "engineeventdispatcher.h"
#include "installationsettings.h"
#include "mainframe.h"
#include "operatorsettingsrecords.h"
#include "pbxframebuilders.h"
#include "pbxstateloader.h"
#include "picturechoosers.h"
#include "registrykey.h"
#include "sqldatabase.h"
#include "statustexts.h"
#include "suiteprogramprocess.h"
#include "suitetree.h"
#include "udpeventlistener.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <array>
#include <span>

namespace {

// Name under which the engine program is placed in the tree, started and later looked up. SetUp
// and m_engine both use it, so it must match what the tree installs.
const QString kPultex = QStringLiteral("Pultex");
// The console's own extension. It is written into the installation and passed to LoadConsoleState.
// Every table index and expected PBX frame below is built for it.
constexpr int kOwnExtension = 1;
// Upper bound for each WaitFor poll and for waiting on the engine. A condition that is still false
// when it runs out fails the assertion instead of hanging the test.
constexpr int kWaitMs = 20000;

// Each test gets a fresh suite tree, a running engine with a configured PBX simulator, a connected
// database, and a main frame whose services are all test doubles or fixture members.
class FrameEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tree.IsValid());
        ASSERT_TRUE(m_tree.PlaceProgram(kPultex, BuildTreePath(QStringLiteral(PULTEX_PROGRAM))));
        // The simulator is configured before the engine starts: 4 extensions, 2 lines, 1
        // entryphone and 1 relay. The extension loop in the fresh-PBX test runs over the count the
        // console loads from this.
        ASSERT_TRUE(m_tree.InstallSimulvex(BuildTreePath(QStringLiteral(SIMULVEX_PROGRAM)),
                                           {QStringLiteral("set extensions 4"), QStringLiteral("set lines 2"),
                                            QStringLiteral("set entryphones 1"), QStringLiteral("set relays 1")}));
        ASSERT_TRUE(m_tree.WriteInstallation(InstallationSettings::kModeSimulation, 0, kOwnExtension));
        ASSERT_TRUE(m_tree.WriteNetworkPorts());
        const QString registry = m_tree.SharedFolder() + QStringLiteral("Registry.ini");
        ASSERT_TRUE(m_tree.WriteTestStartupWaits());
        // The country code goes into the shared folder's Registry.ini under the Telephony key,
        // next to the installation file the frame reads.
        ASSERT_TRUE(RegistryKey(QStringLiteral("Telephony"), registry)
                        .WriteString(QStringLiteral("CountryCode"), QStringLiteral("39")));
        ASSERT_TRUE(m_tree.CreateCatalog({QStringLiteral("CENTRALE")}));
        ASSERT_TRUE(m_engine.Start(m_tree.ProgramPath(kPultex)));
        // The engine's output is read until either line appears. Only "started: " lets set-up go
        // on, so an engine that shows a window instead fails here.
        ASSERT_TRUE(m_engine.WaitForAnyLine({QStringLiteral("started: "), QStringLiteral("window shown: ")})
                        .startsWith(QStringLiteral("started: ")));
        m_tree.Enter();

        // The database opens with the tree's catalog parameters and connects under the computer
        // name. Each of the three calls returns 0 on success. The console state is loaded only
        // after the tables are prepared, for the own extension at the current time.
        m_database = std::make_unique<CSqlDatabase>(m_tree.CatalogParameters());
        ASSERT_EQ(m_database->Connect(ComputerName()), 0);
        ASSERT_EQ(m_database->PrepareOperatorConsoleTables(), 0);
        ASSERT_EQ(LoadConsoleState(*m_database, m_state, m_settings.main, m_settings.second, 0, kOwnExtension,
                                   OleDate::Now()),
                  0);
        m_installation.Load();
        m_settings.third.SetInUse(true);
        m_images.BuildImageLists(1);

        CMainFrame::Services services;
        services.state = &m_state;
        services.settings = &m_settings;
        services.installation = &m_installation;
        services.images = &m_images;
        services.database = m_database.get();
        services.engine = [this] { return &m_client; };
        // Every dialog the frame runs returns 0 at once without showing, so no test can block on a
        // modal box.
        services.runDialog = [](QDialog&) { return 0; };
        // Error codes are collected instead of shown, so a test can check exactly which errors the
        // frame raised.
        services.showError = [this](std::uint8_t code) { m_errors.push_back(code); };
        // The delay is ignored. Each deferred action runs inside the call that scheduled it, so a
        // test never waits on the frame's timers.
        services.after = [](std::chrono::milliseconds, std::function<void()> action) { action(); };
        // The listener's message carries a slot index. The copy of that slot goes to the
        // dispatcher. The lambda reads m_dispatcher and m_listener only when called, which is why
        // both can be created after the frame.
        services.engineEvent = [this](std::uint64_t slot, std::int64_t) {
            m_dispatcher->Dispatch(m_listener->CopySlot(static_cast<int>(slot)));
        };
        m_frame = std::make_unique<CMainFrame>(std::move(services));
        // The dispatcher needs the frame, and the frame needs the dispatcher, so the frame is
        // built first and gets the dispatcher afterwards. The listener comes last because it posts
        // to the frame's target.
        m_dispatcher = std::make_unique<EngineEventDispatcher>(m_state, *m_database, m_settings.main, *m_frame);
        m_dispatcher->SetEngineClient(&m_client);
        m_frame->SetDispatcher(m_dispatcher.get());
        m_listener = std::make_unique<CUdpEventListener>(&m_frame->Target(), CMainFrame::kEngineEventMessage, false);
        // The listener binds to the event port the tree wrote, which is where the engine sends its
        // events.
        ASSERT_TRUE(m_listener->Start(m_tree.Ports().eventPort));
    }

    void TearDown() override
    {
        // The listener goes first so that no more events are posted. The frame drops its
        // dispatcher pointer, and the dispatcher, which holds a reference to the frame, is
        // destroyed before the frame.
        m_listener.reset();
        if (m_frame)
            m_frame->SetDispatcher(nullptr);
        m_dispatcher.reset();
        m_frame.reset();
    }

    // Sends a command to the simulator through the engine process and returns its reply text. The
    // tests treat a reply starting with "OK" as success.
    QString Simulvex(const QString& command) { return m_engine.SimulvexCommand(command); }

    SuiteTree m_tree{QStringLiteral("Fonivra")};
    SuiteProgramProcess m_engine{kPultex};
    std::unique_ptr<CSqlDatabase> m_database;
    OperatorConsoleState m_state;
    OperatorSettingsRecords m_settings;
    // This initializer and the next two use m_tree, m_state and m_settings, so those members must
    // stay declared above them.
    InstallationSettings m_installation{m_tree.SharedFolder() + QStringLiteral("Installation.ini")};
    // The label callback returns an empty string for every label kind and index.
    OperatorImageLists m_images{m_state, m_settings.main, [](PbxLabelKind, int, int) { return QString(); }, {}};
    // The client talks to the engine over loopback on the request port the tree wrote.
    CEngineClient m_client{"127.0.0.1", m_tree.Ports().requestPort};
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<EngineEventDispatcher> m_dispatcher;
    std::unique_ptr<CUdpEventListener> m_listener;
    std::vector<std::uint8_t> m_errors;
};

TEST_F(FrameEngineTest, TheVoiceMailSwitchReachesThePbxTheDatabaseAndEveryWorkstation)
{
    // Byte 46 of the own extension's programming record is sampled before the switch. The wait
    // below watches it change.
    const std::uint8_t before = m_state.tables.extensionProgramming[kOwnExtension][46];
    // Clearing the simulator's frame log means the later search sees only frames caused by this
    // test.
    ASSERT_EQ(Simulvex(QStringLiteral("frames clear")).left(2), QStringLiteral("OK"));
    m_frame->Target().Post(WM_COMMAND, CMainFrame::kVoiceMailSwitch, 0);
    // The frame never changes the table itself: the relayed programming (event 35) does.
    ASSERT_TRUE(WaitFor([&] { return m_state.tables.extensionProgramming[kOwnExtension][46] != before; }, kWaitMs));
    EXPECT_TRUE(m_errors.empty());
    // Only bit 0x80 flips. For example, a starting byte of 0x05 must come back as 0x85, and 0x85
    // as 0x05.
    EXPECT_EQ(m_state.tables.extensionProgramming[kOwnExtension][46], before ^ 0x80);
    // The PBX got the programming frame: 0x16 0x16, code 0x23, 50 bytes of an extension record.
    EXPECT_TRUE(Simulvex(QStringLiteral("frames")).contains(QStringLiteral("16162332"), Qt::CaseInsensitive));
    QByteArray stored;
    // The stored copy is read for the first PBX in the list. The size check guards the at(46) read
    // below.
    ASSERT_EQ(m_database->ReadDerivedProgrammation(PbxListPosition(*m_database, 0), kOwnExtension, stored), 0);
    ASSERT_GT(stored.size(), 46);
    EXPECT_EQ(static_cast<std::uint8_t>(stored.at(46)), before ^ 0x80);
}

// A PBX as newly installed: no extension follows another, outside calls are allowed, no service is on.
TEST_F(FrameEngineTest, AFreshSimulvexExtensionShowsNoService)
{
    EXPECT_EQ(FormatOwnServicesText(m_state, *m_database), QStringLiteral("NESSUN SERVIZIO ABILITATO"));
    for (int extension = 0; extension < m_state.FirstCounts().extensions; ++extension) {
        SCOPED_TRACE(extension);
        EXPECT_EQ(FormatExtensionServicesText(m_state, *m_database, extension), QString());
        // Both glyph modes are checked, so a voice-mail glyph cannot appear even when that mode is
        // asked for.
        for (const bool voiceMailGlyph : {false, true}) {
            const ExtensionGlyphs glyphs = ExtensionServiceGlyphs(m_state, voiceMailGlyph, extension);
            EXPECT_EQ(glyphs.a, 0);
            EXPECT_EQ(glyphs.b, 0);
            EXPECT_EQ(glyphs.c, 0);
            EXPECT_EQ(glyphs.d, 0);
        }
    }
}

TEST_F(FrameEngineTest, AToolButtonHangsUpAtThePbxBetweenItsNumbers)
{
    m_settings.toolbar.SetLabel(0, QStringLiteral("Chiudi"));
    // Only number slot 1 of button 0 is filled. The expected frame is an on-hook request, not
    // dialled digits.
    m_settings.toolbar.SetNumber(0, 1, QStringLiteral("22"));
    // The own extension is marked ready so the tool-button command is handled.
    m_state.tables.extensionStatus[kOwnExtension].bytes[2] = 2;  // ready
    ASSERT_EQ(Simulvex(QStringLiteral("frames clear")).left(2), QStringLiteral("OK"));
    m_frame->Target().Post(WM_COMMAND, CMainFrame::kFirstToolButton, 0);
    // The on-hook request for extension 1: 0x16 0x16, code 0, one byte.
    EXPECT_TRUE(WaitFor([&] { return Simulvex(QStringLiteral("frames")).contains(QStringLiteral("1616000101")); },
                        kWaitMs))
        << Simulvex(QStringLiteral("frames")).toStdString();
    EXPECT_TRUE(m_errors.empty());
}

// A number stored with letters or signs ("abc#12x") is not dialled as the characters left ("#12"): the
// wrong-number error, and nothing reaches the PBX.
TEST_F(FrameEngineTest, AToolButtonNumberThePbxCannotDialIsRefused)
{
    m_settings.toolbar.SetLabel(0, QStringLiteral("Errato"));
    m_settings.toolbar.SetNumber(0, 0, QStringLiteral("abc#12x"));
    m_state.tables.extensionStatus[kOwnExtension].bytes[2] = 2;  // ready
    ASSERT_EQ(Simulvex(QStringLiteral("frames clear")).left(2), QStringLiteral("OK"));
    m_frame->Target().Post(WM_COMMAND, CMainFrame::kFirstToolButton, 0);
    ASSERT_TRUE(WaitFor([&] { return !m_errors.empty(); }, kWaitMs));
    // Exactly one error is expected, and it must be the no-number code.
    EXPECT_EQ(m_errors, std::vector<std::uint8_t>{kNoNumberToDial});
    std::array<std::uint8_t, 64> frame{};
    // The off-hook frame is built the same way the frame builds it, and its hex form is searched
    // for case-insensitively in the log.
    const QByteArray offHook(reinterpret_cast<const char*>(frame.data()),
                             qsizetype(BuildOffHookFrame(frame.data(), kOwnExtension)));
    const QString frames = Simulvex(QStringLiteral("frames"));
    EXPECT_FALSE(frames.contains(QString::fromLatin1(offHook.toHex()), Qt::CaseInsensitive)) << frames.toStdString();
}

TEST_F(FrameEngineTest, AToolButtonDialsItsFirstNumberFromTheOwnExtension)
{
    m_settings.toolbar.SetLabel(0, QStringLiteral("Ufficio"));
    m_settings.toolbar.SetNumber(0, 0, QStringLiteral("0612"));
    m_state.tables.extensionStatus[kOwnExtension].bytes[2] = 2;  // ready
    ASSERT_EQ(Simulvex(QStringLiteral("frames clear")).left(2), QStringLiteral("OK"));
    m_frame->Target().Post(WM_COMMAND, CMainFrame::kFirstToolButton, 0);

    // Off-hook first, then the number one digit at a time.
    std::array<std::uint8_t, 64> frame{};
    // The shared buffer is copied into a hex string at once, before the next Build call overwrites
    // it.
    const auto hex = [&](std::size_t size) {
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(frame.data()), qsizetype(size)).toHex());
    };
    // The expected list is, in order, off-hook then one digits frame per character. For "0612"
    // that is five frames: off-hook, then 0, 6, 1 and 2.
    QStringList expected{hex(BuildOffHookFrame(frame.data(), kOwnExtension))};
    for (char digit : std::string("0612"))
        expected << hex(BuildDigitsFrame(frame.data(), kOwnExtension, std::string(1, digit)));
    EXPECT_TRUE(WaitFor(
        [&] {
            const QString frames = Simulvex(QStringLiteral("frames"));
            // Each part is searched from where the previous one was found, so the frames must
            // appear in the listed order. A missing or earlier-placed frame returns false and the
            // poll goes on.
            qsizetype at = 0;
            for (const QString& part : expected) {
                at = frames.indexOf(part, at, Qt::CaseInsensitive);
                if (at < 0)
                    return false;
            }
            return true;
        },
        kWaitMs))
        << Simulvex(QStringLiteral("frames")).toStdString();
    EXPECT_TRUE(m_errors.empty());
    // The call the test placed is hung up in the simulator.
    Simulvex(QStringLiteral("hangup %1").arg(kOwnExtension));
}

}  // namespace
