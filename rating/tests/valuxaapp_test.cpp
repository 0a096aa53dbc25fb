#include "dbtest.h"
#include "installationsettings.h"
#include "language.h"
#include "mainframe.h"
#include "ratingconfigurationfile.h"
#include "ratingdatabase.h"
#include "ratingtestdata.h"
#include "splashdlg.h"
#include "registrykey.h"
#include "computername.h"
#include "folders.h"
#include "sharedratingfile.h"
#include "suiteipc.h"
#include "tempsuite.h"
#include "valuxaapp.h"
#include "valuxaview.h"
#include "waitfor.h"
#include "widgettesting.h"

#include "testcallrecords.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>

#include <algorithm>
#include <bit>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr quint8 kLinkDown = 33;
const QString kAccountRequest = QStringLiteral(
    " -SOURCE:BILL -INIT:01/12/2026 00:00:00 -END:31/12/2026 23:59:59 -PBX:0 -DER:3 -APPLY:1 -CLOSE:1");

// Tarivo started in a suite of its own on a catalog that the engine's storage functions filled: PBX "A"
// (8 extensions, 4 lines) and, when asked, PBX "B"; Italian, installation mode 1, no splash wait.
class ValuxaAppTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        suite = std::make_unique<TempSuite>(CValuxaApp::kProgramName);
        InstallationSettings installation;
        installation.Load();
        installation.SetInstallationMode(InstallationSettings::kModeServer);
        installation.SetLanguage(kLanguageItalian);
        ASSERT_TRUE(installation.Save());
        ASSERT_TRUE(RegistryKey(QStringLiteral("Startup")).WriteInt(QStringLiteral("SplashWaitMs"), 0));
        catalog = StartEngineDatabaseWithPbx(0, QStringLiteral("A"));
        AddPbx(0, 8, 0);
    }

    void TearDown() override
    {
        app.reset();
        QLocale::setDefault(QLocale::c());
    }

    void AddPbx(int pbx, int extensions, quint8 comStat)
    {
        if (pbx > 0) {
            ASSERT_EQ(catalog->InsertEngineConfiguration(pbx, QStringLiteral("B"), 0), kNoError);
            ASSERT_EQ(catalog->ConnectAndCreateSchema(kServer), kNoError);
        }
        ASSERT_EQ(catalog->SaveInitialization(pbx, TestInitialization(extensions, 4)), kNoError);
        ASSERT_EQ(catalog->SaveSystemConfiguration(pbx, TestSystemConfiguration(false)), kNoError);
        for (int extension = 0; extension < extensions; ++extension) {
            QByteArray programming(50, '\0');
            programming[1] = static_cast<char>(extension);
            ASSERT_EQ(catalog->SaveDerivedProgrammation(pbx, programming), kNoError);
        }
        ASSERT_EQ(catalog->UpdateComStat(pbx, comStat), kNoError);
    }

    QString OwnPath() const { return suite->SuiteFolder() + QStringLiteral("Tarivo/Tarivo"); }

    // Starts the program; boxes and dialogs of the start are answered (accepted) and their texts kept.
    bool Start(const QStringList& arguments)
    {
        app = std::make_unique<CValuxaApp>(arguments, parameters ? *parameters : Parameters());
        ModalAnswerer answerer([this](QDialog* shown) {
            if (auto box = qobject_cast<QMessageBox*>(shown))
                boxes.append(box->text());
            else
                dialogs.append(shown->objectName().isEmpty() ? QString::fromLatin1(shown->metaObject()->className())
                                                             : shown->objectName());
            shown->accept();
        });
        return app->InitInstance();
    }

    // Runs what the start posted, answering (and keeping) the boxes it opens.
    void RunPosted()
    {
        ModalAnswerer answerer([this](QDialog* shown) {
            if (auto box = qobject_cast<QMessageBox*>(shown))
                boxes.append(box->text());
            shown->accept();
        });
        for (int round = 0; round < 10; ++round)
            QCoreApplication::processEvents();
        WaitFor([] { return QApplication::activeModalWidget() == nullptr; });
        for (int round = 0; round < 10; ++round)
            QCoreApplication::processEvents();
    }

    // Runs what the start posted, with the view's commands recorded.
    void RecordCommands()
    {
        app->View()->SetCommandHandler([this](int command) { commands.push_back(command); });
        for (int round = 0; round < 10; ++round)
            QCoreApplication::processEvents();
    }

    // The shared rating file as stored, and this workstation's side kept beside it when it was not merged in.
    static RatingFileResult LoadShared(RatingConfiguration& into)
    {
        return LoadRatingConfiguration(RatingConfigurationPath(), kRatingFileOlderTag, kRatingFileTag, into);
    }
    static RatingFileResult LoadKeptBeside(RatingConfiguration& into)
    {
        return LoadRatingConfiguration(GetSharedFolder() + QStringLiteral("PrcCnf_") + ComputerName() +
                                           QStringLiteral(".epc"),
                                       kExportFileTag, kExportFileTag, into);
    }
    // Tariff 3 was named "Altra" by the other workstation and "Mia" here: the file has theirs, ours is kept.
    static void ExpectBothTariffNamesKept()
    {
        RatingConfiguration stored;
        ASSERT_EQ(LoadShared(stored), RatingFileResult::Ok);
        EXPECT_EQ(stored.tariffs.tariffs[3].name, QStringLiteral("Altra"));
        RatingConfiguration kept;
        ASSERT_EQ(LoadKeptBeside(kept), RatingFileResult::Ok);
        EXPECT_EQ(kept.tariffs.tariffs[3].name, QStringLiteral("Mia"));
    }

    // Both workstations add kAddedRules rules ("Mia n" here, "Altra n" there), which do not fit together;
    // the other workstation stores first.
    static constexpr int kAddedRules = 20;
    void BothAddRules()
    {
        const auto addRules = [](RatingConfiguration& configuration, const QString& name, const QString& prefix) {
            for (int r = 0; r < kAddedRules; ++r) {
                RatingRule rule;
                rule.name = name.arg(r);
                rule.expressions = {{kBeginsWith, prefix.arg(r)}};
                rule.tariffSlot = 1;
                configuration.rules.rules.push_back(rule);
            }
        };
        addRules(app->Configuration(), QStringLiteral("Mia %1"), QStringLiteral("77%1"));
        SharedRatingFile other(RatingConfigurationPath());
        RatingConfiguration theirs;
        ASSERT_EQ(other.Load(theirs), RatingFileResult::Ok);
        addRules(theirs, QStringLiteral("Altra %1"), QStringLiteral("88%1"));
        ASSERT_EQ(other.Store(theirs, nullptr), RatingFileResult::Ok);
        ASSERT_GT(theirs.rules.Count() + kAddedRules, RuleTable::kMaxRules);
    }
    static int CountNamed(const RatingConfiguration& configuration, const QString& start)
    {
        return static_cast<int>(std::count_if(configuration.rules.rules.begin(), configuration.rules.rules.end(),
                                              [&](const RatingRule& rule) { return rule.name.startsWith(start); }));
    }

    std::unique_ptr<TempSuite> suite;
    std::optional<DbParameters> parameters;  // other than the test catalog's
    std::unique_ptr<CSqlDatabase> catalog;
    std::unique_ptr<CValuxaApp> app;
    QStringList boxes;
    QStringList dialogs;
    std::vector<int> commands;
};

TEST_P(ValuxaAppTest, FirstRunAsksTheLocalAreaCodeAndOpensTheAccountOfExtensionZero)
{
    ASSERT_TRUE(Start({OwnPath()}));
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("CLocalAreaCodeDlg")});
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(QFile::exists(suite->SharedFolder() + QStringLiteral("PrcCnf.psx")));
    CValuxaView* view = app->View();
    EXPECT_EQ(view->mode(), kAccountMode);
    EXPECT_EQ(view->m_accountExtension, 0);
    EXPECT_EQ(view->m_accountPbx, 0);
    EXPECT_EQ(view->m_lineHistoryStart, OleDate(OleDate::Now().Year(), 1, 1));
    EXPECT_EQ(app->TariffPictures().Count(), 256);
    EXPECT_EQ(app->RulePictures().Count(), 64);
    EXPECT_EQ(app->Pbxs().ExtensionCount(0), 8);
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents();
    SaveScreenshot(*app->MainFrame(), QStringLiteral("rating_program_started"));

    // A second start finds the class held and ends silently.
    CValuxaApp second({OwnPath()}, Parameters());
    EXPECT_FALSE(second.InitInstance());
    EXPECT_EQ(second.FailureCode(), 0);
}

// The first run's configuration cannot be saved where the Shared folder cannot take the file (here a
// folder stands where the file goes, which no user can write over, root included): the program says so,
// naming the file and the system's reason, and ends without its window; nothing is written.
TEST_P(ValuxaAppTest, AFirstRunWhoseConfigurationCannotBeSavedSaysWhyAndEnds)
{
    const QString path = suite->SharedFolder() + QStringLiteral("PrcCnf.psx");
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_FALSE(Start({OwnPath()}));
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("CLocalAreaCodeDlg")});
    ASSERT_EQ(boxes.size(), 1);
    const QString named = QStringLiteral("Le impostazioni di tariffazione non possono essere salvate nel file ") + path +
                          QStringLiteral(": ");
    EXPECT_TRUE(boxes[0].startsWith(named)) << boxes[0].toStdString();
    EXPECT_FALSE(boxes[0].mid(named.size()).startsWith(u'.')) << "the system's reason";
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("cartella Shared della suite")));
    EXPECT_EQ(app->MainFrame(), nullptr);
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_TRUE(QDir(path).isEmpty());
}

TEST_P(ValuxaAppTest, AnAccountRunOpensComputesAndSetsBothFlags)
{
    ASSERT_TRUE(Start({OwnPath() + kAccountRequest}));
    CValuxaView* view = app->View();
    EXPECT_EQ(view->mode(), kAccountMode);
    EXPECT_EQ(view->m_accountExtension, 3);
    EXPECT_EQ(view->m_accountStart, OleDate(2026, 12, 1));
    EXPECT_EQ(view->m_accountEnd, OleDate(2026, 12, 31, 23, 59, 59));
    EXPECT_EQ(view->m_applyFlag, 1);
    EXPECT_EQ(view->m_closeFlag, 1);
    EXPECT_EQ(view->findChild<QComboBox*>(QStringLiteral("1005"))->currentIndex(), 3);
    // Nothing to charge: the run says so and the program ends.
    RunPosted();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Non risultano spese telefoniche nel periodo selezionato")});
    EXPECT_EQ(view->m_applyFlag, 0);
    EXPECT_FALSE(app->MainFrame()->isVisible());
}

TEST_P(ValuxaAppTest, WithoutItsOwnPathTheProgramEndsSilently)
{
    for (const QStringList& arguments : {QStringList{}, QStringList{QStringLiteral("-x")},
                                         QStringList{QStringLiteral("/elsewhere/Tarivo/Tarivo -SOURCE:BILL")}}) {
        EXPECT_FALSE(Start(arguments)) << arguments.join(u' ').toStdString();
        EXPECT_EQ(app->FailureCode(), 0);
        EXPECT_EQ(app->ExitInstance(), 0);
    }
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_P(ValuxaAppTest, RequestsNamingNoExtensionEndWithCode100)
{
    struct Case {
        const char* request;
        int failure;
    } const cases[] = {
        {" -SOURCE:STAT -PBX:0 -DER:0", 0},
        {" -SOURCE:STAT -PBX:0", 100},
        {" -SOURCE:BILL -PBX:0 -DER:300", 100},
        {" -SOURCE:BILL -PBX:0 -DER:8", 100},
        {" -SOURCE:BILL -PBX:1 -DER:0", 100},
    };
    for (const Case& c : cases) {
        boxes.clear();
        const bool started = Start({OwnPath() + QString::fromUtf8(c.request)});
        EXPECT_EQ(started, c.failure == 0) << c.request;
        EXPECT_EQ(app->FailureCode(), c.failure) << c.request;
        if (c.failure) {
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Il centralino o il derivato richiesto non è disponibile")));
        } else {
            EXPECT_EQ(app->View()->mode(), kAccountMode);  // no change
        }
        // A start that failed ends with its code as the program's status, for whoever started it.
        EXPECT_EQ(app->ExitInstance(), c.failure) << c.request;
        app.reset();
    }
}

// The tests of one backend only.
class ValuxaAppPostgresTest : public ValuxaAppTest {};

// A catalog that refuses the connection: the box gives the server's own reason and what to change, not
// the bare code. The cluster's role password_check must give its password, "right".
TEST_P(ValuxaAppPostgresTest, ARefusedConnectionShowsTheServersReason)
{
    struct RefusalCase {
        const char* what;
        QString user;
        QString password;
        int port;
        QString reason;
        QString advice;
    };
    const DbParameters working = Parameters();
    const RefusalCase cases[] = {
        {"wrong password", QStringLiteral("password_check"), QStringLiteral("wrong"), working.port,
         QStringLiteral("password authentication failed for user \"password_check\""),
         QStringLiteral("Controllare User e Password del gruppo [Database] di Shared/Installation.ini")},
        {"no server", working.user, working.password, 1, QStringLiteral(".s.PGSQL.1"),
         QStringLiteral("Controllare che il server del database sia avviato e raggiungibile")},
    };
    for (const RefusalCase& c : cases) {
        boxes.clear();
        parameters = working;
        parameters->user = c.user;
        parameters->password = c.password;
        parameters->port = c.port;
        EXPECT_FALSE(Start({OwnPath()})) << c.what;
        EXPECT_EQ(app->FailureCode(), CValuxaApp::kNoDatabaseServer) << c.what;
        ASSERT_EQ(boxes.size(), 1) << c.what;
        EXPECT_TRUE(boxes[0].contains(QStringLiteral("\nIl server del database risponde: "))) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].contains(c.reason)) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].contains(c.advice)) << boxes[0].toStdString();
        EXPECT_FALSE(boxes[0].contains(QStringLiteral("wrong"))) << "the password typed is not shown";
        app.reset();
    }
}

TEST_P(ValuxaAppTest, HistoryWithAnUnreadableStartKeepsTheRestoredStart)
{
    ASSERT_TRUE(Start({OwnPath()}));
    app->View()->m_historyStart = OleDate(2025, 3, 1);
    app->ExitInstance();
    app.reset();

    ASSERT_TRUE(Start({OwnPath() + QStringLiteral(" -SOURCE:STORICO -DER:1 -PBX:0 -INIT:garbage")}));
    EXPECT_EQ(app->View()->mode(), kHistoryMode);
    EXPECT_EQ(app->View()->m_historyExtension, 1);
    EXPECT_EQ(app->View()->m_historyStart, OleDate(2025, 3, 1));
    RecordCommands();
    EXPECT_TRUE(commands.empty());  // no APPLY: nothing computed
}

TEST_P(ValuxaAppTest, APbxThatIsDownIsSkippedAndAloneEndsWithItsCode)
{
    AddPbx(1, 5, 0);
    ASSERT_EQ(catalog->UpdateComStat(0, kLinkDown), kNoError);
    ASSERT_TRUE(Start({OwnPath()}));
    EXPECT_FALSE(app->Pbxs().IsPresent(0));
    EXPECT_TRUE(app->Pbxs().IsPresent(1));
    EXPECT_EQ(app->View()->m_accountPbx, 1);  // the highest present PBX
    app->ExitInstance();
    app.reset();

    ASSERT_EQ(catalog->UpdateComStat(1, kLinkDown), kNoError);
    EXPECT_FALSE(Start({OwnPath()}));
    EXPECT_EQ(app->FailureCode(), kLinkDown);
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.back().contains(QStringLiteral("33")));
}

// In an English suite the splash speaks English from its first show, and it steps aside while the local
// area code is asked: both stand in the middle of the screen.
TEST_P(ValuxaAppTest, TheSplashSpeaksTheSuitesLanguageAndStepsAsideForTheAreaCodeQuestion)
{
    InstallationSettings installation;
    ASSERT_EQ(installation.Load(), InstallationSettings::LoadResult::Loaded);
    installation.SetLanguage(kLanguageEnglish);
    ASSERT_TRUE(installation.Save());
    app = std::make_unique<CValuxaApp>(QStringList{OwnPath()}, Parameters());
    int questions = 0;
    bool splashBeside = false;
    QString notice;
    ModalAnswerer answerer([&](QDialog* shown) {
        ++questions;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto splash = qobject_cast<CSplashDlg*>(widget)) {
                splashBeside = splashBeside || splash->isVisible();
                if (auto label = splash->findChild<QLabel*>(QString::number(CSplashDlg::kNoticeFirst)))
                    notice = label->text();
            }
        shown->accept();
    });
    ASSERT_TRUE(app->InitInstance());
    EXPECT_EQ(questions, 1);
    EXPECT_FALSE(splashBeside);
    EXPECT_EQ(notice, QStringLiteral("This program is protected by copyright law."));
}

TEST_P(ValuxaAppTest, RestoringDefaultsWritesThemAtExitKeepingTheLocalAreaCode)
{
    ASSERT_TRUE(Start({OwnPath()}));
    RatingConfiguration& configuration = app->Configuration();
    const QString localCode = configuration.prefixGroups.groups[0].entries.front().number;
    configuration.tariffs.tariffs[1].name = QStringLiteral("Cambiata");
    configuration.restoreDefaults = true;
    app->ExitInstance();
    app.reset();

    RatingConfiguration stored;
    ASSERT_EQ(LoadShared(stored), RatingFileResult::Ok);
    EXPECT_NE(stored.tariffs.tariffs[1].name, QStringLiteral("Cambiata"));
    EXPECT_EQ(stored.prefixGroups.groups[0].entries.front().number, localCode);
}

// Ended by a signal (its exit command comes through the window class) while another workstation changed
// a tariff this one changed too: no one is asked, the file keeps the other side, and this workstation's
// configuration is kept beside it.
TEST_P(ValuxaAppTest, AnExitBySignalAsksNothingAndKeepsBothSidesOfAConflict)
{
    ASSERT_TRUE(Start({OwnPath()}));
    app->Configuration().tariffs.tariffs[3].name = QStringLiteral("Mia");
    SharedRatingFile other(RatingConfigurationPath());
    RatingConfiguration theirs;
    ASSERT_EQ(other.Load(theirs), RatingFileResult::Ok);
    theirs.tariffs.tariffs[3].name = QStringLiteral("Altra");
    ASSERT_EQ(other.Store(theirs, nullptr), RatingFileResult::Ok);

    QElapsedTimer ending;
    ending.start();
    ASSERT_TRUE(SuiteIpc::Post(SuiteIpc::Key::WindowClass, QStringLiteral("Tarivo"), WM_COMMAND,
                               CMainFrame::kExitCommand, 0));
    EXPECT_TRUE(WaitFor([&] { return !app->MainFrame()->isVisible(); }));
    QStringList asked;
    {
        ModalAnswerer answerer([&](QDialog* shown) {
            asked.append(shown->windowTitle());
            shown->reject();
        });
        app->ExitInstance();
    }
    RecordProperty("exit_ms", static_cast<int>(ending.elapsed()));
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u',').toStdString();
    ExpectBothTariffNamesKept();
}

// The user ends the program and the store asks about a tariff the other workstation changed too; the
// termination signal comes while that question is up: the question closes as its No would, every later box
// closes as it shows, and both sides are kept.
TEST_P(ValuxaAppTest, AnExitSignalWhileTheExitsQuestionIsUpEndsTheStoreAndKeepsBothSides)
{
    ASSERT_TRUE(Start({OwnPath()}));
    app->Configuration().tariffs.tariffs[3].name = QStringLiteral("Mia");
    SharedRatingFile other(RatingConfigurationPath());
    RatingConfiguration theirs;
    ASSERT_EQ(other.Load(theirs), RatingFileResult::Ok);
    theirs.tariffs.tariffs[3].name = QStringLiteral("Altra");
    ASSERT_EQ(other.Store(theirs, nullptr), RatingFileResult::Ok);

    // A box still up this long after the signal was not closed: the guard closes it and the test fails.
    constexpr int kHeldBoxMs = 10000;
    QStringList shown;
    bool signalled = false;
    bool heldTooLong = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->isVisible() || box->property("seenByTest").toBool())
            return;
        box->setProperty("seenByTest", true);
        if (auto* message = qobject_cast<QMessageBox*>(box))
            shown.append(message->text());
        QTimer::singleShot(kHeldBoxMs, box, [box, &heldTooLong] {
            heldTooLong = true;
            box->close();
        });
        if (!signalled) {
            signalled = true;
            ASSERT_TRUE(SuiteIpc::Post(SuiteIpc::Key::WindowClass, QStringLiteral("Tarivo"), WM_COMMAND,
                                       CMainFrame::kExitCommand, 0));
        }
    });
    watch.start();
    QElapsedTimer ending;
    ending.start();
    app->ExitInstance();
    RecordProperty("exit_ms", static_cast<int>(ending.elapsed()));
    watch.stop();
    EXPECT_TRUE(signalled) << "the store asked nothing";
    EXPECT_FALSE(heldTooLong) << shown.join(u'|').toStdString();
    ExpectBothTariffNamesKept();
}

// Both workstations add rules, more than the table holds together. The user is asked whose go in; keeping
// the other workstation's, this one's are all kept beside the file.
TEST_P(ValuxaAppTest, RulesBothAddedBeyondTheTableAreAskedAndKeptBesideTheFile)
{
    ASSERT_TRUE(Start({OwnPath()}));
    ASSERT_NO_FATAL_FAILURE(BothAddRules());

    QStringList asked;
    {
        ModalAnswerer answerer([&](QDialog* shown) {
            if (auto* box = qobject_cast<QMessageBox*>(shown))
                asked.append(box->text());
            PressButton(shown, QMessageBox::No);
        });
        app->ExitInstance();
    }
    ASSERT_EQ(asked.size(), 1) << asked.join(u'|').toStdString();
    EXPECT_TRUE(asked[0].contains(QString::number(RuleTable::kMaxRules))) << asked[0].toStdString();
    RatingConfiguration stored;
    ASSERT_EQ(LoadShared(stored), RatingFileResult::Ok);
    EXPECT_EQ(stored.rules.Count(), RuleTable::kMaxRules);
    EXPECT_EQ(CountNamed(stored, QStringLiteral("Altra ")), kAddedRules);
    RatingConfiguration kept;
    ASSERT_EQ(LoadKeptBeside(kept), RatingFileResult::Ok);
    EXPECT_EQ(CountNamed(kept, QStringLiteral("Mia ")), kAddedRules);
}

// The same, answering Yes: this workstation's rules go in, and the other workstation's that do not fit are
// in the copy of the file as it found it, which the question named.
TEST_P(ValuxaAppTest, RulesBothAddedBeyondTheTableYesKeepsTheOthersInTheNamedCopy)
{
    ASSERT_TRUE(Start({OwnPath()}));
    ASSERT_NO_FATAL_FAILURE(BothAddRules());

    QStringList asked;
    {
        ModalAnswerer answerer([&](QDialog* shown) {
            if (auto* box = qobject_cast<QMessageBox*>(shown))
                asked.append(box->text());
            PressButton(shown, QMessageBox::Yes);
        });
        app->ExitInstance();
    }
    const QString copy = GetSharedFolder() + QStringLiteral("PrcCnf_") + ComputerName() + QStringLiteral("_altra.epc");
    ASSERT_EQ(asked.size(), 1) << asked.join(u'|').toStdString();
    EXPECT_TRUE(asked[0].contains(copy)) << asked[0].toStdString();
    RatingConfiguration stored;
    ASSERT_EQ(LoadShared(stored), RatingFileResult::Ok);
    EXPECT_EQ(CountNamed(stored, QStringLiteral("Mia ")), kAddedRules);
    EXPECT_LT(CountNamed(stored, QStringLiteral("Altra ")), kAddedRules);
    RatingConfiguration kept;
    ASSERT_EQ(LoadRatingConfiguration(copy, kExportFileTag, kExportFileTag, kept), RatingFileResult::Ok);
    EXPECT_EQ(CountNamed(kept, QStringLiteral("Altra ")), kAddedRules);
}

// The shared file given a second name by a hard link; the names' link count.
int HardLink(const QString& path, const QString& other)
{
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()) != 0)
        return -1;
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? static_cast<int>(status.st_nlink) : -1;
}

bool SameFile(const QString& a, const QString& b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_ino == second.st_ino && first.st_dev == second.st_dev;
}

// A hard-linked shared file and an exit with nothing edited: nothing to store, so no box and no copy.
TEST_P(ValuxaAppTest, AHardLinkedFileWithNothingEditedEndsWithoutABoxOrACopy)
{
    ASSERT_TRUE(Start({OwnPath()}));
    const QString other = GetSharedFolder() + QStringLiteral("PrcCnfFisico.psx");
    ASSERT_EQ(HardLink(RatingConfigurationPath(), other), 2);
    QStringList shown;
    {
        ModalAnswerer answerer([&](QDialog* dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(dialog))
                shown.append(box->text());
            dialog->reject();
        });
        app->ExitInstance();
    }
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
    RatingConfiguration kept;
    EXPECT_EQ(LoadKeptBeside(kept), RatingFileResult::CannotOpen);
    EXPECT_TRUE(SameFile(RatingConfigurationPath(), other));
}

// "Restore default settings" with a hard-linked shared file: refused as every store is, said, and the names
// stay one file with what it held.
TEST_P(ValuxaAppTest, RestoringDefaultsIntoAHardLinkedFileLeavesTheLinkAndSaysWhy)
{
    ASSERT_TRUE(Start({OwnPath()}));
    const QString other = GetSharedFolder() + QStringLiteral("PrcCnfFisico.psx");
    ASSERT_EQ(HardLink(RatingConfigurationPath(), other), 2);
    const QByteArray before = [] {
        QFile file(RatingConfigurationPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    app->Configuration().restoreDefaults = true;
    QStringList shown;
    {
        ModalAnswerer answerer([&](QDialog* dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(dialog))
                shown.append(box->text());
            dialog->reject();
        });
        app->ExitInstance();
    }
    ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("collegamenti fisici"))) << shown[0].toStdString();
    EXPECT_TRUE(SameFile(RatingConfigurationPath(), other));
    QFile file(RatingConfigurationPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_P(ValuxaAppTest, MessagesFromAnotherProgramReachTheFrame)
{
    ASSERT_TRUE(Start({OwnPath()}));
    const OleDate start(2026, 11, 1);
    const auto bits = std::bit_cast<std::uint64_t>(start.Value());
    ASSERT_TRUE(SuiteIpc::Post(SuiteIpc::Key::WindowClass, QStringLiteral("Tarivo"), CMainFrame::kAccountStart,
                               bits & 0xFFFFFFFFu, static_cast<std::int64_t>(bits >> 32)));
    ASSERT_TRUE(SuiteIpc::Post(SuiteIpc::Key::WindowClass, QStringLiteral("Tarivo"), CMainFrame::kAccountStart, 0, 0));
    EXPECT_TRUE(WaitFor([&] { return app->View()->m_accountStart == start; }));
}

TEST_P(ValuxaAppTest, TheCallLoggerCommandOpensItsDialogAndTheTimerFeedsTheExport)
{
    ASSERT_TRUE(Start({OwnPath()}));
    auto timer = app->View()->findChild<QTimer*>(QStringLiteral("timer1"));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), CValuxaView::kTimerIntervalMs);
    EXPECT_TRUE(timer->isActive());

    QStringList shown;
    ModalAnswerer answerer([&shown](QDialog* dialog) { shown.append(QString::fromLatin1(dialog->metaObject()->className())); });
    app->View()->Target().Post(WM_COMMAND, CValuxaView::kCallLoggerCommand, 0);
    EXPECT_TRUE(WaitFor([&shown] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown, QStringList{QStringLiteral("CCallLoggerDlg")});
}

// The unattended account run of the hotel program: computed, closed (the .sbf written, the calls
// billed), previewed, and printed from the preview; the real print ends the program.
TEST_P(ValuxaAppTest, AnAccountRunIsClosedPrintedAndEndsTheProgram)
{
    constexpr int kExtensionNumber = 204;  // extension 3
    for (const auto& [minute, number] : {std::pair{10, "0612345678"}, std::pair{40, "0719876543"}})
        ASSERT_EQ(catalog->InsertLoggedCall(0, PbxLogRecord(OleDate(2026, 12, 5, 9, minute, 0), 65, 1, 3, 1,
                                                            QString::fromLatin1(number)),
                                            kExtensionNumber),
                  kNoError);
    ASSERT_TRUE(Start({OwnPath() + kAccountRequest}));
    const QString pdf = suite->SuiteFolder() + QStringLiteral("account.pdf");
    app->Printer().setOutputFormat(QPrinter::PdfFormat);
    app->Printer().setOutputFileName(pdf);

    // The boxes are answered No (no copy of the account), the preview prints, the print dialog accepts.
    QStringList seen;
    QTimer answerer;
    answerer.setInterval(10);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal->property("answered").toBool())
            return;
        modal->setProperty("answered", true);
        if (auto box = qobject_cast<QMessageBox*>(modal)) {
            seen << box->text();
            QTimer::singleShot(0, box->button(QMessageBox::No), &QAbstractButton::click);
        } else if (auto preview = qobject_cast<QPrintPreviewDialog*>(modal)) {
            seen << QStringLiteral("preview");
            SaveScreenshot(*preview, QStringLiteral("rating_account_preview"));
            // The preview speaks the suite's language: its button is found by Qt's own translated text.
            const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
            for (QAction* action : preview->findChildren<QAction*>()) {
                if (action->text() == printText)
                    QTimer::singleShot(0, action, &QAction::trigger);
            }
        } else if (auto print = qobject_cast<QPrintDialog*>(modal)) {
            seen << QStringLiteral("print");
            QTimer::singleShot(0, print, &QDialog::accept);
        }
    });
    answerer.start();
    EXPECT_TRUE(WaitFor([&] { return !app->MainFrame()->isVisible(); }, 60000));
    answerer.stop();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Chiusura conto completata con successo\nSi desidera salvarne una copia."),
                                 QStringLiteral("preview"), QStringLiteral("print")}));

    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished());
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("0612345***"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("0719876***")));
    EXPECT_TRUE(printed.contains(QStringLiteral("TOTALE")));
    EXPECT_TRUE(printed.contains(QStringLiteral("Pagina 1/1")));

    const QStringList accounts = QDir(suite->SharedFolder()).entryList({QStringLiteral("0003*.sbf")});
    ASSERT_EQ(accounts.size(), 1);
    QFile account(suite->SharedFolder() + accounts[0]);
    ASSERT_TRUE(account.open(QIODevice::ReadOnly));
    const QString list = QString::fromUtf8(account.readAll());
    EXPECT_TRUE(list.startsWith(QStringLiteral("ADDEBITI ")));
    EXPECT_TRUE(list.contains(QStringLiteral("0719876***")));

    CRatingDatabase database(Parameters());
    ASSERT_EQ(database.Connect(kServer), kNoError);
    std::vector<LoggedCall> calls;
    int count = 0;
    ASSERT_EQ(database.SelectExtensionCalls(0, kExtensionNumber, nullptr, nullptr, &calls, count), kNoError);
    ASSERT_EQ(calls.size(), 2u);
    for (const LoggedCall& call : calls)
        EXPECT_EQ(call.billed, 1);
}

INSTANTIATE_DB_TEST(ValuxaAppTest);
INSTANTIATE_DB_TEST_ON(ValuxaAppPostgresTest, DbBackend::kPostgres);

}  // namespace
