// The entry-phones window against Simulvex through Pultex: the right-click menu and its call, the
// double click by the entry phone's state and this station's, a hidden entry phone, the second PBX's
// entry phones with and without the option, and screenshots.
#include "clippedtextcheck.h"
#include "entryphoneview.h"
#include "language.h"
#include "objectwindowsfixture.h"

#include <QMenu>

namespace {

using namespace objectwindows;

// Link type passed as the second argument of SetOwnState in the double-click cases. With it, the
// own extension counts as tied to entry phone 0, the one double-clicked. With 0, the same pair of
// states sends no request.
constexpr std::uint8_t kLinkedEntryPhone = 3;

// Fixture that opens one entry phone view per test and owns it in m_view.
class EntryPhoneViewTest : public ObjectWindowsTest {
protected:
    // The window's timer draws with the database: it goes before the engine and the database do.
    void TearDown() override
    {
        m_view.reset();
        ObjectWindowsTest::TearDown();
    }
    CEntryPhoneView* OpenView()
    {
        // An entry phone gets an item only when bit 0 of its object flags in the main settings is
        // set. AHiddenEntryPhoneHasNoItemButKeepsItsImage clears the flags of index 1 to hide it.
        m_view = std::make_unique<CEntryPhoneView>(m_context, [this](int index) {
            return (m_records.main.ObjectFlags(MainSettings::kEntryPhones, index) & 1) != 0;
        });
        m_view->resize(300, 300);
        m_view->show();
        // The fixture's redraw record is given this view, which m_view owns until TearDown resets
        // it.
        m_redraw.view = m_view.get();
        return m_view.get();
    }
    void SetEntryPhoneState(int entryPhone, std::uint8_t state)
    {
        // Writes the state byte straight into the console's status table, without going through
        // Simulvex, so the next click sees it at once. The index must lie within the table.
        m_state.tables.entryPhoneStatus[static_cast<std::size_t>(entryPhone)].bytes[EntryPhoneEntry::kStateOffset] = state;
    }
    void DoubleClick(int entryPhone)
    {
        // A hidden entry phone has no row (-1). The ASSERT ends only this helper, so the calling
        // test goes on and then sees no requests.
        const int row = m_view->FindObjectItem(entryPhone);
        ASSERT_GE(row, 0);
        // The centre of the item's visual rect is in viewport coordinates, so the click goes to
        // the viewport, not to the view.
        QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, m_view->visualItemRect(m_view->item(row)).center());
    }
    bool MenuOpen() const { return m_view->ContextMenu()->isVisible(); }
    // The call action is the menu's first action; the tests check that its text is "Chiama".
    QAction* CallAction() const { return m_view->ContextMenu()->actions().constFirst(); }

    std::unique_ptr<CEntryPhoneView> m_view;
};

TEST_P(EntryPhoneViewTest, TheMenuCallsAnIdleEntryPhoneFromAReadyStation)
{
    Start();
    if (IsSkipped() || HasFatalFailure())
        return;
    OpenView();
    // A right click off every item must open no menu at all.
    ClickBetween(*m_view, Qt::RightButton);
    EXPECT_FALSE(MenuOpen());

    struct Case {
        std::uint8_t own;
        std::uint8_t entryPhone;
        bool enabled;
    };
    // Only both ready enables the call. A busy own extension or a dialling entry phone disables
    // it, though the menu still opens.
    for (const Case c : {Case{kStateReady, kStateReady, true}, Case{kStateConnected, kStateReady, false},
                         Case{kStateReady, kStateDialling, false}}) {
        SetOwnState(c.own);
        SetEntryPhoneState(1, c.entryPhone);
        ClickObject(*m_view, 1, Qt::RightButton);
        ASSERT_TRUE(MenuOpen());
        EXPECT_EQ(CallAction()->text(), QStringLiteral("Chiama"));
        EXPECT_EQ(CallAction()->isEnabled(), c.enabled) << int(c.own) << " " << int(c.entryPhone);
        m_view->ContextMenu()->close();
    }
    SetOwnState(kStateReady);
    SetEntryPhoneState(1, kStateReady);
    ClickObject(*m_view, 1, Qt::RightButton);
    // Triggering sends off hook and then the entry phone's number. The second check pins the
    // formatting itself: index 1 gives "72".
    CallAction()->trigger();
    EXPECT_EQ(Requests(), (QStringList{QStringLiteral("offhook"), FormatEntryPhoneNumber(m_state, 1)}));
    EXPECT_EQ(FormatEntryPhoneNumber(m_state, 1), QStringLiteral("72"));
}

TEST_P(EntryPhoneViewTest, ADoubleClickCallsAnswersOrOpensByBothStates)
{
    Start();
    if (IsSkipped() || HasFatalFailure())
        return;
    OpenView();
    struct Case {
        std::uint8_t entryPhone;
        std::uint8_t own;
        std::uint8_t ownLink;  // the own extension's link type, to entry phone 0
        QStringList requests;
    };
    // Each case pairs the entry phone's state with the own one. Both ready dials entry phone 0's
    // number "71". Connected to the linked entry phone gives "F70". A dialling entry phone with
    // the own extension ready is answered with off hook and "9". Rung by the linked one gives off
    // hook alone. Connected while it dials gives "F9".
    const Case cases[] = {
        {kStateReady, kStateReady, 0, {QStringLiteral("offhook"), QStringLiteral("71")}},
        {kStateConnected, kStateConnected, kLinkedEntryPhone, {QStringLiteral("F70")}},
        {kStateDialling, kStateReady, 0, {QStringLiteral("offhook"), QStringLiteral("9")}},
        {kStateDialling, kStateIncomingCall, kLinkedEntryPhone, {QStringLiteral("offhook")}},
        {kStateDialling, kStateConnected, 0, {QStringLiteral("F9")}},
        // Talking to someone else, or rung by another entry phone: nothing.
        {kStateConnected, kStateConnected, 0, {}},
        {kStateDialling, kStateIncomingCall, 0, {}},
        {kStateReady, kStateConnected, 0, {}},
        {kStateNotReady, kStateReady, 0, {}},
    };
    for (const Case& c : cases) {
        SetEntryPhoneState(0, c.entryPhone);
        SetOwnState(c.own, c.ownLink, 0);
        DoubleClick(0);
        EXPECT_EQ(Requests(), c.requests) << int(c.entryPhone) << " " << int(c.own) << " " << int(c.ownLink);
        // The hang-up and the discarded Requests() leave the own extension idle and the request
        // log empty, so each case is judged alone.
        Simulvex(QStringLiteral("hangup %1").arg(kOwnExtension));
        Requests();
    }
    EXPECT_TRUE(m_progress.Errors().isEmpty());
}

TEST_P(EntryPhoneViewTest, AHiddenEntryPhoneHasNoItemButKeepsItsImage)
{
    Start();
    if (IsSkipped() || HasFatalFailure())
        return;
    // Zero flags clear bit 0, so the view's predicate hides entry phone 1.
    m_records.main.SetObjectFlags(MainSettings::kEntryPhones, 1, 0);
    OpenView();
    // Rows close up: entry phone 2 lands at row 1, since entry phone 1 has no row.
    ASSERT_EQ(m_view->count(), m_model.entryPhones - 1);
    EXPECT_EQ(m_view->FindObjectItem(1), -1);
    const int row = m_view->FindObjectItem(2);
    ASSERT_EQ(row, 1);
    // The image list still holds every entry phone by its own index. Row 1's icon must therefore
    // equal image 2, and the list count is unchanged.
    const QImage& image = *m_images->List(ObjectKind::EntryPhones).Image(2);
    EXPECT_EQ(m_view->item(row)->icon().pixmap(image.size()).toImage().convertToFormat(image.format()), image);
    EXPECT_EQ(m_images->List(ObjectKind::EntryPhones).Count(), m_model.entryPhones);
}

TEST_P(EntryPhoneViewTest, TheSecondPbxsEntryPhonesAreServedThroughAFreeLineOnlyWithTheOption)
{
    Start();
    if (IsSkipped() || HasFatalFailure())
        return;
    AddSecondPbx(2, 1, 2, 0);
    if (HasFatalFailure())
        return;
    OpenView();
    // The second PBX's entry phones are appended after this PBX's, so the view grows by two and
    // this index is the second of them.
    const int second = m_model.entryPhones + 1;  // its second entry phone
    ASSERT_EQ(m_view->count(), m_model.entryPhones + 2);
    SetEntryPhoneState(second, kStateReady);
    ClickObject(*m_view, second, Qt::RightButton);
    // Without the option, the second PBX's entry phone gets no menu, and a double click sends
    // nothing.
    EXPECT_FALSE(MenuOpen());
    DoubleClick(second);
    EXPECT_EQ(Requests(), QStringList());

    SetSecondPbxOption(CEntryPhoneView::kSecondPbxEntryPhonesOption);
    ClickObject(*m_view, second, Qt::RightButton);
    ASSERT_TRUE(MenuOpen());
    EXPECT_TRUE(CallAction()->isEnabled());
    m_view->ContextMenu()->close();
    struct Case {
        std::uint8_t state;
        const char* dialled;
    };
    for (const Case c : {Case{kStateReady, "72"}, Case{kStateDialling, "9"}}) {
        SetEntryPhoneState(second, c.state);
        DoubleClick(second);
        const QStringList requests = Requests();
        // Checked before at(1) so that a short list fails the case instead of reading past its
        // end.
        ASSERT_GE(requests.size(), 2) << int(c.state);
        EXPECT_EQ(requests.at(1), QStringLiteral("F") + FormatLineAccessCode(m_state, 1) + QLatin1StringView(c.dialled));
        Simulvex(QStringLiteral("hangup %1").arg(kOwnExtension));
        Requests();
    }
}

TEST_P(EntryPhoneViewTest, WindowAtItsPlaceInTheFrameInBothLanguages)
{
    Start();
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(Simulvex(QStringLiteral("set state entryphone 2 13")).startsWith(QStringLiteral("OK")));
    // Waits until the console's table shows entry phone 2 dialling, so the window is drawn with an
    // item that is not idle.
    ASSERT_TRUE(DispatchUntil([this] { return m_state.tables.entryPhoneStatus[2].State() == kStateDialling; }));
    for (const int language : {kLanguageItalian, kLanguageEnglish}) {
        SetLanguage(language);
        // Image lists are rebuilt after each language change, before the windows are opened.
        m_images->BuildImageLists(3);
        m_images->BuildImageLists(4);
        CMainFrame& frame = Frame();
        // Opening the relays after the entry phones puts both in the frame. They are toggled back
        // in reverse order, so each language starts from the same frame.
        frame.ToggleWindow(ObjectWindow::EntryPhones);
        frame.ToggleWindow(ObjectWindow::Relays);
        QMdiSubWindow* sub = frame.SubWindow(ObjectWindow::EntryPhones);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->windowTitle(), LoadResString(10016));
        ASSERT_TRUE(WaitFor([&] { return sub->isVisible(); }));
        EXPECT_TRUE(HasNoClippedText(*sub));
        SaveScreenshot(*sub, QStringLiteral("entryphoneview_frame_%1").arg(language));
        frame.ToggleWindow(ObjectWindow::Relays);
        frame.ToggleWindow(ObjectWindow::EntryPhones);
    }
    // Restores Italian so later tests see the default texts.
    SetLanguage(kLanguageItalian);
}

INSTANTIATE_CONSOLE_WINDOWS_TEST(EntryPhoneViewTest);

}  // namespace
