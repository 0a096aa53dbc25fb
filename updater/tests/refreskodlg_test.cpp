// The updater's dialog in this process against a local FTP server, with its boxes answered: commands
// posted the way the console posts them, the check's outcomes, the failures, and a whole update.
#include "boxanswerer.h"
#include "buildtreepaths.h"
#include "installationsettings.h"
#include "language.h"
#include "producttable.h"
#include "refreskodlg.h"
#include "stringtable.h"
#include "suiteipc.h"
#include "suitelocation.h"
#include "updatertesting.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

// Bound on every wait in this file, in milliseconds: a dialog's end, a box appearing, a helper
// process finishing.
constexpr int kWaitMs = 30000;

// Strings are loaded from the string table in the language set in SetUp, so expectations by id
// follow that language, while the Italian literals below depend on it directly.
QString Text(unsigned id) { return LoadResString(id); }

// Reaches the dialog the way the console does: the window is looked up by the title "Refresko" and
// sent WM_COMMAND with the command id as wParam and 0 as lParam. Each caller asserts the result.
bool PostCommand(std::uint32_t command)
{
    return SuiteIpc::Post(SuiteIpc::Key::WindowTitle, QStringLiteral("Refresko"), WM_COMMAND, command, 0);
}

// Writes the widget's rendering as name.png into the screenshot folder. mkpath's result is not
// checked, so a folder that cannot be made shows up as save returning false.
bool SaveScreenshot(QWidget& widget, const QString& name)
{
    const QString folder = ScreenshotFolder();
    QDir().mkpath(folder);
    return widget.grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

// Each test starts from a suite tree with version 1.5 installed and Italian chosen. The dialog is
// made only by Open, so a test can arrange the server, the patches or the settings before the
// dialog reads them.
class RefreskoDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageItalian);
        ASSERT_TRUE(m_tree.IsReady()) << m_tree.Problem().toStdString();
        // Series 1, build 5: the patches the tests add count as newer or not against this version.
        m_tree.Install({1, 5});
    }

    // Opens the dialog as the program does; `Ended` turns true when it ends.
    void Open()
    {
        // Tests that loop reset m_dialog before opening again, so only one dialog at a time holds
        // the title that commands are posted to.
        m_dialog = std::make_unique<CRefreskoDlg>();
        // finished fires however the dialog ends, through accept, reject or done. Tests that open
        // more than once clear m_ended before each Open.
        QObject::connect(m_dialog.get(), &QDialog::finished, [this] { m_ended = true; });
        m_dialog->show();
        // Without the registration no posted command could reach the dialog, and the test could
        // only time out.
        ASSERT_TRUE(m_dialog->IsRegistered());
    }

    // True once finished has fired, false if kWaitMs passes first.
    bool WaitUntilEnded() { return WaitFor([this] { return m_ended; }, kWaitMs); }
    // Controls are found by object names equal to their control ids: 1003 the status line, 1001
    // the install button, 1002 the progress bar. A renamed control makes findChild return null
    // here.
    QString Status() const { return m_dialog->findChild<QLabel*>(QStringLiteral("1003"))->text(); }
    QPushButton* InstallButton() const { return m_dialog->findChild<QPushButton*>(QStringLiteral("1001")); }
    int Progress() const { return m_dialog->findChild<QProgressBar*>(QStringLiteral("1002"))->value(); }

    UpdaterTestSuite m_tree;
    std::unique_ptr<CRefreskoDlg> m_dialog;
    bool m_ended = false;
};

// Both patches are no newer than the installed 1.5, so nothing is chosen. The automatic command
// must end the dialog without a box, and the asked-for check must end it after one Ok box.
TEST_F(RefreskoDialog, NothingNewEndsTheDialogWithABoxOnlyWhenAsked)
{
    ASSERT_TRUE(m_tree.AddPatch({1, 5}, "old"));
    ASSERT_TRUE(m_tree.AddPatch({1, 4}, "older"));
    struct Case {
        std::uint32_t command;
        size_t boxes;
    };
    // 1004 is the automatic check and expects no box; 1000 is the asked-for check and expects one
    // box, after which the dialog ends as well.
    for (const Case c : {Case{1004, 0}, Case{1000, 1}}) {
        m_ended = false;
        Open();
        // Made after Open and before the post, so it sees only this case's boxes.
        BoxAnswerer answerer([](const BoxAnswerer::Box&) { return QMessageBox::Ok; });
        ASSERT_TRUE(PostCommand(c.command));
        ASSERT_TRUE(WaitUntilEnded()) << c.command;
        ASSERT_EQ(answerer.Seen().size(), c.boxes) << c.command;
        // In both modes, string 108 stays in the status line.
        EXPECT_EQ(Status(), Text(108));
        if (c.boxes) {
            EXPECT_EQ(answerer.Seen()[0].text, QStringLiteral("Nessun aggiornamento trovato. Riprovare in seguito."));
            EXPECT_EQ(answerer.Seen()[0].title, QStringLiteral("Refresko"));
        }
        m_dialog.reset();
    }
}

// An asked-for check that fails reports the same string in a Critical box and in the status line.
// It sets progress back to 0 and leaves the dialog open with Install disabled.
TEST_F(RefreskoDialog, FailuresShowAStopBoxAndLeaveTheDialogOpen)
{
    struct Case {
        const char* title;
        std::function<void()> arrange;
        unsigned expected;
    };
    const Case cases[] = {
        {"nobody listens", [this] { m_tree.PointAtNoServer(); }, 107},
        {"no patch folder", [this] { m_tree.PointAtServer(); }, 110},
        // The server answers directly, so only a session that really goes through the proxy fails.
        {"through a proxy that is not there",
         [this] {
             UpdateSettings settings;
             settings.connectionType = UpdateSettings::kConnectionThroughProxy;
             settings.proxyServerPort = static_cast<std::uint16_t>(m_tree.Server().Port());
             // A free loopback port has no listener, so connecting to this proxy address fails and
             // the check reports 107, as with no server at all.
             settings.proxyServer = QStringLiteral("127.0.0.1:%1").arg(FreeLoopbackPort());
             SaveUpdateSettings(settings);
         },
         107},
    };
    // Arrangements are not undone between cases: the proxy case still runs against the tree as the
    // previous case left it pointed.
    for (const Case& c : cases) {
        c.arrange();
        Open();
        BoxAnswerer answerer([](const BoxAnswerer::Box&) { return QMessageBox::Ok; });
        ASSERT_TRUE(PostCommand(1000));
        ASSERT_TRUE(WaitFor([&] { return !answerer.Seen().empty(); }, kWaitMs)) << c.title;
        EXPECT_EQ(answerer.Seen()[0].text, Text(c.expected)) << c.title;
        EXPECT_EQ(answerer.Seen()[0].icon, QMessageBox::Critical) << c.title;
        // Waited for rather than read, because progress returns to 0 only after the stop box has
        // been answered.
        EXPECT_TRUE(WaitFor([this] { return Progress() == 0; })) << c.title;
        EXPECT_EQ(Status(), Text(c.expected)) << c.title;
        EXPECT_FALSE(m_ended) << c.title;
        // No patch was chosen, so there is nothing to install.
        EXPECT_FALSE(InstallButton()->isEnabled()) << c.title;
        m_dialog.reset();
    }
}

// An automatic check reports only a newer patch: its failure stays in the status line and ends the dialog.
TEST_F(RefreskoDialog, AnAutomaticCheckThatFailsEndsTheDialogWithoutABox)
{
    struct Case {
        const char* title;
        std::function<void()> arrange;
        unsigned expected;
    };
    const Case cases[] = {
        {"nobody listens", [this] { m_tree.PointAtNoServer(); }, 107},
        {"no patch folder", [this] { m_tree.PointAtServer(); }, 110},
    };
    // The cases are the first two of the interactive test, now with the automatic command.
    for (const Case& c : cases) {
        c.arrange();
        // The previous case's dialog ended, so the flag must be cleared before the next one opens.
        m_ended = false;
        Open();
        BoxAnswerer answerer([](const BoxAnswerer::Box&) { return QMessageBox::Ok; });
        ASSERT_TRUE(PostCommand(1004));
        // A box would be answered, and the dialog would stay open.
        const bool ended = WaitFor([&] { return m_ended || !answerer.Seen().empty(); }, kWaitMs);
        EXPECT_TRUE(ended && m_ended) << c.title;
        EXPECT_TRUE(answerer.Seen().empty()) << c.title;
        // The failure's text still reaches the status line although no box shows it, and progress
        // still returns to 0.
        EXPECT_EQ(Status(), Text(c.expected)) << c.title;
        EXPECT_EQ(Progress(), 0) << c.title;
        m_dialog.reset();
    }
}

TEST_F(RefreskoDialog, DecliningKeepsTheChoiceInteractivelyAndEndsAnAutomaticCheck)
{
    // From 1.5, build 7 of series 1 is chosen over series 2, and its listed size of 5000 is the
    // one asserted below.
    ASSERT_TRUE(m_tree.AddPatch({1, 7}, QByteArray(5000, 'p')));
    ASSERT_TRUE(m_tree.AddPatch({2, 1}, "next series"));
    Open();
    // After the check, Settings().ftpMode reads 1 for this unchecked box.
    m_dialog->findChild<QCheckBox*>(QStringLiteral("1005"))->setChecked(false);  // active mode
    {
        BoxAnswerer answerer([](const BoxAnswerer::Box&) { return QMessageBox::No; });
        ASSERT_TRUE(PostCommand(1000));
        // Install is enabled once a patch is chosen, even after No, so this marks the moment the
        // single box has been answered.
        ASSERT_TRUE(WaitFor([&] { return InstallButton()->isEnabled(); }, kWaitMs));
        ASSERT_EQ(answerer.Seen().size(), 1u);
        // String 118 is both the question's text and what stays in the status line after
        // declining.
        EXPECT_EQ(answerer.Seen()[0].text, Text(118));
        EXPECT_EQ(Status(), Text(118));
    }
    // Declining an asked-for check keeps the dialog open and the choice ready for Install.
    EXPECT_FALSE(m_ended);
    ASSERT_TRUE(m_dialog->ChosenUpdate());
    EXPECT_EQ(m_dialog->ChosenUpdate()->version.build, 7);
    EXPECT_EQ(m_dialog->ChosenUpdate()->size, 5000);
    EXPECT_EQ(m_dialog->Settings().ftpMode, 1);
    ASSERT_TRUE(SaveScreenshot(*m_dialog, QStringLiteral("refresko-update-found")));

    // The automatic check finds the same patch and asks once; on No it ends the dialog, as
    // CheckForUpdates states.
    BoxAnswerer answerer([](const BoxAnswerer::Box&) { return QMessageBox::No; });
    ASSERT_TRUE(PostCommand(1004));
    ASSERT_TRUE(WaitUntilEnded());
    EXPECT_EQ(answerer.Seen().size(), 1u);
}

TEST_F(RefreskoDialog, APatchCutShortAfterTheListingIsNeitherKeptNorRun)
{
    // If it were run, the marker script would create ran.txt. The padding makes half the patch
    // clearly shorter than its listed size.
    const QByteArray patch = UpdaterTestSuite::MarkerScript(QStringLiteral("ran.txt")) + QByteArray(20000, '#');
    ASSERT_TRUE(m_tree.AddPatch({2, 1}, patch));
    // With 1.23 installed, the only newer patch is 2.1 of the next series.
    m_tree.Install({1, 23});
    Open();
    // The question (string 111) comes after the listing has given the full size. The server's file
    // is then replaced by its first half, so the download ends short of that size. Yes answers the
    // question and Ok any other box.
    BoxAnswerer answerer([this, &patch](const BoxAnswerer::Box& box) {
        if (box.text == Text(111))
            m_tree.AddPatch({2, 1}, patch.first(patch.size() / 2));
        return box.text == Text(111) ? QMessageBox::Yes : QMessageBox::Ok;
    });
    ASSERT_TRUE(PostCommand(1004));
    ASSERT_TRUE(WaitFor([&] { return answerer.Seen().size() == 2; }, kWaitMs));
    // String 113 is the failure of the short download.
    EXPECT_EQ(answerer.Seen()[1].text, Text(113));
    EXPECT_TRUE(WaitFor([this] { return Progress() == 0; }));
    EXPECT_FALSE(m_ended);
    // Accepting the question leaves automatic mode, so the failure keeps the dialog open as an
    // asked-for check would.
    EXPECT_FALSE(m_dialog->IsAutomatic());
    const QString shared = m_tree.Suite().SharedFolder();
    EXPECT_FALSE(QFileInfo::exists(shared + QStringLiteral("LastUpdate.exe")));
    // No file with the LastUpdate prefix remains, hidden ones included, so no partial download is
    // left behind.
    EXPECT_EQ(QDir(shared).entryList({QStringLiteral("LastUpdate*")}, QDir::Files | QDir::Hidden), QStringList());
    EXPECT_FALSE(QFileInfo::exists(shared + QStringLiteral("ran.txt")));
    // The stored series is still 1, not the 2 of the patch that failed.
    EXPECT_EQ(m_dialog->Settings().series, 1);
}

TEST_F(RefreskoDialog, EndingWhileTheQuestionIsOpenClosesItAndInstallsNothing)
{
    ASSERT_TRUE(m_tree.AddPatch({1, 6}, "patch"));
    Open();
    // The answerer ends the dialog while its box is up, as a termination request would, and gives
    // no answer.
    BoxAnswerer answerer([this](const BoxAnswerer::Box&) {
        m_dialog->OnTerminationRequested();
        return QMessageBox::NoButton;
    });
    ASSERT_TRUE(PostCommand(1000));
    ASSERT_TRUE(WaitUntilEnded());
    // Whatever was still posted finds an ending dialog.
    QCoreApplication::processEvents();
    EXPECT_EQ(answerer.Seen().size(), 1u);
    // The dialog ends by rejection, and the patch never reaches the shared folder.
    EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(QFileInfo::exists(m_tree.Suite().SharedFolder() + QStringLiteral("LastUpdate.exe")));
}

// A stand-in for a running program of the suite, registered under a window class.
class TestWindow {
public:
    // The helper gets this program's path, the window class and an output file named after the
    // class. Once registered it creates output.ready, and it writes there the message it received.
    TestWindow(const QString& windowClass, const QString& folder) : m_output(folder + windowClass + QStringLiteral(".txt"))
    {
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(BuildTreePath(QStringLiteral(TEST_WINDOW_PATH)), {ProgramFilePath(), windowClass, m_output});
    }
    ~TestWindow()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kWaitMs);
        }
    }
    bool WaitUntilRegistered() { return WaitFor([this] { return QFileInfo::exists(m_output + QStringLiteral(".ready")); }, kWaitMs); }
    // "message wParam lParam" of what it received, and when.
    bool Received(QString& message, qint64& atMs)
    {
        // The helper exits after it receives a message, so waiting for it to finish comes before
        // reading the file.
        if (!m_process.waitForFinished(kWaitMs))
            return false;
        const QStringList parts = QString::fromLatin1(ReadWholeFile(m_output)).trimmed().split(u' ');
        // Exactly four fields are expected: message, wParam, lParam and the time in ms. Any other
        // count is a failure.
        if (parts.size() != 4)
            return false;
        message = parts.first(3).join(u' ');
        atMs = parts[3].toLongLong();
        return true;
    }

private:
    QString m_output;
    QProcess m_process;
};

TEST_F(RefreskoDialog, AWholeUpdateClosesTheSuiteRunsThePatchAndStartsTheConsole)
{
    const QString shared = m_tree.Suite().SharedFolder();
    const QString suite = m_tree.Suite().SuiteFolder();
    // The patch and the console program are both marker scripts. Each writes its working folder to
    // its own file, ran.txt in the shared folder and console.txt in the console's folder.
    ASSERT_TRUE(m_tree.AddPatch({1, 9}, UpdaterTestSuite::MarkerScript(QStringLiteral("ran.txt"))));
    ASSERT_TRUE(WriteExecutable(suite + QStringLiteral("Pultex/Pultex"), UpdaterTestSuite::MarkerScript(QStringLiteral("console.txt"))));
    QTemporaryDir windowsOutput;
    // Two windows are registered under window classes the updater closes. Both must receive a
    // message before the patch runs.
    TestWindow console(QStringLiteral("Pultex"), windowsOutput.path() + u'/');
    TestWindow operatorConsole(QStringLiteral("Fonivra"), windowsOutput.path() + u'/');
    ASSERT_TRUE(console.WaitUntilRegistered());
    ASSERT_TRUE(operatorConsole.WaitUntilRegistered());

    Open();
    // Yes to question 111, Ok to the warning that lists what will be stopped.
    BoxAnswerer answerer([](const BoxAnswerer::Box& box) {
        return box.text == Text(111) ? QMessageBox::Yes : QMessageBox::Ok;
    });
    ASSERT_TRUE(PostCommand(1004));
    ASSERT_TRUE(WaitUntilEnded());

    ASSERT_EQ(answerer.Seen().size(), 2u);
    EXPECT_EQ(answerer.Seen()[0].text, Text(111));
    EXPECT_EQ(answerer.Seen()[1].text, QStringLiteral("I seguenti applicativi/servizi verranno interrotti:\n"
                                                      "- Pultex Engine\n- Fonivra\n- Pultex TAPI Driver\n"
                                                      "- Fonivra Contacts Plug-In\n- Fonivra Voice Box Plug-In\n"
                                                      "- Fonivra Recorder Plug-In\n"));
    EXPECT_EQ(answerer.Seen()[1].icon, QMessageBox::Warning);

    QString consoleMessage;
    QString operatorMessage;
    qint64 consoleAt = 0;
    qint64 operatorAt = 0;
    ASSERT_TRUE(console.Received(consoleMessage, consoleAt));
    ASSERT_TRUE(operatorConsole.Received(operatorMessage, operatorAt));
    // Both programs receive the same message, wParam and lParam.
    EXPECT_EQ(consoleMessage, QStringLiteral("273 57602 0"));
    EXPECT_EQ(operatorMessage, QStringLiteral("273 57602 0"));
    EXPECT_GE(operatorAt - consoleAt, 1900);  // each closed program is given two seconds

    const QString patch = shared + QStringLiteral("LastUpdate.exe");
    // With the User bits masked out, exactly owner read, write and execute remain: the patch that
    // is run has no group or other access.
    EXPECT_EQ(QFileInfo(patch).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The patch ran with the shared folder as its working folder, compared after links are
    // resolved.
    EXPECT_EQ(ReadWholeFile(shared + QStringLiteral("ran.txt")).trimmed(), QDir(shared).canonicalPath().toUtf8());
    UpdateSettings stored;
    ASSERT_TRUE(LoadUpdateSettings(stored));
    // After the run, the stored version is the patch's 1.9.
    EXPECT_EQ(stored.series, 1);
    EXPECT_EQ(stored.build, 9);
    const QString consoleFolder = suite + QStringLiteral("Pultex/");
    // The started console writes its folder there: wait for the text, not only for the file.
    ASSERT_TRUE(WaitFor([&] { return !ReadWholeFile(consoleFolder + QStringLiteral("console.txt")).trimmed().isEmpty(); },
                        kWaitMs));
    EXPECT_EQ(ReadWholeFile(consoleFolder + QStringLiteral("console.txt")).trimmed(), QDir(consoleFolder).canonicalPath().toUtf8());
}

TEST_F(RefreskoDialog, ShowsItsTextsAndItsAboutBox)
{
    Open();
    EXPECT_EQ(m_dialog->windowTitle(), QStringLiteral("Refresko"));
    EXPECT_EQ(m_dialog->findChild<QLabel*>(QStringLiteral("1076"))->text(), QStringLiteral("Refresko 1.0.1.19"));
    EXPECT_EQ(m_dialog->findChild<QCheckBox*>(QStringLiteral("1005"))->text(), QStringLiteral("Connessione FTP passiva"));
    EXPECT_TRUE(m_dialog->findChild<QCheckBox*>(QStringLiteral("1005"))->isChecked());
    EXPECT_FALSE(InstallButton()->isEnabled());
    // The automatic-check button exists but is hidden, so command 1004 arrives only by posting.
    EXPECT_FALSE(m_dialog->findChild<QPushButton*>(QStringLiteral("1004"))->isVisible());
    ASSERT_TRUE(SaveScreenshot(*m_dialog, QStringLiteral("refresko")));

    QString aboutShown;
    // Polls every 10 ms for the modal about box. It records the box's object name, takes a
    // screenshot and accepts the box, so that the handling of the post can return.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!about || !about->isVisible())
            return;
        aboutShown = about->objectName();
        SaveScreenshot(*about, QStringLiteral("refresko-about"));
        about->accept();
    });
    watcher.start(10);
    // Posts message 0x0112 with wParam 16, the value of kAboutCommand, to the window found by its
    // title.
    ASSERT_TRUE(SuiteIpc::Post(SuiteIpc::Key::WindowTitle, QStringLiteral("Refresko"), 0x0112, 16, 0));
    ASSERT_TRUE(WaitFor([&] { return !aboutShown.isEmpty(); }, kWaitMs));
    EXPECT_EQ(aboutShown, QStringLiteral("100"));
}

TEST_F(RefreskoDialog, SpeaksTheLanguageOfTheInstallation)
{
    // Loaded first, so the save changes only the language. That language overrides the Italian set
    // in SetUp once the dialog opens.
    InstallationSettings installation;
    installation.Load();
    installation.SetLanguage(kLanguageEnglish);
    ASSERT_TRUE(installation.Save());
    Open();
    EXPECT_EQ(m_dialog->findChild<QCheckBox*>(QStringLiteral("1005"))->text(), QStringLiteral("Passive FTP connection"));
    EXPECT_EQ(m_dialog->findChild<QPushButton*>(QStringLiteral("1000"))->text(), QStringLiteral("Check for updates"));
    // The country label 1080 also follows the installation's language.
    EXPECT_EQ(m_dialog->findChild<QLabel*>(QStringLiteral("1080"))->text(), QStringLiteral("Italy"));
    ASSERT_TRUE(SaveScreenshot(*m_dialog, QStringLiteral("refresko-english")));
}

}  // namespace
