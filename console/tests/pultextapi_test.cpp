// The console program with the TAPI driver: a UDP peer on the driver's ports hears the rings of the
// bound extension and answers them with modem commands, and dials; the PBX played by the Simulvex program.
#include "catalogcount.h"
#include "consolesuite.h"
#include "enginesettingsfile.h"
#include "findwindow.h"
#include "installationsettings.h"
#include "oledate.h"
#include "sqldatabase.h"
#include "suiteipc.h"
#include "tapidriverpeer.h"
#include "waitfor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>

namespace {

constexpr int kWaitSeconds = 20;
constexpr int kWaitMs = kWaitSeconds * 1000;
constexpr int kEndWithinMs = 2000;
const QByteArray kOk = QByteArrayLiteral("\r\nOK\r\n");

// Starts the console with the TAPI driver as the incoming-call handler; empty, or what went wrong.
QString StartWithTapiDriver(ConsoleSuite& suite)
{
    if (!suite.IsValid())
        return QStringLiteral("no suite");
    if (!suite.InstallSimulvex({QStringLiteral("set extensions 3"), QStringLiteral("set lines 2"),
                                QStringLiteral("set entryphones 1"), QStringLiteral("set relays 1")}) ||
        !suite.WriteInstallation(InstallationSettings::kModeSimulation, 0, 0, {}) || !suite.WriteRegistry() ||
        !suite.CreateCatalog({QStringLiteral("CENTRALE")}, {}))
        return QStringLiteral("no suite tree");
    EngineSettings settings(OleDate::Now());
    settings.incomingCallHandler = 1;  // the TAPI driver
    settings.updateIntervalDays = EngineSettings::kCheckNever;
    if (SaveEngineSettings(settings, suite.ProgramFolder() + QStringLiteral("PxCnf.ers")) != 1)
        return QStringLiteral("no settings");
    if (!suite.StartConsole())
        return QStringLiteral("not started");
    const QString end = suite.WaitForStartEnd();
    return end.startsWith(QLatin1String("started: ")) ? QString() : suite.Lines().join(u'\n');
}

// Whether the PBX has received the frame (hexadecimal, without blanks).
bool PbxReceived(ConsoleSuite& suite, const QString& frame)
{
    return suite.SimulvexCommand(QStringLiteral("frames")).contains(frame, Qt::CaseInsensitive);
}

TEST(PultexTapiTest, ARingReachesTheDriverWithTheCallerIdAndItsAnswerTakesTheCall)
{
    ConsoleSuite suite;
    ASSERT_TRUE(suite.IsValid());
    ASSERT_TRUE(suite.InstallSimulvex({QStringLiteral("set extensions 3"), QStringLiteral("set lines 2"),
                                       QStringLiteral("set entryphones 1"), QStringLiteral("set relays 1")}));
    ASSERT_TRUE(suite.WriteInstallation(InstallationSettings::kModeSimulation, 0, 0, {}));
    ASSERT_TRUE(suite.WriteRegistry());
    ASSERT_TRUE(suite.CreateCatalog({QStringLiteral("CENTRALE")}, {}));
    EngineSettings settings(OleDate::Now());
    settings.incomingCallHandler = 1;  // the TAPI driver
    settings.updateIntervalDays = EngineSettings::kCheckNever;
    ASSERT_EQ(SaveEngineSettings(settings, suite.ProgramFolder() + QStringLiteral("PxCnf.ers")), 1);
    TapiDriverPeer driver(suite.Ports().tapiReplyPort);
    ASSERT_TRUE(driver.IsValid());
    ASSERT_TRUE(suite.StartConsole());
    const QString end = suite.WaitForStartEnd();
    ASSERT_TRUE(end.startsWith(QLatin1String("started: "))) << suite.Lines().join(u'\n').toStdString();

    ASSERT_TRUE(suite.SimulvexCommand(QStringLiteral("ring 0 line 1 0612345678")).startsWith(QLatin1String("OK")));
    const QByteArray callerId = QByteArrayLiteral("\r\nRING +CLID0612345678\r\n");
    bool arrived = false;
    const QList<QByteArray> before = driver.ReceiveUntil(callerId, kWaitSeconds, &arrived);
    EXPECT_TRUE(arrived);
    // Before the caller id the ring event and the extension's new state each announced the ring by the
    // line's label (in the program's language, Italian).
    const QByteArray named = QByteArrayLiteral("\r\nRING +CLNMEsterna 2\r\n");
    EXPECT_EQ(before, (QList<QByteArray>{named, named}));

    ASSERT_TRUE(suite.SimulvexCommand(QStringLiteral("frames clear")).startsWith(QLatin1String("OK")));
    ASSERT_TRUE(driver.SendTo(suite.Ports().tapiCommandPort, "ATA\r"));
    driver.ReceiveUntil(kOk, kWaitSeconds, &arrived);
    EXPECT_TRUE(arrived);
    // The off-hook of extension 0 reached the PBX.
    EXPECT_TRUE(suite.SimulvexCommand(QStringLiteral("frames")).contains(QLatin1String("16160E0100"), Qt::CaseInsensitive));
    EXPECT_EQ(suite.StopConsole(), 0);
}

// The driver dials an outside number from extension 0, which takes about four seconds of the PBX's
// pauses. Meanwhile the PBX's events are stored as they come, and SIGTERM between two digits ends the
// program at once, the extension hung up rather than left off hook with the line seized.
TEST(PultexTapiTest, TheDriversDialHoldsNeitherTheEventsNorTheProgramsEnd)
{
    ConsoleSuite suite;
    TapiDriverPeer driver(suite.Ports().tapiReplyPort);
    ASSERT_TRUE(driver.IsValid());
    const QString started = StartWithTapiDriver(suite);
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();
    suite.Enter();
    const QString socket =
        QDir::tempPath() + u'/' + SuiteIpc::ServerName(SuiteIpc::Key::WindowClass, kPultexClass);
    ASSERT_TRUE(QFile::exists(socket));

    ASSERT_TRUE(driver.SendTo(suite.Ports().tapiCommandPort, "ATDT0612345678\r"));
    // Digit frames 16 [extension 0, character]: the first one and the last one of the number.
    ASSERT_TRUE(WaitFor([&] { return PbxReceived(suite, QStringLiteral("161610020030")); }, kWaitMs));

    // An event of another extension during the dial: its dialled digit is stored before the dial ends.
    CSqlDatabase database(suite.CatalogParameters());
    ASSERT_EQ(database.Connect(QString()), kNoError);
    const QString stored = QStringLiteral("SELECT COUNT(*) AS Total FROM %1 WHERE IndiceOggetto=1 AND Digits='7'")
                               .arg(database.PbxTableName(EngineTable::kDerivedStatus, 0));
    QElapsedTimer storing;
    storing.start();
    ASSERT_TRUE(suite.SimulvexCommand(QStringLiteral("event 13 0137")).startsWith(QLatin1String("OK")));
    EXPECT_TRUE(WaitFor([&] { return CatalogCount(database, stored) == 1; }, kWaitMs));
    std::cout << "event stored " << storing.elapsed() << " ms after it was sent\n";
    database.Close();
    EXPECT_FALSE(PbxReceived(suite, QStringLiteral("161610020038"))) << "the dial ended before the event was stored";

    QElapsedTimer ending;
    ending.start();
    ASSERT_TRUE(suite.SignalConsole(SIGTERM));
    EXPECT_TRUE(WaitFor([&socket] { return !QFile::exists(socket); }, kEndWithinMs));
    std::cout << "ended in " << ending.elapsed() << " ms\n";
    EXPECT_EQ(suite.WaitForExit(), 0) << suite.Lines().join(u'\n').toStdString();
    // The channel's traffic: no further digit went to the PBX, and the PBX reported extension 0 idle
    // again (event 65 [1, 0, 2]) after the hang-up.
    QFile log(suite.ProgramFolder() + QStringLiteral("Engine.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray traffic = log.readAll();
    EXPECT_FALSE(traffic.contains("16\t16\t10\t02\t00\t38"));
    EXPECT_TRUE(traffic.contains("16\t16\t41\t03\t01\t00\t02")) << traffic.right(2000).toStdString();
}

}  // namespace
