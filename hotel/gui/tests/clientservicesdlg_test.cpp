// The client services window over a real hotel database on each backend, with the internet-access gateway
// played by a peer on 127.0.0.1: slots added, changed and deleted in the database and in the window's own
// copy of the stay, the ticket of a sold access, and the window opened and closed by the front-desk view.
#include "clientservicesdlg.h"
#include "clippedtextcheck.h"
#include "gatewaypeer.h"
#include "internetgateway.h"
#include "language.h"
#include "lodgixprinting.h"
#include "lodgixstate.h"
#include "lodgixview.h"
#include "modalscript.h"
#include "numericedit.h"
#include "runcommand.h"
#include "serviceeditdlg.h"
#include "servicestest.h"
#include "settingsfile.h"
#include "sortlistctrl.h"
#include "stringtable.h"
#include "waitdlg.h"
#include "widgettesting.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace lodgix {
namespace {

// The wParam that the first test expects on the last WM_COMMAND notice the window posts to its
// owner, which is the notice that asks for the ticket's preview.
constexpr std::uint64_t kPrintPreview = 57609;

// The notices the window posted to its owner.
class RecordedNotices : public MessageTarget {
public:
    // Keeps each notice's message and wParam in the order they arrive and drops the last argument,
    // so a test can read the latest one with seen.back().
    void Post(std::uint32_t message, std::uint64_t wParam, std::int64_t) override { seen.emplace_back(message, wParam); }
    std::vector<std::pair<std::uint32_t, std::uint64_t>> seen;
};

// Finds a child whose object name is the decimal control id; findChild gives nullptr when no child
// of type T has that name, so a wrong id fails at the caller's first use.
template <typename T>
T* Child(QWidget& window, int id)
{
    return window.findChild<T*>(QString::number(id));
}

// Answers the service edit dialog: the catalogue entry (or a description of its own), unit price, quantity.
ModalScript::Answer Edit(const QString& service, double price, int quantity = 1)
{
    // The answer runs when ModalScript sees a dialog open. findText gives -1 for a missing text,
    // and the test `entry > 0` also rejects index 0, so both cases go to the free description
    // field instead.
    return [=](QDialog* shown) {
        auto dialog = qobject_cast<CServiceEditDlg*>(shown);
        ASSERT_NE(dialog, nullptr);
        auto combo = Child<QComboBox>(*dialog, CServiceEditDlg::kCatalogue);
        if (const int entry = combo->findText(service); entry > 0) {
            combo->setCurrentIndex(entry);
            // setCurrentIndex does not emit activated, because Qt only emits it for a user's
            // choice, so the signal is raised by hand to make the dialog react as it would to a
            // clerk's pick.
            emit combo->activated(entry);
        } else {
            Child<QLineEdit>(*dialog, CServiceEditDlg::kDescription)->setText(service);
        }
        // The price is in currency units and the quantity in units. For example, Edit(kInternet,
        // 2.0, 3) is stored as one slot of 600 cents, while Edit(kLaundry, 8.0, 3) fills three
        // slots of 800 each.
        Child<CNumericEdit>(*dialog, CServiceEditDlg::kPrice)->SetValue(price);
        Child<CNumericEdit>(*dialog, CServiceEditDlg::kQuantity)->SetValue(quantity);
        Child<QPushButton>(*dialog, CServiceEditDlg::kOk)->click();
        // A sale goes on after OK; its end closes the dialog.
        EXPECT_TRUE(QTest::qWaitFor([dialog] { return !dialog->IsSelling(); }, 10000));
    };
}

// Presses a button of the window, answering the modal windows it opens in turn; the message boxes' texts.
QStringList Press(QWidget& window, int button, std::deque<ModalScript::Answer> answers)
{
    // The script must exist before the click, so that it can answer the modal windows the click
    // opens; click() returns only after they have closed.
    ModalScript script(std::move(answers));
    Child<QPushButton>(window, button)->click();
    QApplication::processEvents();  // what the window posted to its owner (the ticket's preview)
    // Zero left means every scripted answer was consumed, so a modal window the test expected but
    // the window never opened shows up here.
    EXPECT_EQ(script.Left(), 0);
    return script.Boxes();
}

// Rows are matched by their item data, which holds the stay's slot index, not by position, because
// cleared slots have no row: with slot 5 of 37 cleared, slot 6 sits on row 5. When no row matches,
// the selection stays as it was.
void SelectSlot(CClientServicesDlg& window, int slot)
{
    CSortListCtrl& list = window.ServiceList();
    for (int row = 0; row < list.ItemCount(); ++row) {
        if (list.ItemData(row) == slot)
            list.setCurrentItem(list.topLevelItem(row));
    }
}

class ClientServicesTest : public ServicesDbTest {
protected:
    void SetUp() override
    {
        // When the base fixture skips this backend, nothing below may touch the database.
        ServicesDbTest::SetUp();
        if (IsSkipped())
            return;
        for (const char* label : {"101", "102"}) {
            RoomRecord room;
            room.label = QLatin1String(label);
            ASSERT_EQ(Db().InsertRoom(m_hotel, room), kNoError);
        }
        ASSERT_EQ(Db().InsertOperator(QStringLiteral("mario"), QStringLiteral("pw"), true, m_operator), kNoError);

        // The window's state gets a connection of its own, separate from Db(). Stored() therefore
        // reads through another connection what the window wrote.
        m_state.database = Connect();
        m_state.serverName = kServer;
        m_state.hotelId = m_hotel;
        m_state.currentOperator = {QStringLiteral("mario"), true, m_operator};
        ASSERT_EQ(m_state.database->LoadRooms(m_hotel, m_state.rooms), kNoError);
        m_state.roomCount = static_cast<int>(m_state.rooms.size());
        SetDefaultPrintSettings(m_state.printSettings);
        ASSERT_TRUE(m_folder.isValid());
        // The settings file lives in the temporary folder, so it goes when the fixture does.
        m_state.settingsFile = m_folder.filePath(QStringLiteral("LodgixSettings.cfg"));
        ASSERT_TRUE(SaveSettings(m_state.settingsFile, m_state.printSettings, m_state.hotelSettings));
        // Every window built from m_links posts its notices to m_notices and fills m_print. Both
        // are fixture members, so they outlive the windows that the tests create on the stack.
        m_links.owner = &m_notices;
        m_links.print = &m_print;

        // The stay runs from 8 to 12 March 2024 on the first loaded room, at 90.00 a day, with
        // m_guest as its first guest.
        CheckInRecord stay;
        stay.roomId = m_state.rooms[0].id;
        stay.userId = m_operator;
        stay.guestIds[0] = m_guest;
        stay.startDate = OleDate(2024, 3, 8);
        stay.endDate = OleDate(2024, 3, 12);
        stay.checkInDate = OleDate(2024, 3, 8, 14, 0, 0);
        stay.dailyPrice = Money::FromCents(9000);
        ASSERT_EQ(Db().InsertCheckIn(m_hotel, stay), kNoError) << Db().LastError().toStdString();
        m_stay = stay;
    }

    void TearDown() override
    {
        // Closes the state's own connection before the base fixture tears down.
        m_state.Shutdown();
        ServicesDbTest::TearDown();
    }

    // The stay as the database holds it now.
    CheckInRecord Stored()
    {
        // Reads through the test's own connection. It gives the first stay of the room, or an
        // empty record when none loads, after the failed expectation has been reported.
        std::vector<CheckInRecord> stays;
        EXPECT_EQ(Db().LoadCheckIns(m_hotel, m_stay.roomId, stays), kNoError);
        return stays.empty() ? CheckInRecord() : stays.front();
    }

    // Stores `count` services in the stay, and takes it again.
    void AddServices(int count, Money price = Money::FromCents(300))
    {
        // Each service is stored at 3.00 with a VAT rate of 2200 hundredths. Reading the stay back
        // afterwards is needed so that m_stay, which the windows copy, carries the new slots.
        for (int slot = 0; slot < count; ++slot)
            ASSERT_EQ(Db().AddStayService(m_hotel, m_stay.checkInId, QStringLiteral("Bar %1").arg(slot), price,
                                          VatRate::FromHundredths(2200), m_operator),
                      kNoError);
        m_stay = Stored();
    }

    // The view on 10 March 2024 with the window opened on the stay's room as the clerk does (32792).
    CClientServicesDlg* OpenFromView(CLodgixView& view)
    {
        const QDateTime now(QDate(2024, 3, 10), QTime(9, 0));
        // The clock is pinned so that the view builds the same month whatever day the test runs.
        view.SetClock([now] { return now; });
        view.OnInitialUpdate();
        view.SelectCell(m_stay.roomId, 10);
        // The command must be enabled on the selected cell before RunCommand can open the window.
        EXPECT_TRUE(view.IsCommandEnabled(32792));
        EXPECT_TRUE(RunCommand(view, 32792));
        // The window lives in the view's modeless slot. qobject_cast gives null when the slot is
        // empty, and the callers check for that.
        return qobject_cast<CClientServicesDlg*>(view.WindowSlots().At(ModelessWindowSlots::kClientServices));
    }

    // Holds the settings file that SetUp writes.
    QTemporaryDir m_folder;
    int m_operator = 0;
    CheckInRecord m_stay;
    LodgixState m_state;
    RecordedNotices m_notices;
    // Filled by the window when it prints a ticket. It stays default when no ticket is printed, as
    // the refused-sale test checks through its null list.
    PrintRequest m_print;
    DeskWindowLinks m_links;
};

TEST_P(ClientServicesTest, SoldAccessIsOneSlotWithItsCodeAndPrintsItsTicket)
{
    // The peer answers each request with a success Reply.
    GatewayPeer peer([](const QByteArray& request, int) { return GatewayPeer::Reply(request); });
    CClientServicesDlg window(m_state, m_links, m_stay);
    window.SetGatewayLink(peer.Link());
    window.show();
    // Press returns the texts of the message boxes, so the single Yes answer means exactly one box
    // was shown.
    EXPECT_EQ(Press(window, CClientServicesDlg::kNewService, {Edit(kInternet, 2.0, 3), ModalScript::Yes()}).size(), 1);

    ASSERT_EQ(peer.Requests().size(), 1u);
    // The access code sits in bytes 8 to 19 of the gateway request. The slot's name is the service
    // name followed by that code in brackets.
    const QString code = QString::fromLatin1(peer.Requests()[0].mid(8, 12));
    const QString name = kInternet + QStringLiteral(" (") + code + QStringLiteral(")");
    // Both the window's copy and the stored stay must hold the same single slot: 2.00 times 3
    // hours gives 600 cents, at VAT 2000 hundredths, booked to the operator.
    for (const CheckInRecord& stay : {window.Stay(), Stored()}) {
        ASSERT_EQ(stay.serviceCount, 1);
        EXPECT_EQ(stay.services[0].name, name);
        EXPECT_EQ(stay.services[0].price, Money::FromCents(600));
        EXPECT_EQ(stay.services[0].vat, VatRate::FromHundredths(2000));
        EXPECT_EQ(stay.services[0].userId, m_operator);
    }
    ASSERT_EQ(window.ServiceList().ItemCount(), 1);
    // Column 1 holds the price and column 4 the operator's name.
    EXPECT_EQ(window.ServiceList().ItemText(0, 1), QStringLiteral("6.00"));
    EXPECT_EQ(window.ServiceList().ItemText(0, 4), QStringLiteral("mario"));

    // The ticket, as kind 8 through the owner's preview.
    EXPECT_EQ(m_print.kind, kPrintInternetAccess);
    EXPECT_EQ(m_print.list, &window.TicketList());
    ASSERT_FALSE(m_notices.seen.empty());
    EXPECT_EQ(m_notices.seen.back(), std::make_pair(std::uint32_t{WM_COMMAND}, kPrintPreview));
    const CSortListCtrl& ticket = window.TicketList();
    // The ticket has six rows, with labels in column 0 and values in column 1. Row 2, the date, is
    // left unchecked, while the duration of 3 comes from the quantity.
    ASSERT_EQ(ticket.ItemCount(), 6);
    const QStringList labels = {QStringLiteral("Username"), QStringLiteral("Camera"), QStringLiteral("Data"),
                                QStringLiteral("Codice di accesso"), QStringLiteral("Durata massima della connessione"),
                                QStringLiteral("Prezzo (€)")};
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(ticket.ItemText(row, 0), labels[row]);
    EXPECT_EQ(ticket.ItemText(0, 1), QStringLiteral("Anna Verdi"));
    EXPECT_EQ(ticket.ItemText(1, 1), QStringLiteral("101"));
    EXPECT_EQ(ticket.ItemText(3, 1), code);
    EXPECT_EQ(ticket.ItemText(4, 1), QStringLiteral("3 ore"));
    EXPECT_EQ(ticket.ItemText(5, 1), QStringLiteral("6.00"));
}

TEST_P(ClientServicesTest, EachUnitTakesASlotAndAQuantityBeyondTheFreeSlotsAddsNothing)
{
    // There are 37 stored slots. The first clear of the three free ones is where the stay is full,
    // at 40 slots in all.
    AddServices(37);
    ASSERT_EQ(Db().UpdateStayService(m_hotel, m_stay.checkInId, 5, QStringLiteral("Bar 5"), Money(), VatRate(), m_operator),
              kNoError);  // a deleted slot still counts
    // The copy is read again so that the window opens on the cleared slot 5. That slot has no row,
    // which leaves 36 rows for 37 slots.
    m_stay = Stored();
    CClientServicesDlg window(m_state, m_links, m_stay);
    window.show();
    EXPECT_EQ(window.ServiceList().ItemCount(), 36);
    auto newService = Child<QPushButton>(window, CClientServicesDlg::kNewService);
    EXPECT_TRUE(newService->isEnabled());

    // Three more than the three free slots hold: refused whole.
    EXPECT_EQ(Press(window, CClientServicesDlg::kNewService, {Edit(kLaundry, 8.0, 4), ModalScript::Ok()}),
              QStringList{QStringLiteral("Il soggiorno ha posto soltanto per altri 3 servizi.")});
    EXPECT_EQ(Stored().serviceCount, 37);
    EXPECT_EQ(window.Stay().serviceCount, 37);

    // A request for 3 slots fills slots 37 to 39 with one laundry each at 800 cents.
    EXPECT_TRUE(Press(window, CClientServicesDlg::kNewService, {Edit(kLaundry, 8.0, 3)}).isEmpty());
    const CheckInRecord stored = Stored();
    EXPECT_EQ(stored.serviceCount, 40);
    EXPECT_EQ(window.Stay().serviceCount, 40);
    for (int slot = 37; slot < 40; ++slot) {
        EXPECT_EQ(window.Stay().services[slot].name, kLaundry) << slot;
        EXPECT_EQ(window.Stay().services[slot].price, Money::FromCents(800)) << slot;
        EXPECT_EQ(stored.services[slot].name, kLaundry) << slot;
    }
    // That gives 39 rows, because slot 5 is still cleared. With all 40 slots taken, New is
    // disabled.
    EXPECT_EQ(window.ServiceList().ItemCount(), 39);
    EXPECT_FALSE(newService->isEnabled());
}

TEST_P(ClientServicesTest, AddThatTheDatabaseRefusesLeavesTheCopyAsStored)
{
    // Another station filled the stay meanwhile: the window's copy still shows room for three.
    AddServices(37);
    CClientServicesDlg window(m_state, m_links, m_stay);
    window.show();
    // The database now holds 39 slots while the copy holds 37. Of the two units asked for below,
    // only the first fits.
    for (int slot = 37; slot < 39; ++slot)
        ASSERT_EQ(Db().AddStayService(m_hotel, m_stay.checkInId, QStringLiteral("Altro"), Money::FromCents(100),
                                      VatRate(), m_operator),
                  kNoError);
    EXPECT_EQ(Press(window, CClientServicesDlg::kNewService, {Edit(kLaundry, 8.0, 2), ModalScript::Ok()}),
              QStringList{QStringLiteral("Il soggiorno ha posto soltanto per altri 0 servizi.")});
    // The first unit took slot 39 and the second was refused, so the box reports 0 free. The
    // window read the stay again and shows all 40 slots, with none cleared, and disables New.
    EXPECT_EQ(Stored().serviceCount, 40);
    EXPECT_EQ(window.Stay(), Stored()) << "the list is read again after the refusal";
    EXPECT_EQ(window.Stay().services[39].name, kLaundry) << "the unit stored before the refusal stays";
    EXPECT_EQ(window.ServiceList().ItemCount(), 40);
    EXPECT_FALSE(Child<QPushButton>(window, CClientServicesDlg::kNewService)->isEnabled());
}

// Two desks with the window open on one stay: each shows what both stored, a service is changed or
// deleted where the database holds it, and a service changed at the other desk meanwhile is not
// overwritten: the desk is told and its list shows the stored services.
TEST_P(ClientServicesTest, TwoDesksOnOneStayKeepEachOthersServices)
{
    // The second desk has its own connection and state but shares the first desk's links. It needs
    // its own Shutdown at the end, because TearDown only shuts m_state.
    LodgixState otherDesk;
    otherDesk.database = Connect();
    otherDesk.hotelId = m_hotel;
    otherDesk.currentOperator = m_state.currentOperator;
    otherDesk.rooms = m_state.rooms;
    CClientServicesDlg deskA(m_state, m_links, m_stay);
    CClientServicesDlg deskB(otherDesk, m_links, m_stay);
    deskA.show();
    deskB.show();

    // Desk B stores laundry in slot 0, then desk A stores the bar in slot 1. Desk A's copy catches
    // up with B's slot while it adds its own.
    EXPECT_TRUE(Press(deskB, CClientServicesDlg::kNewService, {Edit(kLaundry, 8.0)}).isEmpty());
    EXPECT_TRUE(Press(deskA, CClientServicesDlg::kNewService, {Edit(QStringLiteral("Bar"), 3.0)}).isEmpty());
    EXPECT_EQ(deskA.Stay(), Stored());
    ASSERT_EQ(deskA.ServiceList().ItemCount(), 2) << "the laundry of desk B too";
    SelectSlot(deskA, 1);
    // Deleting clears the slot's price and keeps its name, so slot 1 disappears from the list
    // while the stay still counts 2 slots.
    EXPECT_EQ(Press(deskA, CClientServicesDlg::kDeleteService, {ModalScript::Yes()}), QStringList{LoadResString(2124)});
    CheckInRecord stored = Stored();
    ASSERT_EQ(stored.serviceCount, 2);
    EXPECT_EQ(stored.services[0].name, kLaundry);
    EXPECT_EQ(stored.services[0].price, Money::FromCents(800)) << "the laundry is still billed";
    EXPECT_EQ(stored.services[1].name, QStringLiteral("Bar"));
    EXPECT_TRUE(stored.services[1].price.IsZero()) << "the bar is no longer billed";
    EXPECT_EQ(deskA.Stay(), stored);
    EXPECT_EQ(deskA.ServiceList().ItemCount(), 1);

    // Desk B changes the laundry's price; desk A, still showing 8.00, deletes it.
    SelectSlot(deskB, 0);
    EXPECT_TRUE(Press(deskB, CClientServicesDlg::kModifyService, {Edit(kLaundry, 12.0)}).isEmpty());
    SelectSlot(deskA, 0);
    // Desk A's delete works from a stale 8.00, so the database refuses it. The refusal box, text
    // 60100, follows the confirmation, and desk A then reloads and shows 12.00.
    EXPECT_EQ(Press(deskA, CClientServicesDlg::kDeleteService, {ModalScript::Yes(), ModalScript::Ok()}),
              (QStringList{LoadResString(2124), LoadResString(60100)}));
    stored = Stored();
    EXPECT_EQ(stored.services[0].price, Money::FromCents(1200)) << "desk B's change stands";
    EXPECT_EQ(deskA.Stay(), stored);
    ASSERT_EQ(deskA.ServiceList().ItemCount(), 1);
    EXPECT_EQ(deskA.ServiceList().ItemText(0, 1), QStringLiteral("12.00"));

    // The same for a change.
    SelectSlot(deskB, 0);
    EXPECT_TRUE(Press(deskB, CClientServicesDlg::kModifyService, {Edit(kLaundry, 9.0)}).isEmpty());
    SelectSlot(deskA, 0);
    // Desk A tries to change the price to 15.00 over desk B's 9.00. It is refused the same way,
    // and the stored 9.00 is what desk A's list shows.
    EXPECT_EQ(Press(deskA, CClientServicesDlg::kModifyService, {Edit(kLaundry, 15.0), ModalScript::Ok()}),
              QStringList{LoadResString(60100)});
    EXPECT_EQ(Stored().services[0].price, Money::FromCents(900));
    EXPECT_EQ(deskA.ServiceList().ItemText(0, 1), QStringLiteral("9.00"));
    otherDesk.Shutdown();
}

TEST_P(ClientServicesTest, SoldAccessThatCannotBeChargedIsRemovedFromTheGateway)
{
    // The copy the window opens on has 39 slots, so its New button is enabled for one more.
    AddServices(39);
    GatewayPeer peer([](const QByteArray& request, int) { return GatewayPeer::Reply(request); });
    CClientServicesDlg window(m_state, m_links, m_stay);
    window.SetGatewayLink(peer.Link());
    window.show();
    ASSERT_EQ(Db().AddStayService(m_hotel, m_stay.checkInId, QStringLiteral("Altro"), Money::FromCents(100), VatRate(),
                                  m_operator),
              kNoError);  // the last slot, taken by another station
    // The confirmation box carries string 2325 and the duration. After the gateway has created the
    // access, storing the slot fails because no slot is left, and the second box gives 0 free.
    EXPECT_EQ(Press(window, CClientServicesDlg::kNewService, {Edit(kInternet, 2.0, 1), ModalScript::Yes(), ModalScript::Ok()}),
              (QStringList{QStringLiteral("%1 1 ore").arg(LoadResString(2325)), LoadResString(49150).arg(0)}));
    // When the store fails, a second request follows. Byte 7 set to 1 marks it as a delete, and it
    // carries the same code as the creation, so the gateway keeps no unpaid access.
    const std::vector<QByteArray> requests = peer.WaitForRequests(2);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].at(7), 1) << "a delete";
    EXPECT_EQ(requests[1].mid(8, 12), requests[0].mid(8, 12));
    EXPECT_EQ(window.Stay().serviceCount, 40) << "the window shows the stay as stored, full";
    EXPECT_EQ(window.ServiceList().ItemCount(), 40);
    EXPECT_EQ(m_print.list, nullptr) << "no ticket";
}

TEST_P(ClientServicesTest, SoldAccessForAStayWithoutRoomIsRemovedFromTheGateway)
{
    // The copy is already full, so New is disabled and the test calls the slot directly.
    AddServices(40);
    m_stay = Stored();
    GatewayPeer peer([](const QByteArray& request, int) { return GatewayPeer::Reply(request); });
    CClientServicesDlg window(m_state, m_links, m_stay);
    window.SetGatewayLink(peer.Link());
    window.show();
    ModalScript script({Edit(kInternet, 2.0, 1), ModalScript::Yes(), ModalScript::Ok()});
    window.OnNewService();  // the command, whatever state its button is in
    // Even with no free slot, the access is created at the gateway before the store is refused. It
    // is then deleted by the second request, and the stored count stays at 40.
    EXPECT_EQ(script.Boxes(), (QStringList{QStringLiteral("%1 1 ore").arg(LoadResString(2325)),
                                           QStringLiteral("Il soggiorno ha posto soltanto per altri 0 servizi.")}));
    const std::vector<QByteArray> requests = peer.WaitForRequests(2);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].at(7), 1) << "a delete";
    EXPECT_EQ(requests[1].mid(8, 12), requests[0].mid(8, 12));
    EXPECT_EQ(Stored().serviceCount, 40);
}

TEST_P(ClientServicesTest, ModifyRewritesTheSlot)
{
    AddServices(2);
    CClientServicesDlg window(m_state, m_links, m_stay);
    window.show();
    // Modify and Delete stay disabled until a row is current.
    auto modify = Child<QPushButton>(window, CClientServicesDlg::kModifyService);
    EXPECT_FALSE(modify->isEnabled());
    SelectSlot(window, 1);
    EXPECT_TRUE(modify->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(window, CClientServicesDlg::kDeleteService)->isEnabled());
    // The price of 31.5 is stored as 3150 cents in slot 1, and slot 0 is left untouched.
    EXPECT_TRUE(Press(window, CClientServicesDlg::kModifyService, {Edit(QStringLiteral("Cena"), 31.5)}).isEmpty());
    for (const CheckInRecord& stay : {window.Stay(), Stored()}) {
        EXPECT_EQ(stay.serviceCount, 2);
        EXPECT_EQ(stay.services[1].name, QStringLiteral("Cena"));
        EXPECT_EQ(stay.services[1].price, Money::FromCents(3150));
        EXPECT_EQ(stay.services[0].name, QStringLiteral("Bar 0"));
    }
    EXPECT_TRUE(modify->isEnabled()) << "the changed row stays chosen";
    ASSERT_EQ(window.ServiceList().selectedItems().size(), 1);
    EXPECT_EQ(window.ServiceList().selectedItems()[0]->text(0), QStringLiteral("Cena"));
    // Deleting clears the price and takes the row away, which leaves no current row, so both
    // buttons are disabled again.
    EXPECT_EQ(Press(window, CClientServicesDlg::kDeleteService, {ModalScript::Yes()}).size(), 1);
    EXPECT_EQ(Stored().services[1].price, Money());
    EXPECT_TRUE(window.ServiceList().selectedItems().isEmpty()) << "the deleted row is gone";
    EXPECT_EQ(window.ServiceList().currentItem(), nullptr);
    EXPECT_FALSE(modify->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(window, CClientServicesDlg::kDeleteService)->isEnabled());
}

TEST_P(ClientServicesTest, DeleteAsksAndRemovesTheAccessFromTheGateway)
{
    // Each case has a gateway result, where 0 is success and 1 is failure, together with the
    // clerk's answers, the expected box texts, whether the slot ends up cleared, and how many
    // requests reach the gateway.
    struct DeleteCase {
        const char* what;
        bool internet;
        std::uint8_t gatewayResult;
        std::deque<ModalScript::Answer> answers;
        QStringList boxes;
        bool cleared;
        std::size_t requests;
    };
    const QString ask = LoadResString(2319);
    const QString anyway = LoadResString(2320);
    const QString plain = LoadResString(2124);
    std::vector<DeleteCase> cases;
    cases.push_back({"removed from the gateway", true, 0, {ModalScript::Yes()}, {ask}, true, 1});
    // A failed removal is tried CInternetGateway::kTries times before the clerk is asked whether
    // to clear the slot anyway. If the clerk answers No to the first question, nothing is sent to
    // the gateway.
    cases.push_back({"gateway fails, cleared anyway", true, 1, {ModalScript::Yes(), ModalScript::Yes()},
                     {ask, anyway}, true, CInternetGateway::kTries});
    cases.push_back({"gateway fails, kept", true, 1, {ModalScript::Yes(), ModalScript::No()}, {ask, anyway}, false,
                     CInternetGateway::kTries});
    cases.push_back({"access kept", true, 0, {ModalScript::No()}, {ask}, false, 0});
    // An ordinary service gets the plain question and never reaches the gateway.
    cases.push_back({"ordinary service", false, 0, {ModalScript::Yes()}, {plain}, true, 0});
    cases.push_back({"ordinary service kept", false, 0, {ModalScript::No()}, {plain}, false, 0});
    const QString code = QStringLiteral("AB12CD34EF56");
    // Each case appends a new slot at the end of the stay, so slot is the last index. The answers
    // are moved out because each case runs only once.
    for (DeleteCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = c.internet ? kInternet + QStringLiteral(" (") + code + QStringLiteral(")") : kLaundry;
        ASSERT_EQ(Db().AddStayService(m_hotel, m_stay.checkInId, name, Money::FromCents(600), VatRate(), m_operator),
                  kNoError);
        m_stay = Stored();
        const int slot = m_stay.serviceCount - 1;
        // The reply captures c by reference. The peer is destroyed at the end of the iteration,
        // before c moves on to the next case.
        GatewayPeer peer([&](const QByteArray& request, int) { return GatewayPeer::Reply(request, c.gatewayResult); });
        CClientServicesDlg window(m_state, m_links, m_stay);
        window.SetGatewayLink(peer.Link());
        window.show();
        SelectSlot(window, slot);
        EXPECT_EQ(Press(window, CClientServicesDlg::kDeleteService, std::move(c.answers)), c.boxes);
        const std::vector<QByteArray> requests = peer.WaitForRequests(c.requests);
        EXPECT_EQ(requests.size(), c.requests);
        for (const QByteArray& request : requests)
            EXPECT_EQ(request.mid(8, 12), code.toLatin1());
        for (const CheckInRecord& stay : {window.Stay(), Stored()}) {
            EXPECT_EQ(stay.serviceCount, slot + 1);
            EXPECT_EQ(stay.services[slot].price.IsZero(), c.cleared);
            EXPECT_EQ(stay.services[slot].name, name);
        }
        // Every earlier slot is cleared, so the window shows one row at most, which is the slot of
        // this case while it is kept.
        EXPECT_EQ(window.ServiceList().ItemCount(), c.cleared ? 0 : 1);
        // The next case starts from an empty list.
        if (!c.cleared) {
            // A kept slot is cleared directly in the database, so that later cases still count a
            // single row.
            ASSERT_EQ(Db().UpdateStayService(m_hotel, m_stay.checkInId, slot, name, Money(), VatRate(), m_operator),
                      kNoError);
        }
    }
}

TEST_P(ClientServicesTest, AGatewayThatNeverAnswersShowsTheWaitNoticeWhoseCancelEndsTheRemoval)
{
    const QString code = QStringLiteral("AB12CD34EF56");
    const QString name = kInternet + QStringLiteral(" (") + code + QStringLiteral(")");
    ASSERT_EQ(Db().AddStayService(m_hotel, m_stay.checkInId, name, Money::FromCents(600), VatRate(), m_operator),
              kNoError);
    m_stay = Stored();
    const int slot = m_stay.serviceCount - 1;
    // The peer never replies, so every removal waits until it is cancelled.
    GatewayPeer peer([](const QByteArray&, int) { return std::nullopt; });
    CClientServicesDlg window(m_state, m_links, m_stay);
    window.SetGatewayLink(peer.Link());
    window.show();
    SelectSlot(window, slot);
    // The notice is a modal window of its own while the window thread goes on with its events; its Cancel
    // stops the gateway, and the clerk is asked as on any failed removal.
    QString noticeText;
    // The answer checks the text of the wait notice and presses its first button, which is the
    // Cancel that ends the wait.
    const ModalScript::Answer cancelWait = [&](QDialog* shown) {
        auto notice = qobject_cast<CWaitDlg*>(shown);
        ASSERT_NE(notice, nullptr) << "the wait notice";
        noticeText = notice->Text();
        notice->findChild<QPushButton*>(QString::number(CWaitDlg::kFirstButton))->click();
    };
    // After the cancel, the clerk is asked with 2320 as on any failed removal. The answer No keeps
    // the price of 600 cents in both the copy and the database.
    EXPECT_EQ(Press(window, CClientServicesDlg::kDeleteService, {ModalScript::Yes(), cancelWait, ModalScript::No()}),
              (QStringList{LoadResString(2319), LoadResString(2320)}));
    EXPECT_EQ(noticeText, LoadResString(60300));
    EXPECT_FALSE(peer.WaitForRequests(1).empty());
    for (const CheckInRecord& stay : {window.Stay(), Stored()})
        EXPECT_EQ(stay.services[slot].price, Money::FromCents(600)) << "kept";
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<CWaitDlg*>(widget), nullptr) << "the notice goes with the wait";
}

// The view opens the window on the selected room's open stay and takes its services back when it closes.
TEST_P(ClientServicesTest, ViewKeepsTheWindowApartFromItsRebuiltStays)
{
    CLodgixView view(m_state);
    CClientServicesDlg* window = OpenFromView(view);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Stay().checkInId, m_stay.checkInId);
    // The command stays disabled while its window is open, which keeps the view to one such
    // window.
    EXPECT_FALSE(view.IsCommandEnabled(32792)) << "one window at a time";

    // Any rebuild frees the view's stays; the window works on its own.
    view.RefreshPlanning();
    EXPECT_TRUE(Press(*window, CClientServicesDlg::kNewService, {Edit(kLaundry, 8.0, 2)}).isEmpty());
    EXPECT_EQ(window->Stay().serviceCount, 2);

    // A sold access: the view previews the ticket list while the window is open.
    GatewayPeer peer([](const QByteArray& request, int) { return GatewayPeer::Reply(request); });
    window->SetGatewayLink(peer.Link());
    int previews = 0;
    // ModalScript also hands the view's print preview to this answer. It checks that the view
    // prints the open window's ticket list.
    const ModalScript::Answer preview = [&](QDialog* dialog) {
        if (qobject_cast<QPrintPreviewDialog*>(dialog)) {
            ++previews;
            EXPECT_EQ(view.Printing().Request().kind, kPrintInternetAccess);
            EXPECT_EQ(view.Printing().Request().list, &window->TicketList()) << "the open window's ticket";
        }
    };
    // 1.50 times 2 hours gives one slot of 300 cents at slot 2.
    EXPECT_EQ(Press(*window, CClientServicesDlg::kNewService, {Edit(kInternet, 1.5, 2), ModalScript::Yes(), preview}).size(), 1);
    EXPECT_EQ(previews, 1);

    window->close();  // the close box: WM_USER+105 to the view
    QApplication::processEvents();
    // Closing frees the slot, which enables the command again. The view's month record then
    // carries the three services the window stored.
    EXPECT_FALSE(view.WindowSlots().AnyOpen());
    view.SelectCell(m_stay.roomId, 10);
    EXPECT_TRUE(view.IsCommandEnabled(32792));
    const auto& stays = view.MonthRecords().stays;
    const auto stay = std::find_if(stays.begin(), stays.end(), [&](const CheckInRecord& s) { return s.checkInId == m_stay.checkInId; });
    ASSERT_NE(stay, stays.end());
    EXPECT_EQ(stay->serviceCount, 3);
    EXPECT_EQ(stay->services[2].price, Money::FromCents(300));
    EXPECT_EQ(Stored().serviceCount, 3);
}

// A stay checked out while its window is open: the window adds nothing to it, and closing the window does
// not show it open again.
TEST_P(ClientServicesTest, AStayCheckedOutWhileItsWindowIsOpenStaysClosed)
{
    CLodgixView view(m_state);
    CClientServicesDlg* window = OpenFromView(view);
    ASSERT_NE(window, nullptr);

    // The stay is checked out through a separate connection, as another station would do. The view
    // is rebuilt afterwards, while the window keeps its open copy.
    CheckInRecord closed = Stored();
    closed.checkOutDate = OleDate(2024, 3, 10, 8, 30, 0);
    closed.documents[0] = {m_guest, QStringLiteral("Recv202400001.psx"), QStringLiteral("Contanti"), Money::FromCents(18000)};
    ASSERT_EQ(Connect()->CloseCheckIn(m_hotel, closed), kNoError);
    view.RefreshPlanning();  // the check-out's rebuild

    auto newService = Child<QPushButton>(*window, CClientServicesDlg::kNewService);
    EXPECT_TRUE(newService->isEnabled()) << "the window still shows the stay open";
    // The window's copy still shows the stay as open, so New is enabled. The database refuses the
    // service with box 60101, and the window reads the stay again as checked out.
    EXPECT_EQ(Press(*window, CClientServicesDlg::kNewService, {Edit(kLaundry, 8.0, 1), ModalScript::Ok()}),
              QStringList{LoadResString(60101)});
    EXPECT_EQ(window->Stay(), closed) << "read again";
    EXPECT_FALSE(newService->isEnabled()) << "a closed stay takes no service";

    window->close();
    QApplication::processEvents();
    EXPECT_FALSE(view.WindowSlots().AnyOpen());
    const auto& stays = view.MonthRecords().stays;
    const auto stay = std::find_if(stays.begin(), stays.end(), [&](const CheckInRecord& s) { return s.checkInId == m_stay.checkInId; });
    ASSERT_NE(stay, stays.end());
    // Closing the window must not put its old open copy back into the month. The stay stays
    // checked out, so checking out or deleting it again is disabled, and it is found once among
    // the closed stays.
    EXPECT_EQ(*stay, closed) << "the month keeps the stay as stored";
    view.SelectCell(m_stay.roomId, 10);
    EXPECT_FALSE(view.IsCommandEnabled(32790)) << "no second check-out";
    EXPECT_FALSE(view.IsCommandEnabled(32791)) << "no deletion";
    std::vector<CheckInRecord> closedStays;
    ASSERT_EQ(Db().LoadClosedStays(m_hotel, OleDate(2024, 3, 1), OleDate(2024, 3, 31), m_stay.roomId,
                                   CHotelDatabase::kAnyGuest, closedStays),
              kNoError);
    ASSERT_EQ(closedStays.size(), 1u);
    EXPECT_EQ(closedStays[0], closed);
}

TEST_P(ClientServicesTest, ShowsItsTextsWholeInBothLanguages)
{
    // Three bar slots and an access slot are added. Slot 3 is the access row, which the loop below
    // selects.
    AddServices(3);
    ASSERT_EQ(Db().AddStayService(m_hotel, m_stay.checkInId, kInternet + QStringLiteral(" (AB12CD34EF56)"),
                                  Money::FromCents(600), VatRate::FromHundredths(2000), m_operator),
              kNoError);
    m_stay = Stored();
    // Language 2 is saved as "en" and 1 as "it". The window and the wait notice are checked for
    // clipped text in each language.
    for (const int language : {1, 2}) {
        SetLanguage(language);
        CClientServicesDlg window(m_state, m_links, m_stay);
        window.show();
        QApplication::processEvents();
        SelectSlot(window, 3);
        EXPECT_TRUE(HasNoClippedText(window)) << language;
        SaveScreenshot(window, QStringLiteral("lodgix_clientservices_%1").arg(language == 2 ? "en" : "it"));
        // The notice of a gateway slow to remove an access.
        CWaitDlg notice(LoadResString(60300), &window);
        notice.EnableCancel(LoadResString(2047));
        notice.ShowNow();
        EXPECT_TRUE(HasNoClippedText(notice)) << language;
        SaveScreenshot(notice, QStringLiteral("lodgix_gatewaywait_%1").arg(language == 2 ? "en" : "it"));
    }
    // Language 1 is set back for the tests that run after this one.
    SetLanguage(1);
}

// Runs each TEST_P above once for every parameter the macro supplies.
INSTANTIATE_DB_TEST(ClientServicesTest);

}  // namespace
}  // namespace lodgix
