// The PC phone against Simulvex through Pultex: what each key sends by the own extension's state, the
// two call sequences by the dial string's start, redial, Backspace and Delete, failures shown with the
// wait box closed after them, and both layouts in the frame in both languages.
#include "clippedtextcheck.h"
#include "buildtreepaths.h"
#include "extbutton.h"
#include "folders.h"
#include "keypaddisplay.h"
#include "language.h"
#include "objectwindowsfixture.h"
#include "pcphoneframe.h"
#include "pcphoneview.h"

#include <QFile>
#include <QTcpServer>

namespace {

using namespace objectwindows;

// Tests CPCPhoneView against the fixture's engine and PBX simulator. It checks how digit keys and
// the call, flash, hang-up and redial commands behave in each state of the own extension, reading
// back the requests the engine received, the pauses taken between them and the wait box's progress
// events. Each test first starts the fixture and returns early when that was skipped or failed
// fatally. OpenView keeps the view in m_view so TearDown can destroy it first, Press clicks a key
// by its identifier, and OwnDigits reads the own extension's digits from the status table.
class PcPhoneViewTest : public ObjectWindowsTest {
protected:
    // The window's timer draws with the database: it goes before the engine and the database do.
    void TearDown() override
    {
        m_view.reset();
        ObjectWindowsTest::TearDown();
    }
    CPCPhoneView* OpenView()
    {
        m_view = std::make_unique<CPCPhoneView>(m_context);
        m_view->show();
        return m_view.get();
    }
    void Press(std::uint32_t key)
    {
        // Key gives null for an identifier without a button; ASSERT_NE then returns from this
        // helper only, and the test goes on.
        CExtButton* button = m_view->Key(key);
        ASSERT_NE(button, nullptr) << key;
        button->click();
    }
    QByteArray OwnDigits() const
    {
        return m_state.tables.extensionStatus[static_cast<std::size_t>(kOwnExtension)].Digits();
    }

    std::unique_ptr<CPCPhoneView> m_view;
};

// The key that adds '5' to the dial string, as the first test shows.
constexpr std::uint32_t kKey5 = 1004;

TEST_P(PcPhoneViewTest, DigitKeysCollectTheDialStringWhenReadyAndGoToThePbxInACall)
{
    Start();
    if (IsSkipped() || HasFatalFailure())
        return;
    OpenView();
    // While ready, keys 1004, 1010 and 1011 give '5', '0' and '#': they build the dial string, the
    // peer text and the display's second line, and send nothing to the engine.
    Press(kKey5);
    Press(1010);
    Press(1011);
    EXPECT_EQ(m_view->DialString(), QStringLiteral("50#"));
    EXPECT_EQ(m_state.ownExtensionPeerText, QStringLiteral("50#"));
    EXPECT_EQ(m_view->Display()->SecondLine(), QStringLiteral("50#"));
    EXPECT_EQ(Requests(), QStringList());

    // Not ready or in an external call, a digit key sends nothing.
    for (const std::uint8_t own : {kStateNotReady, kStateExternalCall}) {
        SetOwnState(own);
        Press(kKey5);
        EXPECT_EQ(Requests(), QStringList()) << int(own);
    }
    SetOwnState(kStateConnected);
    Press(kKey5);
    // Connected, the digit goes to the engine as a one-digit request; Requests drains the list, so
    // each check sees only what came since the last one.
    EXPECT_EQ(Requests(), QStringList{QStringLiteral("5")});
    Simulvex(QStringLiteral("hangup %1").arg(kOwnExtension));
    // The hang-up's own events come first, or they would clear the digit that follows.
    ASSERT_TRUE(DispatchUntil([this] {
        return m_state.tables.extensionStatus[static_cast<std::size_t>(kOwnExtension)]
                   .bytes[ExtensionEntry::kStateOffset] == kStateReady;
    }));
    // Dialling, the digit also goes to every console as a dialled-digit event.
    SetOwnState(kStateDialling);
    // Key 1008 sends '9'; DispatchUntil then waits until the dialled-digit event has appended it
    // to the own extension's digits.
    Press(1008);
    EXPECT_EQ(Requests(), QStringList{QStringLiteral("9")});
    EXPECT_TRUE(DispatchUntil([this] { return OwnDigits().endsWith('9'); })) << OwnDigits().toStdString();
    // A single digit opens no wait box.
    EXPECT_TRUE(m_progress.events.isEmpty()) << m_progress.events.join(u',').toStdString();
}

TEST_P(PcPhoneViewTest, TheCallKeyTakesTheSequenceOfTheDialStringsStart)
{
    Start();
    if (IsSkipped() || HasFatalFailure())
        return;
    OpenView();
    // Ready without a dial string: nothing.
    Press(CPCPhoneView::kCallCommand);
    EXPECT_EQ(Requests(), QStringList());
    EXPECT_TRUE(m_progress.events.isEmpty());

    using Pauses = std::vector<std::chrono::milliseconds>;
    struct Case {
        const char* dial;
        bool flashFirst;
        QStringList requests;
        Pauses pauses;
    };
    const QString on = QStringLiteral("key64 on");
    const QString off = QStringLiteral("offhook");
    // In these cases 8612, 0612, *21 and 612 are dialled before key 64 with 1000 ms pauses, while
    // 812, #21 and 203 are dialled after it with 500 ms pauses; the flash prefixes the digits with
    // F and adds one more 1000 ms pause.
    const Case cases[] = {
        {"8612", false, {off, QStringLiteral("8612"), on}, {1000ms}},
        {"0612", false, {off, QStringLiteral("0612"), on}, {1000ms}},
        {"*21", false, {off, QStringLiteral("*21"), on}, {1000ms}},
        {"612", true, {off, QStringLiteral("F612"), on}, {1000ms, 1000ms}},
        {"812", false, {off, on, QStringLiteral("812")}, {500ms, 500ms}},
        {"#21", false, {off, on, QStringLiteral("#21")}, {500ms, 500ms}},
        {"203", true, {off, on, QStringLiteral("F203")}, {500ms, 500ms, 1000ms}},
    };
    auto& programming = m_state.tables.extensionProgramming[static_cast<std::size_t>(kOwnExtension)];
    for (const Case& c : cases) {
        // Byte 2 of the own extension's programming turns the leading flash on for this case.
        programming[2] = c.flashFirst ? 1 : 0;
        // The call key dials the peer text, which each case sets directly.
        m_state.ownExtensionPeerText = QString::fromLatin1(c.dial);
        // Cleared so that each case checks only its own pauses and events.
        m_pauses.clear();
        m_progress.events.clear();
        Press(CPCPhoneView::kCallCommand);
        EXPECT_EQ(Requests(), c.requests) << c.dial;
        EXPECT_EQ(m_pauses, c.pauses) << c.dial;
        // Every call opens the wait box with its message and then closes it.
        EXPECT_EQ(m_progress.events, (QStringList{QStringLiteral("wait Attendere prego..."), QStringLiteral("closed")}))
            << c.dial;
        // The dial string stays for the frame to replace from the extension's new state.
        EXPECT_EQ(m_view->DialString(), QString::fromLatin1(c.dial));
        Simulvex(QStringLiteral("hangup %1").arg(kOwnExtension));
        // Discards the hang-up's requests so the next case starts from an empty list.
        Requests();
    }
    // Reset so that the answer, flash and hang-up steps below run without the programmed flash.
    programming[2] = 0;

    // Ringing, the call key answers; hang-up and flash in a call.
    SetOwnState(kStateIncomingCall);
    Press(CPCPhoneView::kCallCommand);
    // Ringing, the call key answers with off-hook and then key 64 on.
    EXPECT_EQ(Requests(), (QStringList{off, on}));
    SetOwnState(kStateConnected);
    Press(CPCPhoneView::kFlashCommand);
    Press(CPCPhoneView::kHangUpCommand);
    // Flash sends F; hang-up sends on-hook and then key 64 off.
    EXPECT_EQ(Requests(), (QStringList{QStringLiteral("F"), QStringLiteral("onhook"), QStringLiteral("key64 off")}));
    SetOwnState(kStateReady);
    Press(CPCPhoneView::kFlashCommand);
    // While ready, flash sends nothing.
    EXPECT_EQ(Requests(), QStringList());
}

TEST_P(PcPhoneViewTest, RedialBackspaceAndDeleteOnlyWhileReady)
{
    Start();
    if (IsSkipped() || HasFatalFailure())
        return;
    OpenView();
    m_state.lastNumber = QStringLiteral("8612");
    SetOwnState(kStateConnected);
    // Connected, redial neither sends anything nor fills the dial string.
    Press(CPCPhoneView::kRedialCommand);
    EXPECT_EQ(Requests(), QStringList());
    EXPECT_EQ(m_view->DialString(), QString());

    SetOwnState(kStateReady);
    // Backspace and clear on an empty dial string leave it empty.
    m_view->DeleteLastDigit();
    m_view->ClearDialString();
    EXPECT_EQ(m_view->DialString(), QString());
    Press(kKey5);
    Press(kKey5);
    // Backspace removes only the second of the two 5s.
    m_view->DeleteLastDigit();
    EXPECT_EQ(m_view->DialString(), QStringLiteral("5"));
    m_view->ClearDialString();
    EXPECT_EQ(m_view->Display()->SecondLine(), QString());

    // While ready, redial copies the last number into the dial string and dials it with the same
    // three requests as the 8612 call case.
    Press(CPCPhoneView::kRedialCommand);
    EXPECT_EQ(m_view->DialString(), QStringLiteral("8612"));
    EXPECT_EQ(Requests(), (QStringList{QStringLiteral("offhook"), QStringLiteral("8612"), QStringLiteral("key64 on")}));
}

TEST_P(PcPhoneViewTest, AFailureIsShownBeforeTheWaitBoxCloses)
{
    Start();
    if (IsSkipped() || HasFatalFailure())
        return;
    OpenView();
    // Listening and then closing leaves a local port that refuses connections, so a client bound
    // to it cannot reach an engine.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    auto unreachable = std::make_unique<CEngineClient>("127.0.0.1", closed.serverPort());
    closed.close();
    // The fixture's client is swapped out for the call and swapped back before the final request
    // check.
    std::swap(m_client, unreachable);
    m_state.ownExtensionPeerText = QStringLiteral("8612");
    Press(CPCPhoneView::kCallCommand);
    // Three events in order (wait, error, closed) show that the failure appears while the wait box
    // is still open.
    ASSERT_EQ(m_progress.events.size(), 3) << m_progress.events.join(u',').toStdString();
    EXPECT_EQ(m_progress.events.at(0), QStringLiteral("wait Attendere prego..."));
    EXPECT_TRUE(m_progress.events.at(1).startsWith(QStringLiteral("error ")));
    EXPECT_EQ(m_progress.events.at(2), QStringLiteral("closed"));
    std::swap(m_client, unreachable);
    // The fixture's engine received nothing from the failed call.
    EXPECT_EQ(Requests(), QStringList());
}

TEST_P(PcPhoneViewTest, BothLayoutsInTheFrameInBothLanguages)
{
    Start();
    if (IsSkipped() || HasFatalFailure())
        return;
    m_state.ownExtensionPeerText = QStringLiteral("0612345");
    // The keypad's picture as the suite installs it.
    const QString picture = GetSharedFolder() + CPCPhoneView::kBackgroundFile;
    // The view's background file is copied from the source tree into the shared folder.
    ASSERT_TRUE(QFile::copy(SourceTreePath(QStringLiteral(SUITE_SHARED_ASSETS "/")) + CPCPhoneView::kBackgroundFile,
                            picture));
    for (const int language : {kLanguageItalian, kLanguageEnglish}) {
        SetLanguage(language);
        for (const bool strip : {true, false}) {
            // Option 1 selects the strip layout and 0 the keypad, as the IsStripLayout check
            // confirms.
            m_records.main.SetPcPhoneOption(strip ? 1 : 0);
            CMainFrame& frame = Frame();
            // Opens the phone's subwindow; the toggle at the end of the pass closes it again.
            frame.ToggleWindow(ObjectWindow::PcPhone);
            auto sub = qobject_cast<CPCPhoneFrame*>(frame.SubWindow(ObjectWindow::PcPhone));
            ASSERT_NE(sub, nullptr);
            CPCPhoneView* phone = frame.PcPhoneView();
            ASSERT_TRUE(WaitFor([&] { return sub->isVisible(); }));
            EXPECT_EQ(phone->IsStripLayout(), strip);
            // Only the strip layout is frameless, and neither layout has minimise or maximise
            // buttons.
            EXPECT_EQ(bool(sub->windowFlags() & Qt::FramelessWindowHint), strip);
            EXPECT_FALSE(sub->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
            // The title is resource string 10017 and the own extension's name, joined by " - ".
            EXPECT_EQ(sub->windowTitle(), LoadResString(10017) + QStringLiteral(" - ") + m_context.ExtensionName(kOwnExtension));
            // The peer text set before the loops shows on the second line in both layouts and both
            // languages.
            EXPECT_EQ(phone->Display()->SecondLine(), QStringLiteral("0612345"));
            // Every key and the display lie inside the window the frame gives the phone.
            for (std::uint32_t id : {1000u, 1011u, 1012u, 1013u, 1015u, 1016u})
                EXPECT_TRUE(phone->rect().contains(phone->Key(id)->geometry())) << id << " strip " << strip;
            EXPECT_TRUE(phone->rect().contains(phone->Display()->geometry()));
            EXPECT_TRUE(HasNoClippedText(*sub));
            SaveScreenshot(*sub, QStringLiteral("pcphoneview_%1_%2").arg(strip ? "strip" : "keypad").arg(language));
            frame.ToggleWindow(ObjectWindow::PcPhone);
        }
    }
    // Italian is set back for the tests that follow.
    SetLanguage(kLanguageItalian);
}

INSTANTIATE_CONSOLE_WINDOWS_TEST(PcPhoneViewTest);

}  // namespace
