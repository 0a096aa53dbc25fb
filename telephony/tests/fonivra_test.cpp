// The operator console Fonivra as a process of its own in a suite tree, offscreen, beside the engine
// Pultex in simulation (with Simulvex as its PBX): its start-up steps, the settings files it creates, the
// hand-over of a second start, the ends without a window or with a failure's code, its end on SIGTERM
// with a flood of events waiting, and its start by the console through the console's engine setting.
#include "blockingsocket.h"
#include "computername.h"
#include "buildtreepaths.h"
#include "enginesettings.h"
#include "enginesettingsfile.h"
#include "installationsettings.h"
#include "mainframe.h"
#include "operatorsettingsfiles.h"
#include "pbxframebuilders.h"
#include "toolbarsettings.h"
#include "messagetarget.h"
#include "registrykey.h"
#include "socketaddress.h"
#include "sqldatabase.h"
#include "suiteipc.h"
#include "suiteprogramprocess.h"
#include "suitetree.h"
#include "waitfor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <iostream>
#include <span>

namespace {

const QString kFonivra = QStringLiteral("Fonivra");
const QString kPultex = QStringLiteral("Pultex");
const QString kStarted = QStringLiteral("started: ");
const QString kFailed = QStringLiteral("start-up failed with code");
constexpr int kWaitMs = 30000;
constexpr int kEndWithinMs = 2000;
constexpr std::uint32_t kCloseCommand = 57602;
constexpr std::uint32_t kAlarmMessage = WM_USER + 106;
constexpr std::int64_t kAlarmReset = 1;
// Well above the second the end takes, for a machine under load.
constexpr int kEndUnderFloodMs = 5000;

// Bytes that wait on a UDP port of this computer, as the kernel counts them; -1 when no socket has the port.
long WaitingOnUdpPort(std::uint16_t port)
{
    QFile table(QStringLiteral("/proc/net/udp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray local = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // sl, local_address, rem_address, st, tx_queue:rx_queue, ...
        if (fields.size() > 4 && fields[1].endsWith(local))
            return fields[4].split(':').value(1).toLong(nullptr, 16);
    }
    return -1;
}

// A tool button whose number holds the window thread for about five seconds of digits and pauses.
bool SaveDialButton(const QString& programPath)
{
    ToolbarSettings toolbar;
    toolbar.SetLabel(0, QStringLiteral("Prova"));
    toolbar.SetNumber(0, 0, QStringLiteral("0612345678"));
    return SaveToolbarFile(QFileInfo(programPath).path() + u'/', toolbar);
}

QString Hex(std::span<const std::uint8_t> bytes)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).toHex().toUpper());
}

class FonivraProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tree.IsValid());
        ASSERT_TRUE(m_tree.PlaceProgram(kFonivra, BuildTreePath(QStringLiteral(FONIVRA_PROGRAM))));
        ASSERT_TRUE(m_tree.PlaceProgram(kPultex, BuildTreePath(QStringLiteral(PULTEX_PROGRAM))));
        ASSERT_TRUE(m_tree.InstallSimulvex(BuildTreePath(QStringLiteral(SIMULVEX_PROGRAM)),
                                           {QStringLiteral("set extensions 4"), QStringLiteral("set lines 2"),
                                            QStringLiteral("set entryphones 1"), QStringLiteral("set relays 1")}));
        ASSERT_TRUE(m_tree.WriteInstallation(InstallationSettings::kModeSimulation, 0, 1));
        ASSERT_TRUE(m_tree.WriteNetworkPorts());
        const QString registry = m_tree.SharedFolder() + QStringLiteral("Registry.ini");
        const RegistryKey startup(QStringLiteral("Startup"), registry);
        ASSERT_TRUE(m_tree.WriteTestStartupWaits());
        ASSERT_TRUE(startup.WriteInt(QStringLiteral("SplashWaitMs"), 0));
        ASSERT_TRUE(RegistryKey(QStringLiteral("Telephony"), registry)
                        .WriteString(QStringLiteral("CountryCode"), QStringLiteral("39")));
        ASSERT_TRUE(m_tree.CreateCatalog({QStringLiteral("CENTRALE")}));
        m_tree.Enter();
    }

    // Starts the engine in simulation and waits until it serves.
    void StartEngine()
    {
        ASSERT_TRUE(m_engine.Start(m_tree.ProgramPath(kPultex)));
        const QString end = m_engine.WaitForAnyLine({kStarted, QStringLiteral("window shown: ")});
        ASSERT_TRUE(end.startsWith(kStarted)) << m_engine.Lines().join(u'\n').toStdString();
    }

    // The tables an engine's first start creates, without starting the engine.
    void CreateSchema()
    {
        CSqlDatabase database(m_tree.CatalogParameters());
        ASSERT_EQ(database.ConnectAndCreateSchema(ComputerName()), 0);
    }

    QString Path() const { return m_tree.ProgramPath(kFonivra); }
    QString Log(const SuiteProgramProcess& process) const { return process.Lines().join(u'\n'); }

    SuiteTree m_tree{kFonivra};
    SuiteProgramProcess m_engine{kPultex};
};

TEST_F(FonivraProgramTest, StartsWithTheEngineCreatesItsSettingsAndHandsASecondStartOver)
{
    StartEngine();
    SuiteProgramProcess console(kFonivra);
    ASSERT_TRUE(console.Start(Path(), {Path()}));
    ASSERT_TRUE(console.WaitForAnyLine({kStarted, kFailed}).startsWith(kStarted)) << Log(console).toStdString();
    EXPECT_TRUE(console.HasLine(QStringLiteral("started: PBX 0 with 4 extensions, 2 lines, 1 entry phones, 1 relays")))
        << Log(console).toStdString();

    // Each missing settings file was written with its defaults, and told with its length.
    const struct {
        const char* name;
        qint64 minimum;
    } files[] = {{"FvCnf.fps", 5136}, {"FvOfPgin.frs", 2888}, {"FvSrv2Pgin.frs", 1156}, {"FvToolNew.frs", 1200},
                 {"FvSrv3Pgin.frs", 6}};
    for (const auto& file : files) {
        const QFileInfo info(m_tree.ProgramFolder() + QLatin1StringView(file.name));
        ASSERT_TRUE(info.exists()) << file.name;
        EXPECT_GE(info.size(), file.minimum) << file.name;
        EXPECT_TRUE(console.HasLine(QStringLiteral("settings file %1 written with its defaults (%2 bytes)")
                                        .arg(QLatin1StringView(file.name))
                                        .arg(info.size())))
            << Log(console).toStdString();
    }
    // The windows' call lists use the program's one client of the recorder.
    EXPECT_TRUE(console.HasLine(QStringLiteral("the call lists reach the recorder of PBX 0"))) << Log(console).toStdString();
    EXPECT_TRUE(console.HasLine(QStringLiteral("listening for the engine's events on port %1")
                                    .arg(m_tree.Ports().eventPort)));
    EXPECT_TRUE(SuiteIpc::Find(SuiteIpc::Key::WindowTitle, kFonivra));

    // A second start shows the first one's window and ends.
    SuiteProgramProcess second(kFonivra);
    ASSERT_TRUE(second.Start(Path(), {Path()}));
    EXPECT_EQ(second.WaitForExit(), 0);
    EXPECT_TRUE(second.HasLine(QStringLiteral("another operator console runs"))) << Log(second).toStdString();
    EXPECT_TRUE(console.IsRunning());

    // The updater's close command ends it; a second start of the settings now reads them.
    ASSERT_TRUE(SuiteIpc::Post(SuiteIpc::Key::WindowClass, kFonivra, WM_COMMAND, kCloseCommand, 0));
    EXPECT_EQ(console.WaitForExit(), 0);
    SuiteProgramProcess again(kFonivra);
    ASSERT_TRUE(again.Start(Path(), {Path()}));
    ASSERT_TRUE(again.WaitForAnyLine({kStarted, kFailed}).startsWith(kStarted)) << Log(again).toStdString();
    EXPECT_TRUE(again.HasLine(QStringLiteral("settings file FvToolNew.frs read")));
    EXPECT_EQ(again.Terminate(), 0);
}

// An event whose datagram never reached the workstation (the engine stored it, its relay queue was full):
// the operator console's periodic refresh brings the object in step with the engine's tables.
TEST_F(FonivraProgramTest, AnEventTheWorkstationMissedIsCaughtUpByItsStateRefresh)
{
    const QString registry = m_tree.SharedFolder() + QStringLiteral("Registry.ini");
    ASSERT_TRUE(RegistryKey(QStringLiteral("Telephony"), registry).WriteInt(QStringLiteral("StateRefreshMs"), 100));
    StartEngine();
    SuiteProgramProcess console(kFonivra);
    ASSERT_TRUE(console.Start(Path(), {Path()}));
    ASSERT_TRUE(console.WaitForAnyLine({kStarted, kFailed}).startsWith(kStarted)) << Log(console).toStdString();
    EXPECT_FALSE(console.HasLine(QStringLiteral("in step with the engine again")));

    // A line's new state as the engine stores event 65, with no datagram after it.
    CSqlDatabase database(m_tree.CatalogParameters());
    ASSERT_EQ(database.Connect(QString()), 0);
    ASSERT_EQ(database.SetObjectState(0, kObjectLine, 1, kStateIncomingCall), 0);
    EXPECT_FALSE(console.WaitForLine(QStringLiteral("in step with the engine again: line 1"), kWaitMs).isEmpty())
        << Log(console).toStdString();

    // A desk switched extension 2's outside calls while the PBX did not answer: the refresh names it until
    // the engine settled it.
    ASSERT_EQ(database.OweToPbx(0, 2, CSqlDatabase::OwedKind::kOutsideCalls, QByteArray(1, '\0')), 0);
    EXPECT_FALSE(console.WaitForLine(QStringLiteral("changes the PBX has not taken yet: outside calls of extension 2"),
                                     kWaitMs)
                     .isEmpty())
        << Log(console).toStdString();
    ASSERT_EQ(database.SettleOwed(0, 2, CSqlDatabase::OwedKind::kOutsideCalls), 0);
    EXPECT_FALSE(console.WaitForLine(QStringLiteral("the PBX has taken every change"), kWaitMs).isEmpty())
        << Log(console).toStdString();
    EXPECT_EQ(console.Terminate(), 0);
}

TEST_F(FonivraProgramTest, TheCloseCommandWaitsForAnAlarmRelayedThroughTheEngine)
{
    StartEngine();
    SuiteProgramProcess console(kFonivra);
    ASSERT_TRUE(console.Start(Path(), {Path()}));
    ASSERT_TRUE(console.WaitForAnyLine({kStarted, kFailed}).startsWith(kStarted)) << Log(console).toStdString();
    // The PBX raises an alarm on extension 2; the engine relays it to the workstations.
    ASSERT_FALSE(m_engine.SimulvexCommand(QStringLiteral("alarm 1 2 1")).isEmpty());
    ASSERT_FALSE(console.WaitForLine(QStringLiteral("an alarm is pending"), kWaitMs).isEmpty()) << Log(console).toStdString();
    ASSERT_TRUE(SuiteIpc::Post(SuiteIpc::Key::WindowClass, kFonivra, WM_COMMAND, kCloseCommand, 0));
    EXPECT_FALSE(console.WaitForLine(QStringLiteral("exit refused"), kWaitMs).isEmpty()) << Log(console).toStdString();
    EXPECT_TRUE(console.IsRunning());
    // A termination signal still ends it, in order.
    EXPECT_EQ(console.Terminate(), 0);
    EXPECT_TRUE(console.HasLine(QStringLiteral("ended")));
}

TEST_F(FonivraProgramTest, AnAlarmResetFromThePopupLetsItEnd)
{
    StartEngine();
    SuiteProgramProcess console(kFonivra);
    ASSERT_TRUE(console.Start(Path(), {Path()}));
    ASSERT_TRUE(console.WaitForAnyLine({kStarted, kFailed}).startsWith(kStarted)) << Log(console).toStdString();
    ASSERT_FALSE(m_engine.SimulvexCommand(QStringLiteral("alarm 1 2 1")).isEmpty());
    ASSERT_FALSE(console.WaitForLine(QStringLiteral("an alarm is pending"), kWaitMs).isEmpty()) << Log(console).toStdString();
    // What the popup's reset button posts to the frame: stored, relayed, cleared by the engine's event.
    ASSERT_TRUE(SuiteIpc::Post(SuiteIpc::Key::WindowClass, kFonivra, kAlarmMessage, 2, kAlarmReset));
    ASSERT_FALSE(console.WaitForLine(QStringLiteral("no alarm is pending any more"), kWaitMs).isEmpty())
        << Log(console).toStdString();
    ASSERT_TRUE(SuiteIpc::Post(SuiteIpc::Key::WindowClass, kFonivra, WM_COMMAND, kCloseCommand, 0));
    EXPECT_EQ(console.WaitForExit(), 0) << Log(console).toStdString();
    EXPECT_FALSE(console.HasLine(QStringLiteral("exit refused")));
}

TEST_F(FonivraProgramTest, ATerminationSignalDuringADialEndsItAtOnceAndHangsUpTheExtension)
{
    // The first tool button dials a number from the own extension (1): about five seconds of digits and
    // pauses, all of it on the window thread.
    ASSERT_TRUE(SaveDialButton(Path()));
    StartEngine();
    SuiteProgramProcess console(kFonivra);
    ASSERT_TRUE(console.Start(Path(), {Path()}));
    ASSERT_TRUE(console.WaitForAnyLine({kStarted, kFailed}).startsWith(kStarted)) << Log(console).toStdString();
    ASSERT_TRUE(m_engine.SimulvexCommand(QStringLiteral("frames clear")).startsWith(QLatin1String("OK")));
    ASSERT_TRUE(SuiteIpc::Post(SuiteIpc::Key::WindowClass, kFonivra, WM_COMMAND, CMainFrame::kFirstToolButton, 0));

    std::array<std::uint8_t, 8> frame{};
    const QString firstDigit = Hex(std::span(frame).first(BuildDigitsFrame(frame.data(), 1, "0")));
    ASSERT_TRUE(WaitFor([&] {
        return m_engine.SimulvexCommand(QStringLiteral("frames")).contains(firstDigit, Qt::CaseInsensitive);
    }, kWaitMs));
    QElapsedTimer ending;
    ending.start();
    ASSERT_TRUE(console.Signal(SIGTERM));
    // Well within what is left of the dial.
    EXPECT_TRUE(WaitFor([&] { return !console.IsRunning(); }, kEndWithinMs));
    std::cout << "ended " << ending.elapsed() << " ms after SIGTERM\n";
    EXPECT_EQ(console.WaitForExit(), 0) << Log(console).toStdString();
    EXPECT_TRUE(console.HasLine(QStringLiteral("ended")));
    const QString onHook = Hex(std::span(frame).first(BuildOnHookFrame(frame.data(), 1)));
    const QString frames = m_engine.SimulvexCommand(QStringLiteral("frames"));
    EXPECT_GT(frames.indexOf(onHook, frames.indexOf(firstDigit, 0, Qt::CaseInsensitive), Qt::CaseInsensitive), 0)
        << frames.toStdString();
    EXPECT_FALSE(frames.contains(Hex(std::span(frame).first(BuildDigitsFrame(frame.data(), 1, "8"))), Qt::CaseInsensitive))
        << "the whole number went out";
}

// A flood of events reaches the program while its window thread is busy (here with a dial): what waits for
// the window stays within the listener's ring, and SIGTERM ends the program at once, leaving what waits
// unread, instead of after every event of the flood.
TEST_F(FonivraProgramTest, ATerminationSignalEndsItAtOnceWithAFloodOfEventsWaiting)
{
    ASSERT_TRUE(SaveDialButton(Path()));
    StartEngine();
    SuiteProgramProcess console(kFonivra);
    ASSERT_TRUE(console.Start(Path(), {Path()}));
    ASSERT_TRUE(console.WaitForAnyLine({kStarted, kFailed}).startsWith(kStarted)) << Log(console).toStdString();
    ASSERT_TRUE(m_engine.SimulvexCommand(QStringLiteral("frames clear")).startsWith(QLatin1String("OK")));
    ASSERT_TRUE(SuiteIpc::Post(SuiteIpc::Key::WindowClass, kFonivra, WM_COMMAND, CMainFrame::kFirstToolButton, 0));
    std::array<std::uint8_t, 8> frame{};
    const QString firstDigit = Hex(std::span(frame).first(BuildDigitsFrame(frame.data(), 1, "0")));
    ASSERT_TRUE(WaitFor([&] {
        return m_engine.SimulvexCommand(QStringLiteral("frames")).contains(firstDigit, Qt::CaseInsensitive);
    }, kWaitMs));

    // The window thread dials. Event 68 for every extension of PBX 0: each one the window handles reads
    // the extensions' records from the catalog again.
    const std::uint16_t port = m_tree.Ports().eventPort;
    const std::vector<std::uint8_t> reread{0, 0x16, 0x16, 68, 2, 1, 255};
    CBlockingSocket sender;
    sender.Create(CBlockingSocket::kDatagram);
    constexpr int kFlood = 20000;
    for (int sent = 0; sent < kFlood; ++sent)
        sender.SendDatagram(reread.data(), reread.size(), MakeSocketAddress("127.0.0.1", port), 1);
    // The listener has taken every datagram that reached the port.
    ASSERT_TRUE(WaitFor([&] { return WaitingOnUdpPort(port) == 0; }, kWaitMs)) << WaitingOnUdpPort(port);

    QElapsedTimer ending;
    ending.start();
    ASSERT_TRUE(console.Signal(SIGTERM));
    EXPECT_TRUE(WaitFor([&] { return !console.IsRunning(); }, kEndUnderFloodMs));
    std::cout << "ended " << ending.elapsed() << " ms after SIGTERM with a flood of " << kFlood << " events sent\n";
    EXPECT_EQ(console.WaitForExit(), 0) << Log(console).toStdString();
    EXPECT_TRUE(console.HasLine(QStringLiteral("ended")));
}

TEST_F(FonivraProgramTest, WithoutItsArgumentItEndsWithoutAWindow)
{
    StartEngine();
    SuiteProgramProcess console(kFonivra);
    ASSERT_TRUE(console.Start(Path()));
    EXPECT_EQ(console.WaitForExit(), 0);
    EXPECT_TRUE(console.HasLine(QStringLiteral("started without the \"Fonivra\" argument"))) << Log(console).toStdString();
    EXPECT_FALSE(console.HasLine(kStarted));
}

TEST_F(FonivraProgramTest, AStoppedPbxLinkEndsTheStartWithItsCode)
{
    // No engine runs: the catalog still holds the link state it was created with.
    CreateSchema();
    SuiteProgramProcess console(kFonivra);
    ASSERT_TRUE(console.Start(Path(), {Path()}));
    const QString failure = console.WaitForAnyLine({kStarted, kFailed});
    ASSERT_TRUE(failure.startsWith(kFailed + QStringLiteral(" 9:"))) << Log(console).toStdString();
    // The box waits; a termination signal closes it and the program ends with the code.
    EXPECT_EQ(console.Terminate(), 9);
}

TEST_F(FonivraProgramTest, AClientWhoseServerNameDoesNotResolveEndsWith138)
{
    ASSERT_TRUE(m_tree.WriteInstallation(InstallationSettings::kModeClient, 0, 1, {},
                                         QStringLiteral("no-such-server.invalid")));
    CreateSchema();
    SuiteProgramProcess console(kFonivra);
    ASSERT_TRUE(console.Start(Path(), {Path()}));
    const QString failure = console.WaitForAnyLine({kStarted, kFailed});
    // The code has no text of its own.
    EXPECT_EQ(failure, QStringLiteral("start-up failed with code 138")) << Log(console).toStdString();
    EXPECT_EQ(console.Terminate(), 138);
}

// A catalog a newer version wrote: the box says why and what to do, as Tarivo's and Lodgix's do, not a
// bare code.
TEST_F(FonivraProgramTest, ACatalogOfANewerVersionEndsTheStartWithTheReason)
{
    CreateSchema();
    {
        CSqlDatabase database(m_tree.CatalogParameters());
        ASSERT_EQ(database.Connect(QString()), 0);
        ASSERT_EQ(database.OpenRecordset(QStringLiteral("INSERT INTO CatalogLayout (Layout) VALUES (?)"),
                                         {CSqlDatabase::kCatalogLayout + 1}),
                  0);
        database.CloseRecordset();
    }
    SuiteProgramProcess console(kFonivra);
    ASSERT_TRUE(console.Start(Path(), {Path()}));
    const QString failure = console.WaitForAnyLine({kStarted, kFailed});
    ASSERT_TRUE(failure.startsWith(kFailed + QStringLiteral(" 47: "))) << Log(console).toStdString();
    // The reason follows the code's text on the lines after it.
    EXPECT_TRUE(Log(console).contains(QString::number(CSqlDatabase::kCatalogLayout + 1))) << Log(console).toStdString();
    EXPECT_EQ(console.Terminate(), 47);
}

TEST_F(FonivraProgramTest, TheConsoleStartsItThroughItsEngineSetting)
{
    EngineSettings settings;
    settings.startOperatorConsole = 1;
    ASSERT_EQ(SaveEngineSettings(settings, m_tree.ProgramFolder(kPultex) + QStringLiteral("PxCnf.ers")), 1);
    StartEngine();
    EXPECT_TRUE(m_engine.HasLine(QStringLiteral("operator console started"))) << Log(m_engine).toStdString();
    ASSERT_TRUE(WaitFor([] { return SuiteIpc::Find(SuiteIpc::Key::WindowTitle, kFonivra); }, kWaitMs));
    ASSERT_TRUE(SuiteIpc::Post(SuiteIpc::Key::WindowClass, kFonivra, WM_COMMAND, kCloseCommand, 0));
    EXPECT_TRUE(WaitFor([] { return !SuiteIpc::Find(SuiteIpc::Key::WindowClass, kFonivra); }, kWaitMs));
}

// The engine starting again (its workstation's engine restarted) while an operator console runs, with the
// setting that starts one: no second start, so the running console is not brought forward over a box that
// another program has open.
TEST_F(FonivraProgramTest, AnEngineStartingAgainLeavesTheRunningOperatorConsoleWhereItIs)
{
    StartEngine();
    SuiteProgramProcess console(kFonivra);
    ASSERT_TRUE(console.Start(Path(), {Path()}));
    ASSERT_TRUE(console.WaitForAnyLine({kStarted, kFailed}).startsWith(kStarted)) << Log(console).toStdString();
    EXPECT_EQ(m_engine.Terminate(), 0);

    EngineSettings settings;
    settings.startOperatorConsole = 1;
    ASSERT_EQ(SaveEngineSettings(settings, m_tree.ProgramFolder(kPultex) + QStringLiteral("PxCnf.ers")), 1);
    SuiteProgramProcess again(kPultex);
    ASSERT_TRUE(again.Start(m_tree.ProgramPath(kPultex)));
    ASSERT_TRUE(again.WaitForAnyLine({kStarted, QStringLiteral("window shown: ")}).startsWith(kStarted))
        << Log(again).toStdString();
    EXPECT_TRUE(again.HasLine(QStringLiteral("the operator console runs already"))) << Log(again).toStdString();
    EXPECT_FALSE(again.HasLine(QStringLiteral("operator console started"))) << Log(again).toStdString();

    EXPECT_TRUE(console.IsRunning());
    EXPECT_EQ(console.Terminate(), 0);
    EXPECT_EQ(again.Terminate(), 0);
}

}  // namespace
