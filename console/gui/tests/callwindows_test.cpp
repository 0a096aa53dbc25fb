/*
 * Widget tests for the incoming-call popup and the call balloon it owns, each run over a CallSuite
 * so that pictures and sound come from a temporary Shared folder. The balloon tests check its
 * placement at the work area's top-right, equal-width buttons, that the user cannot close it, that
 * it appears without taking focus, and where its buttons' posts end up. The popup tests drive
 * SetCallState through a table of states and check texts, buttons, picture and title. They also
 * check ring counting, the allow and hide gating, and the layout with and without the background
 * picture.
 */
#include "callballoondlg.h"
#include "callwindows.h"
#include "extbutton.h"
#include "gif89a.h"
#include "incomingcalldlg.h"

#include "findwindow.h"
#include "language.h"
#include "stringtable.h"
#include "tempsuite.h"
#include "waitfor.h"
#include "widgettesting.h"
#include "workarea.h"

#include "qstringprinter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

const QString kCaller = QStringLiteral("0612345678");
const QString kCallerLine = QStringLiteral("(Esterna 1)  Rossi Mario");

// Strings come from the resource table for the current language, so expectations follow
// SetLanguage.
QString Text(unsigned id) { return LoadResString(id); }

// The balloon hangs from the work area's top-right corner, away from the operator console's external
// lines along the bottom of its frame and from its call popup in the bottom-right corner: long texts widen
// it to the left.
TEST(CallBalloon, LongTextsWidenItToTheLeftAndTheButtonsShareTheWidth)
{
    CallSuite suite;
    QWidget owner;
    CCallBalloonDlg balloon(&owner);
    EXPECT_EQ(balloon.windowTitle(), QStringLiteral(" Pultex"));
    EXPECT_TRUE(balloon.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(balloon.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(balloon.HasBackground());
    // Placement is measured against the primary screen's available geometry, which leaves out
    // areas such as taskbars.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();

    struct Case {
        QString line1, line2, line3;
    };
    // A default QRect is invalid, so the first case skips the leftward check.
    QRect previous;
    // Only the third line grows, from one character to a long caller line, so each balloon is at
    // least as wide as the last; with the right edge fixed, the left edge can only stay or move
    // left.
    for (const Case& c : {Case{Text(10069), QStringLiteral("12"), QStringLiteral("A")},
                          Case{Text(10069), kCaller, kCallerLine},
                          Case{Text(10069), kCaller, kCallerLine + QStringLiteral(" - Ufficio commerciale, sede di Milano")}}) {
        balloon.SetTexts(c.line1, c.line2, c.line3);
        const QRect geometry = balloon.geometry();
        // The right edge and the top come from the frame and caption-band sizes, whatever the text
        // width.
        EXPECT_EQ(geometry.right(), work.right() - CCallBalloonDlg::kDialogFrame);
        EXPECT_EQ(geometry.top(), work.top() + CCallBalloonDlg::kDialogFrame + CCallBalloonDlg::kCaptionBand);
        if (previous.isValid()) {
            EXPECT_LE(geometry.left(), previous.left());
        }
        previous = geometry;

        const QFontMetrics metrics(balloon.ControlFont(0));
        // A 10-pixel margin on each side leaves the content width, and the third line must fit
        // inside it.
        const int content = geometry.width() - 20;
        EXPECT_GE(content, metrics.horizontalAdvance(c.line3));
        // Three buttons share the content width minus two 10-pixel gaps. For content 300: share
        // (300-20)/3 = 93, buttons at x 10, 113 and 216, the last ending at 309. Integer division
        // can leave up to 2 pixels unused.
        const int share = (content - 20) / 3;
        const int top = balloon.Button(CCallBalloonDlg::kAcceptButton)->y();
        int x = 10;
        for (int id : {CCallBalloonDlg::kAcceptButton, CCallBalloonDlg::kRejectButton, CCallBalloonDlg::kShowButton}) {
            CExtButton* button = balloon.Button(id);
            EXPECT_EQ(button->geometry(), QRect(x, top, share, button->height())) << id;
            x += share + 10;
        }
    }
    // Even the widest case stays narrower than the work area.
    EXPECT_LT(previous.width(), work.width());
    balloon.show();
    EXPECT_TRUE(SaveScreenshot(balloon, QStringLiteral("callballoon")));
}

TEST(CallBalloon, ButtonFacesTakeTheLaidOutWidthAndTheBalloonStaysInTheWorkArea)
{
    CallSuite suite;
    const QString longCaller = QStringLiteral("(Esterna 1)  Ufficio commerciale Rossi Mario, sede di Milano");
    ASSERT_EQ(longCaller.size(), 60);
    // Both languages are tried because the button captions differ in width between them.
    for (int language : {kLanguageItalian, kLanguageEnglish}) {
        SetLanguage(language);
        QWidget owner;
        CCallBalloonDlg balloon(&owner);
        for (const QString& caller : {kCallerLine, longCaller}) {
            balloon.SetTexts(Text(10069), caller, kCaller);
            balloon.show();
            for (int id : {CCallBalloonDlg::kAcceptButton, CCallBalloonDlg::kRejectButton, CCallBalloonDlg::kShowButton}) {
                CExtButton* button = balloon.Button(id);
                // Each button's painted face must match its laid-out size, and its caption in the
                // small font must fit in its width.
                EXPECT_EQ(button->FaceSize(), button->size()) << id;
                EXPECT_LE(QFontMetrics(button->SmallFont()).horizontalAdvance(button->text()), button->width()) << id;
                EXPECT_TRUE(balloon.rect().contains(button->geometry())) << id;
            }
            const QRect work = DesktopWorkArea(QGuiApplication::primaryScreen());
            // frameGeometry includes the window frame, so the whole window must lie in the work
            // area, not just its client part.
            EXPECT_TRUE(work.contains(balloon.frameGeometry())) << caller.toStdString();
        }
        EXPECT_TRUE(SaveScreenshot(balloon, QStringLiteral("callballoon_long_caller_%1")
                                                .arg(language == kLanguageEnglish ? QStringLiteral("en") : QStringLiteral("it"))));
    }
    // Restores Italian, so the tests that follow start in the same language as the earlier ones.
    SetLanguage(kLanguageItalian);
}

TEST(CallBalloon, CannotBeClosedByTheUser)
{
    CallSuite suite;
    QWidget owner;
    CCallBalloonDlg balloon(&owner);
    balloon.show();
    // close() returns false when the close is refused, and the balloon stays visible.
    EXPECT_FALSE(balloon.close());
    EXPECT_TRUE(balloon.isVisible());
}

TEST(CallBalloon, RingingShowsItWithoutTakingTheFocus)
{
    CallSuite suite;
    QWidget editor;
    editor.setWindowTitle(QStringLiteral("the user's work"));
    editor.show();
    editor.activateWindow();
    // The editor must be active first, or the later activeWindow check would prove nothing.
    ASSERT_TRUE(WaitFor([&editor] { return QApplication::activeWindow() == &editor; }));

    Popup popup;
    popup.dialog->AllowPopup();
    // State 3 takes headline 10069 and enables Accept, as the state table below also checks; with
    // the popup allowed, the balloon appears rather than the popup itself.
    popup.dialog->SetCallState(3, kCaller, kCallerLine);
    CCallBalloonDlg* balloon = popup.dialog->Balloon();
    EXPECT_TRUE(balloon->isVisible());
    EXPECT_TRUE(balloon->m_shown);
    EXPECT_FALSE(balloon->m_firstShow);
    // Pending events run first, so an activation that the balloon caused would show up in the
    // check that follows.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &editor);
    EXPECT_EQ(balloon->Line(0), Text(10069));
    // SetCallState takes line2 before line1, so the balloon's second line is kCallerLine and its
    // third is kCaller; the incoming text joins all three with newlines.
    EXPECT_EQ(balloon->Line(1), kCallerLine);
    EXPECT_EQ(balloon->Line(2), kCaller);
    EXPECT_EQ(popup.incomingText, Text(10069) + u'\n' + kCallerLine + u'\n' + kCaller);
    EXPECT_TRUE(SaveScreenshot(*balloon, QStringLiteral("callballoon_ringing")));
}

TEST(CallBalloon, ButtonsReachThePopupAndThroughItTheView)
{
    CallSuite suite;
    Popup popup;
    popup.dialog->AllowPopup();
    popup.dialog->SetCallState(3, kCaller, kCallerLine);
    CCallBalloonDlg* balloon = popup.dialog->Balloon();
    // The balloon's clicks are delivered before the popup's own buttons are clicked, so the view
    // receives the same pair of posts twice, in that order.
    balloon->Button(CCallBalloonDlg::kAcceptButton)->click();
    balloon->Button(CCallBalloonDlg::kRejectButton)->click();
    popup.Deliver();
    popup.dialog->AcceptButton()->click();
    popup.dialog->RejectButton()->click();
    // Each click posts the same message and lParam; only wParam, the button id, differs, and it is
    // the same for the balloon's buttons as for the popup's.
    const std::vector<Posted> expected = {{WM_USER + 101, 1059, 0x2222}, {WM_USER + 101, 1060, 0x2222},
                                          {WM_USER + 101, 1059, 0x2222}, {WM_USER + 101, 1060, 0x2222}};
    EXPECT_EQ(popup.view.posted, expected);
}

TEST(CallBalloon, ShowBringsTheOperatorConsoleForwardOrElseTheWholePopup)
{
    CallSuite suite;
    Popup popup;
    popup.dialog->AllowPopup();
    popup.dialog->SetCallState(3, kCaller, kCallerLine);
    CCallBalloonDlg* balloon = popup.dialog->Balloon();
    {
        RecordingTarget operatorConsole;
        // While a window is registered under kFonivraTitle, Show posts to it and the popup stays
        // hidden; after the block, with that registration gone, Show falls back to the popup.
        auto registration = SuiteIpc::Register(SuiteIpc::Key::WindowTitle, kFonivraTitle, operatorConsole);
        ASSERT_TRUE(registration);
        balloon->Button(CCallBalloonDlg::kShowButton)->click();
        // The post is waited for rather than assumed to arrive synchronously.
        ASSERT_TRUE(WaitFor([&operatorConsole] { return !operatorConsole.posted.empty(); }));
        EXPECT_EQ(operatorConsole.posted, (std::vector<Posted>{{WM_USER + 101, 0, 515}}));
        popup.Deliver();
        EXPECT_TRUE(balloon->isVisible());
        EXPECT_FALSE(popup.dialog->IsShown());
    }
    // With no console registered, Show brings up the whole popup and hides the balloon.
    balloon->Button(CCallBalloonDlg::kShowButton)->click();
    popup.Deliver();
    EXPECT_TRUE(popup.dialog->IsShown());
    EXPECT_TRUE(popup.dialog->isVisible());
    EXPECT_FALSE(balloon->isVisible());
    EXPECT_FALSE(balloon->m_shown);
}

TEST(IncomingCallPopup, TheRingSoundPlaysOncePerPopupUnlessMuted)
{
    CallSuite suite;
    for (bool muted : {false, true}) {
        Popup popup;
        // The ringMuted lambda reads this field each time it is called.
        popup.muted = muted;
        popup.dialog->AllowPopup();
        popup.dialog->SetCallState(3, kCaller, kCallerLine);
        // Setting the same state again must not ring a second time: one ring per popup.
        popup.dialog->SetCallState(3, kCaller, kCallerLine);
        EXPECT_EQ(popup.rings.size(), muted ? 0 : 1);
        popup.dialog->PlayRingSound();  // the view's repetition
        // An explicit PlayRingSound rings again unless muted, so an unmuted popup ends with two
        // rings.
        EXPECT_EQ(popup.rings.size(), muted ? 0 : 2);
        if (!muted) {
            // The ring is the suite's TapRngSnd.psx, given as a full path.
            EXPECT_EQ(popup.rings[0], suite.SharedFolder() + QStringLiteral("TapRngSnd.psx"));
        }
    }
}

TEST(IncomingCallPopup, StatesAndWhatTheyShow)
{
    CallSuite suite;
    Popup popup;
    CIncomingCallDlg& dialog = *popup.dialog;
    EXPECT_EQ(dialog.windowTitle(), Text(10067));
    EXPECT_FALSE(dialog.AcceptButton()->isEnabled());
    EXPECT_FALSE(dialog.RejectButton()->isEnabled());
    EXPECT_EQ(dialog.RejectButton()->text(), Text(10074));
    EXPECT_EQ(dialog.AcceptButton()->GetTextMode(), CExtButton::kLargeTextLeft);

    struct Case {
        std::uint8_t state;
        QString line2, line1;  // as the record brings them
        unsigned headline;
        QString shown1, shown2;  // in the statics
        bool acceptEnabled;
        unsigned rejectCaption;
        const char* picture;
    };
    const QString held = QStringLiteral("0299887766");
    // States 4, 17, 7 and 9 keep showing the stored caller lines, even when new ones arrive (state
    // 4's x and y). State 5 stores new lines. State 21 blanks the statics but keeps the lines, so
    // state 9 shows them again.
    const Case cases[] = {
        {3, kCaller, kCallerLine, 10069, kCallerLine, kCaller, true, 10073, "TapIncImg.psx"},
        {4, QStringLiteral("x"), QStringLiteral("y"), 10097, kCallerLine, kCaller, false, 10075, "TapEndImg.psx"},
        {17, {}, {}, 10097, kCallerLine, kCaller, false, 10075, "TapEndImg.psx"},
        {7, {}, {}, 10068, kCallerLine, kCaller, false, 10075, "TapConImg.psx"},
        {5, held, QStringLiteral("Bianchi"), 10098, QStringLiteral("Bianchi"), held, true, 10073, "TapIncImg.psx"},
        {21, {}, {}, 10096, {}, {}, true, 10073, "TapIncImg.psx"},
        {9, {}, {}, 10070, QStringLiteral("Bianchi"), held, false, 10074, "TapEndImg.psx"},
    };
    for (const Case& c : cases) {
        dialog.SetCallState(c.state, c.line2, c.line1);
        const QString headline = Text(c.headline);
        EXPECT_EQ(dialog.StaticText(CIncomingCallDlg::kHeadline), headline) << int(c.state);
        EXPECT_EQ(dialog.StaticText(CIncomingCallDlg::kLine1), c.shown1) << int(c.state);
        EXPECT_EQ(dialog.StaticText(CIncomingCallDlg::kLine2), c.shown2) << int(c.state);
        EXPECT_EQ(dialog.AcceptButton()->isEnabled(), c.acceptEnabled) << int(c.state);
        EXPECT_TRUE(dialog.RejectButton()->isEnabled()) << int(c.state);
        EXPECT_EQ(dialog.RejectButton()->text(), Text(c.rejectCaption)) << int(c.state);
        // The picture is loaded by file name from the Shared folder and must have produced a
        // movie.
        EXPECT_EQ(dialog.Picture()->GetFileName(), suite.SharedFolder() + QString::fromLatin1(c.picture)) << int(c.state);
        EXPECT_NE(dialog.Picture()->Movie(), nullptr) << int(c.state);
        // The title is the base title and the headline joined by " - ".
        EXPECT_EQ(dialog.windowTitle(), Text(10067) + QStringLiteral(" - ") + headline) << int(c.state);
        if (c.state == 21) {
            EXPECT_EQ(dialog.Line1(), QStringLiteral("Bianchi"));  // blanked, not forgotten
        }
        if (c.state == 7) {
            EXPECT_FALSE(dialog.Balloon()->isVisible());
        }
        // grab() makes the dialog paint before the screenshot is taken.
        dialog.grab();
        EXPECT_TRUE(SaveScreenshot(dialog, QStringLiteral("incomingcall_state_%1").arg(c.state)));
    }

    // A state outside the table changes nothing.
    const QString title = dialog.windowTitle();
    // Title, lines and Reject caption stay as state 9 left them; for example, the caption is still
    // text 10074.
    dialog.SetCallState(2, QStringLiteral("other"), QStringLiteral("lines"));
    EXPECT_EQ(dialog.windowTitle(), title);
    EXPECT_EQ(dialog.StaticText(CIncomingCallDlg::kLine1), QStringLiteral("Bianchi"));
    EXPECT_EQ(dialog.RejectButton()->text(), Text(10074));
}

TEST(IncomingCallPopup, ShowingWaitsForTheNextAllowAfterHideAll)
{
    CallSuite suite;
    Popup popup;
    CIncomingCallDlg& dialog = *popup.dialog;
    dialog.OnShowPopup();
    EXPECT_FALSE(dialog.IsShown());  // not allowed yet

    // Once the popup is allowed, showing it leaves the balloon hidden.
    dialog.AllowPopup();
    dialog.SetCallState(3, kCaller, kCallerLine);
    dialog.OnShowPopup();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.Balloon()->isVisible());

    // HideAll hides the popup and withdraws the permission. A new call state then shows only the
    // balloon, and a posted show message is ignored until the next AllowPopup.
    dialog.HideAll();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.IsPopupAllowed());
    dialog.SetCallState(3, kCaller, kCallerLine);
    EXPECT_TRUE(dialog.Balloon()->isVisible());
    // The show message is posted through a QtMessageTarget, and Deliver runs it.
    QtMessageTarget(&dialog).Post(CIncomingCallDlg::kShowCallPopupMessage, 0, 0);
    popup.Deliver();
    EXPECT_FALSE(dialog.isVisible());
    dialog.HideAll();
    EXPECT_FALSE(dialog.Balloon()->isVisible());

    dialog.AllowPopup();
    dialog.OnShowPopup();
    EXPECT_TRUE(dialog.isVisible());
}

TEST(IncomingCallPopup, WithoutItsPictureItKeepsItsSizeAndPaintsNoTexts)
{
    CallSuite suite(QStringLiteral("TapBkImg.psx"));
    Popup popup;
    CIncomingCallDlg& dialog = *popup.dialog;
    EXPECT_FALSE(dialog.HasBackground());
    // Without the background picture, the dialog keeps its template size and is not kept on top.
    EXPECT_EQ(dialog.size(), QSize(CIncomingCallDlg::kTemplateWidth, CIncomingCallDlg::kTemplateHeight));
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    dialog.SetCallState(3, kCaller, kCallerLine);
    // Converting to RGB32 lets the alpha byte be masked off. The checked region spans x 15 to 289
    // and y 10 to 114.
    const QImage image = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Where the texts would stand there is only the dialog's white.
    for (int y = 10; y < 115; ++y)
        for (int x = 15; x < 290; ++x)
            ASSERT_EQ(image.pixel(x, y) & RGB_MASK, 0xFFFFFFu) << x << "," << y;
    EXPECT_TRUE(SaveScreenshot(dialog, QStringLiteral("incomingcall_without_picture")));
}

TEST(IncomingCallPopup, ALongCallerLineEndsInDotsBeforeThePicture)
{
    CallSuite suite;
    Popup popup;
    CIncomingCallDlg& dialog = *popup.dialog;
    const QString longLine = QStringLiteral("(Esterna 1)  Ufficio commerciale Rossi Mario, sede di Milano");
    QImage pictures[2];
    int index = 0;
    for (const QString& line : {QStringLiteral("A"), longLine}) {
        // Both lines get the same text: first a single character, then a line long enough to end
        // in dots.
        dialog.SetCallState(3, line, line);
        pictures[index++] = dialog.grab().toImage();
    }
    // Between the caller lines' place and the picture nothing of the text is drawn.
    const QRect line1 = dialog.findChild<QWidget*>(QStringLiteral("1057"))->geometry();
    const QRect line2 = dialog.findChild<QWidget*>(QStringLiteral("1058"))->geometry();
    // A 12-pixel strip just right of Line1's static, reaching from its top to Line2's bottom. It
    // must be the same for the short and the long caller, while Line1's own area differs.
    const QRect beyond(line1.right() + 1, line1.top(), 12, line2.bottom() - line1.top() + 1);
    EXPECT_EQ(pictures[0].copy(beyond), pictures[1].copy(beyond));
    EXPECT_NE(pictures[0].copy(line1), pictures[1].copy(line1));
    EXPECT_TRUE(SaveScreenshot(dialog, QStringLiteral("incomingcall_long_caller")));
}

TEST(IncomingCallPopup, WithItsPictureItTakesThePicturesSizeAtTheTopLeft)
{
    CallSuite suite;
    Popup popup;
    const QImage picture(suite.SharedFolder() + QStringLiteral("TapBkImg.psx"));
    // With the background present, the dialog takes that image's size and sits at the screen
    // origin.
    EXPECT_EQ(popup.dialog->size(), picture.size());
    EXPECT_EQ(popup.dialog->pos(), QPoint(0, 0));
    EXPECT_TRUE(popup.dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

}  // namespace
