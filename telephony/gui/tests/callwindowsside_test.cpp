// A call ringing at this workstation shows two windows at once: the operator console's call popup and the
// console program Pultex's call balloon. Both stay visible: neither covers the other, so the popup's
// "Rispondi" and "Rifiuta" can be pressed.
#include "callballoondlg.h"
#include "eventpopupfixture.h"
#include "language.h"
#include "workarea.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

using namespace popupwindow;

constexpr std::uint8_t kLineLink = 2;
constexpr std::uint8_t kExtensionLink = 1;

class CallWindowsSideBySideTest : public EventPopupTest {};

TEST_P(CallWindowsSideBySideTest, ThePopupsAnswerButtonsAreNotUnderTheBalloon)
{
    StartPopup();
    if (IsSkipped() || HasFatalFailure())
        return;
    // Both on the desktop's work area, as the two programs find it.
    const QRect work = DesktopWorkArea(QGuiApplication::primaryScreen());
    ASSERT_FALSE(work.isEmpty());
    CEventPopupDlg::Hooks hooks;
    hooks.workArea = [work] { return work; };
    m_popup->SetHooks(std::move(hooks));
    const QString caller = QStringLiteral("0612345678");
    const QString longCaller = QStringLiteral("(Esterna 1)  Ufficio commerciale Rossi Mario, sede di Milano");

    for (const int language : {kLanguageItalian, kLanguageEnglish}) {
        SetLanguage(language);
        SetExtension(kOwnExtension, kStateIncomingCall, kLineLink, 0);
        SetLine(0, kStateIncomingCall, kExtensionLink, kOwnExtension, caller.toLatin1());
        Refresh();
        ASSERT_TRUE(m_popup->isVisible());
        QWidget owner;
        CCallBalloonDlg balloon(&owner);
        balloon.SetTexts(LoadResString(10069), caller, longCaller);
        balloon.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&balloon));
        QCoreApplication::processEvents();  // the balloon lays itself out again once shown

        const QRect popup = m_popup->frameGeometry();
        const QRect shown = balloon.frameGeometry();
        EXPECT_TRUE(work.contains(popup));
        EXPECT_TRUE(work.contains(shown));
        EXPECT_FALSE(popup.intersects(shown)) << popup.x() << "," << popup.y() << " " << popup.width() << "x"
                                              << popup.height() << " and " << shown.x() << "," << shown.y() << " "
                                              << shown.width() << "x" << shown.height();
        for (int place : {0, 1}) {
            CPopupRowButton* button = Button(0, place);
            ASSERT_NE(button, nullptr) << place;
            const QRect global(button->mapToGlobal(QPoint(0, 0)), button->size());
            EXPECT_FALSE(global.intersects(shown)) << place;
        }
        SetExtension(kOwnExtension, kStateReady);
        SetLine(0, kStateReady);
        Refresh();
    }
    SetLanguage(kLanguageItalian);
}

INSTANTIATE_CONSOLE_WINDOWS_TEST(CallWindowsSideBySideTest);

}  // namespace
