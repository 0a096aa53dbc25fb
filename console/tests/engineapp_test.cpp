// The engine's restart reports its failures, and the TAPI link needs an extension that the PBX has.
#include "blockingsocket.h"
#include "boundpbxrecords.h"
#include "engineapp.h"
#include "engineerrorcode.h"
#include "engineoutcome.h"
#include "engineports.h"
#include "installationdatabase.h"
#include "registrykey.h"
#include "socketaddress.h"
#include "sqldatabase.h"
#include "startupwaits.h"
#include "stringtable.h"
#include "tempsuite.h"
#include "testports.h"
#include "widgettesting.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QAbstractButton>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <iostream>
#include <ostream>
#include <vector>

namespace {

struct RestartCase {
    const char* name;
    std::uint8_t mode;
    const char* serverName;
    std::uint8_t outcome;
};

std::ostream& operator<<(std::ostream& out, const RestartCase& c) { return out << c.name; }

class EngineRestartTest : public ::testing::TestWithParam<RestartCase> {};

// The request server cannot have its port, or the client's server name does not resolve: either way the
// engine did not start, the restart says so, and the catalog is left free.
TEST_P(EngineRestartTest, AFailedRequestServerOrEngineClientIsAFailure)
{
    const TempSuite suite(QStringLiteral("Pultex"));
    CBlockingSocket holder;
    holder.Create(CBlockingSocket::kStream);
    holder.Bind(AnySocketAddress(0));
    holder.Listen();
    const RegistryKey network(QStringLiteral("Network"));
    ASSERT_TRUE(network.WriteInt(EnginePorts::kRequestPortName, PortOf(holder.GetSockAddr())));
    InstallationSettings installation;
    installation.Load();
    installation.SetInstallationMode(GetParam().mode);
    installation.SetServerName(QString::fromLatin1(GetParam().serverName));
    ASSERT_TRUE(installation.Save());
    {
        // Made and let go before the engine starts: only the engine could then hold the claim.
        CSqlDatabase catalog(DbParametersFor(installation.Database()));
        ASSERT_EQ(catalog.ConnectAndCreateSchema(QString()), kNoError);
    }

    CEngineApp engine;
    engine.LoadSettings();
    EXPECT_NE(engine.StartEngine(), kNoError);
    EXPECT_EQ(engine.EngineOutcome(), GetParam().outcome);
    EXPECT_EQ(engine.EngineClient(), nullptr);
    EXPECT_EQ(engine.ClientListener(), nullptr);
    // An engine that did not start holds no claim while its program stays open: another program's engine
    // may serve the catalog.
    CSqlDatabase other(DbParametersFor(installation.Database()));
    other.SetClaimant(QStringLiteral("another-program"));
    EXPECT_EQ(other.ConnectAndClaim(QString()), kNoError) << other.LastError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Engine, EngineRestartTest,
    ::testing::Values(RestartCase{"RequestServerPortTaken", InstallationSettings::kModeServer, "", kEngineTcpServerFailed},
                      RestartCase{"ServerNameUnresolved", InstallationSettings::kModeClient, "no-such-server.invalid",
                                  kEngineTcpClientFailed}),
    [](const ::testing::TestParamInfo<RestartCase>& info) { return info.param.name; });

// The engine restarts on the window's thread (after a long silence, a failed start): it pauses nowhere,
// so that the window answers again as soon as the sockets are made anew. Each of the pauses it once had
// took a second; a server engine on a local catalog restarts well within that.
TEST(EngineRestart, PausesNowhereOnTheWindowsThread)
{
    constexpr qint64 kOnePauseMs = 1000;
    const TempSuite suite(QStringLiteral("Pultex"));
    const RegistryKey network(QStringLiteral("Network"));
    for (const QString& name : {EnginePorts::kRequestPortName, EnginePorts::kEventPortName,
                                EnginePorts::kRelayPortName, EnginePorts::kTapiCommandPortName,
                                EnginePorts::kTapiReplyPortName})
        ASSERT_TRUE(network.WriteInt(name, ReserveTestPort()));
    InstallationSettings installation;
    installation.Load();
    installation.SetInstallationMode(InstallationSettings::kModeServer);
    ASSERT_TRUE(installation.Save());
    {
        CSqlDatabase catalog(DbParametersFor(installation.Database()));
        ASSERT_EQ(catalog.ConnectAndCreateSchema(QString()), kNoError);
    }

    CEngineApp engine;
    engine.LoadSettings();
    engine.StartEngine();  // the first start: what the restart replaces
    ASSERT_EQ(engine.EngineOutcome(), kEngineStarted);
    QElapsedTimer restart;
    restart.start();
    engine.StartEngine();
    const qint64 ms = restart.elapsed();
    std::cout << "the restart held the window's thread " << ms << " ms\n";
    EXPECT_EQ(engine.EngineOutcome(), kEngineStarted);
    EXPECT_NE(engine.EngineClient(), nullptr);
    EXPECT_LT(ms, kOnePauseMs);
}

struct ExtensionCase {
    int handled;
    int detected;
    int extension;
    bool present;
};

std::ostream& operator<<(std::ostream& out, const ExtensionCase& c)
{
    return out << "handled " << c.handled << ", detected " << c.detected << ", extension " << c.extension;
}

class BoundExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

// An extension index equal to a count is past the PBX's last extension: the TAPI link does not start.
TEST_P(BoundExtensionTest, TheExtensionMustBeBelowBothCounts)
{
    QByteArray initialization(77, '\0');
    initialization[1] = static_cast<char>(GetParam().handled);
    initialization[2] = static_cast<char>(GetParam().detected);
    BoundPbxRecords records;
    records.SetInitialization(initialization);
    EXPECT_EQ(records.HasExtension(GetParam().extension), GetParam().present);
}

INSTANTIATE_TEST_SUITE_P(Counts, BoundExtensionTest,
                         ::testing::Values(ExtensionCase{8, 8, 7, true}, ExtensionCase{8, 8, 8, false},
                                           ExtensionCase{8, 4, 4, false}, ExtensionCase{4, 8, 4, false},
                                           ExtensionCase{8, 4, 3, true}, ExtensionCase{0, 0, 0, false}));

TEST(BoundExtension, NoInitializationHasNoExtension)
{
    EXPECT_FALSE(BoundPbxRecords().HasExtension(0));
}

// A dialog the start-up showed: its class, and a message box's text.
struct ShownDialog {
    QString className;
    QString text;
};

ShownDialog Shown(QWidget* dialog)
{
    auto box = qobject_cast<QMessageBox*>(dialog);
    return {QString::fromLatin1(dialog->metaObject()->className()), box ? box->text() : QString()};
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A configured installation whose store has its mode misspelt, missing or unreadable: the console names
// the file and the key and what to do, and leaves the file as it is. Closing ends the start; choosing
// Configure runs the first-run wizard (cancelled here: the file still as it was).
TEST(ConsoleStart, AConfiguredStoreWithoutItsModeIsReportedAndLeftAsItIs)
{
    struct Case {
        const char* what;
        QByteArray mode;
        bool configure;
        QString named;  // in the box
    };
    const Case cases[] = {
        {"misspelt, closed", "Mdoe=4\n", false, QStringLiteral("Mdoe")},
        {"not a number, closed", "Mode=quattro\n", false, QStringLiteral("Mode=quattro")},
        {"missing, configure", "", true, QStringLiteral("[Installation]")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempSuite suite(QStringLiteral("Pultex"));
        const QString path = InstallationSettings::DefaultStorePath();
        const QByteArray bytes = "[Installation]\nServerName=\n" + c.mode +
                                 "PbxIdentifier=0\nAssociatedExtension=1\nLanguage=1\nProtection=0\n"
                                 "[Database]\nBackend=sqlite\n";
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        std::vector<ShownDialog> seen;
        {
            ModalWatcher configure([&](QWidget* dialog) {
                seen.push_back(Shown(dialog));
                auto box = qobject_cast<QMessageBox*>(dialog);
                if (box && c.configure && seen.size() == 1)
                    for (QAbstractButton* button : box->buttons())
                        if (button->text() == LoadResString(10954))
                            button->click();
            });
            CEngineApp console;
            EXPECT_FALSE(console.InitInstance());
            EXPECT_EQ(console.ExitInstance(), 1);
        }
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen[0].className, QStringLiteral("QMessageBox"));
        EXPECT_TRUE(seen[0].text.startsWith(LoadResString(10950))) << seen[0].text.toStdString();
        EXPECT_TRUE(seen[0].text.contains(path));
        EXPECT_TRUE(seen[0].text.contains(c.named));
        EXPECT_TRUE(seen[0].text.contains(LoadResString(10953)));
        if (c.configure) {
            ASSERT_GE(seen.size(), 2u);
            EXPECT_EQ(seen[1].className, QStringLiteral("CSetupWizardDlg")) << "the wizard runs when chosen";
        } else {
            EXPECT_EQ(seen.size(), 1u) << "no wizard, no other box";
        }
        EXPECT_EQ(FileBytes(path), bytes) << "the store is left as it is";
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".damaged")));
    }
}

// The first start's language cannot be saved where the Shared folder cannot be written (here a file
// stands in its place, which no user can write into, root included): the console says so, naming the
// file and the system's reason, and ends; the wizard does not run and nothing else is made.
TEST(ConsoleStart, ALanguageThatCannotBeSavedIsSaidAndTheStartEnds)
{
    const TempSuite suite(QStringLiteral("Pultex"));
    QString shared = suite.SharedFolder();
    shared.chop(1);
    ASSERT_TRUE(QDir(shared).removeRecursively());
    const QByteArray sharedBytes("not a folder\n");
    {
        QFile file(shared);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sharedBytes);
    }
    std::vector<ShownDialog> seen;
    {
        ModalWatcher watcher([&](QWidget* dialog) { seen.push_back(Shown(dialog)); });
        CEngineApp console;
        EXPECT_FALSE(console.InitInstance());
        EXPECT_EQ(console.ExitInstance(), 1);
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].className, QStringLiteral("CLanguageDlg"));
    EXPECT_EQ(seen[1].className, QStringLiteral("QMessageBox")) << "not the wizard";
    const QString text = seen[1].text;
    const QString named = InstallationSettings::DefaultStorePath() + QStringLiteral(": ");
    EXPECT_TRUE(text.startsWith(LoadResString(10901) + u'\n' + named)) << text.toStdString();
    EXPECT_FALSE(text.section(u'\n', 1, 1).mid(named.size()).trimmed().isEmpty()) << "the system's reason";
    EXPECT_TRUE(text.endsWith(LoadResString(10956)));
    EXPECT_EQ(FileBytes(shared), sharedBytes);
    EXPECT_FALSE(QFile::exists(suite.ProgramFolder() + QStringLiteral("Engine.log")));
}

}  // namespace
