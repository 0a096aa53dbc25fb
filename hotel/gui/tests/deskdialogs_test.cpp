// The front desk's booking, unavailability, check-in, group confirmation, access-card and wake-up dialogs
// over a real hotel database on each backend, with a clock of the test's own: their checks, prices and
// results, and each one shown at its size in both languages.
#include "accesscarddlg.h"
#include "bookingdlg.h"
#include "checkindlg.h"
#include "clippedtextcheck.h"
#include "deskform.h"
#include "groupconfirmdlg.h"
#include "hoteldbtest.h"
#include "language.h"
#include "numericedit.h"
#include "roomserviceoptions.h"
#include "stringtable.h"
#include "unavailabilitydlg.h"
#include "wakeupdlg.h"
#include "widgettesting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace lodgix {
namespace {

constexpr int kRoomId = 1;
const OleDate kNow(2027, 3, 10, 10, 0);
const OleDate kToday(2027, 3, 10);

// Finds a dialog's control by its object name, which is the decimal text of the control id. The
// result is null when no child has that name and type.
template <typename T>
T* Child(QWidget& dialog, int id)
{
    return dialog.findChild<T*>(QString::number(id));
}

// Clicks the button whose object name is the id, so the dialog runs its own click handler just as
// for a real click.
void Press(QWidget& dialog, int id)
{
    Child<QPushButton>(dialog, id)->click();
}

// Types into a numeric edit and commits it as Enter does.
void TypeNumber(QWidget& dialog, int id, const QString& text)
{
    // Setting the text alone does not commit it. The Return key makes the edit take the value, and
    // the dialog's range limits are applied then, as the tests that type 0, 361 or 366 rely on.
    auto edit = Child<CNumericEdit>(dialog, id);
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Reads the value the numeric edit holds after its last commit, not the raw text.
double Number(QWidget& dialog, int id)
{
    return Child<CNumericEdit>(dialog, id)->GetValue();
}

// The texts of the message boxes that pressing the button shows; each box is answered with `answer`.
QStringList PressAndRead(QWidget& dialog, int id, QMessageBox::StandardButton answer = QMessageBox::NoButton)
{
    // Collects only message box texts. Other modal dialogs opened by the press still reach the
    // callback but add nothing to the list.
    QStringList texts;
    ModalAnswerer answerer([&](QDialog* box) {
        if (auto message = qobject_cast<QMessageBox*>(box))
            texts << message->text();
        // With the default NoButton no button is pressed here, so the callback only records the
        // box.
        if (answer != QMessageBox::NoButton)
            PressButton(box, answer);
    });
    // The answerer must exist before the click, because a modal box blocks inside the click until
    // it is answered.
    Press(dialog, id);
    return texts;
}

// Checks one dialog at its shown size. The screenshot name ends in "en" for language 2 and in "it"
// for any other language.
void CheckShown(QDialog& dialog, const QString& name, int language)
{
    dialog.show();
    // Clipping can only be measured once the dialog is shown and laid out, which is why show()
    // comes first.
    EXPECT_TRUE(HasNoClippedText(dialog)) << name.toStdString() << " " << language;
    SaveScreenshot(dialog, QStringLiteral("lodgix_%1_%2").arg(name, language == 2 ? "en" : "it"));
    dialog.hide();
}

// Each test runs once per database backend through INSTANTIATE_DB_TEST. The fixture builds a hotel
// with four rooms priced by season, two room services those rooms offer and one they do not, and a
// billing object whose clock always returns kNow.
class DeskDialogTest : public HotelDbTest {
protected:
    void SetUp() override
    {
        HotelDbTest::SetUp();
        // When the base class has skipped this backend, nothing further is prepared.
        if (IsSkipped())
            return;
        // Every test starts at an Italian desk. Tests that switch language set it back to 1 before
        // they end.
        SetLanguage(1);
        m_hotel = PrepareHotel();
        ASSERT_EQ(Db().InsertRoomService(QStringLiteral("Culla"), Money::FromCents(1000), VatRate::FromHundredths(1000), m_cot), kNoError);
        ASSERT_EQ(Db().InsertRoomService(QStringLiteral("Minibar"), Money::FromCents(500), VatRate::FromHundredths(1000), m_minibar), kNoError);
        // The Jacuzzi service still gets an id, but it is left out of room.services, so the
        // booking dialog lists two services, not three.
        int elsewhere = 0;  // a service this room does not offer
        ASSERT_EQ(Db().InsertRoomService(QStringLiteral("Jacuzzi"), Money::FromCents(3000), VatRate::FromHundredths(1000), elsewhere), kNoError);
        // Rooms 1 to 4 get the labels 101 to 104. The group confirmation and access card checks
        // look for those labels.
        for (int id = 1; id <= 4; ++id) {
            RoomRecord room;
            room.id = id;
            room.label = QStringLiteral("10%1").arg(id);
            room.vat = VatRate::FromHundredths(1000);
            room.services = {m_cot, m_minibar};
            // Medium season: 50 overnight, 60 half board, 70 bed & breakfast, 80 full board; high season 100 more.
            for (int treatment = 0; treatment < PriceTable::kTreatments; ++treatment) {
                // For example, treatment 2 costs 5000 + 1000 × 2 = 7000 cents in medium season and
                // 15000 + 2000 = 17000 cents in high season.
                room.prices.Price(Season::kMedium, static_cast<Treatment>(treatment)) = Money::FromCents(5000 + 1000 * treatment);
                room.prices.Price(Season::kHigh, static_cast<Treatment>(treatment)) = Money::FromCents(15000 + 1000 * treatment);
            }
            // Prices are read from the catalog: the rooms and the seasons are stored.
            ASSERT_EQ(Db().InsertRoom(m_hotel, room, &room.id), kNoError);
            // The copy kept here carries the id the database assigned to the room.
            m_rooms.push_back(room);
        }
        // Only 1 July to 31 August is high season. Any other date, such as kToday in March, is
        // priced as medium season.
        m_seasons.high[0] = {SeasonTable::Day(7, 1), SeasonTable::Day(8, 31)};
        ASSERT_EQ(Db().SaveHotelPeriods(m_hotel, m_seasons), kNoError);
        // The billing object is given the fixture's rooms, rating and settings. Its fixed clock
        // makes 10 March 2027 "today" for every price and date check.
        m_billing = std::make_unique<StayBilling>(Db(), m_hotel, m_rooms, m_rating, m_settings);
        m_billing->SetClock([] { return kNow; });
    }

    // Builds the desk services on first use and then reuses them. After assigning m_editGuest, a
    // test calls m_desk.reset() so that the next call constructs DeskServices again with the new
    // callback.
    DeskServices& Desk()
    {
        if (!m_desk)
            m_desk = std::make_unique<DeskServices>(DeskServices{Db(), m_hotel, m_rooms, *m_billing, [] { return kNow; },
                                                                 m_editGuest, m_editServices, {}});
        return *m_desk;
    }

    // Stores a guest with a fixed date of birth and an optional agreement name, and returns the
    // new id. EXPECT_EQ is used instead of ASSERT_EQ because gtest's ASSERT macros only compile in
    // functions returning void.
    int Guest(const QString& name, const QString& convention = {})
    {
        GuestRecord guest;
        guest.name = name;
        guest.conventionName = convention;
        guest.dateOfBirth = QDate(1970, 1, 1);
        int id = 0;
        EXPECT_EQ(Db().InsertGuest(guest, id), kNoError);
        return id;
    }

    // Stores a booking for room 1 with client "Rossi" and the minibar as its only service. The
    // booked minibar is why the expected prices in the tests add 5.00 to the room rate.
    BookingRecord StoredBooking(const OleDate& first, const OleDate& last, const QString& treatment)
    {
        BookingRecord booking;
        booking.roomId = kRoomId;
        booking.startDate = first;
        booking.endDate = last;
        booking.clientName = QStringLiteral("Rossi");
        booking.clientPhone = QStringLiteral("333");
        booking.treatment = treatment;
        booking.services[0] = m_minibar;
        booking.serviceCount = 1;
        EXPECT_EQ(Db().InsertBooking(m_hotel, booking), kNoError);
        return booking;
    }

    // Database ids filled in by SetUp. They are zero until the inserts succeed.
    int m_hotel = 0;
    int m_cot = 0;
    int m_minibar = 0;
    std::vector<RoomRecord> m_rooms;
    SeasonTable m_seasons;
    RatingConfiguration m_rating;
    HotelSettings m_settings;
    std::unique_ptr<StayBilling> m_billing;
    // Empty until a test assigns it. Tests that press a guest button set it first.
    std::function<bool(GuestRecord&, QWidget*)> m_editGuest;
    std::function<bool(std::vector<ServiceRecord>&, QWidget*)> m_editServices;
    std::unique_ptr<DeskServices> m_desk;
};

// A stored booking opens with its nights, board, price and group. When its start moves into high
// season, the price follows the new season and the length stays the same.
TEST_P(DeskDialogTest, BookingOfAStoredBookingFollowsTheSeasonOfItsStart)
{
    GroupRecord group;
    group.name = QStringLiteral("Convegno");
    group.hotelId = m_hotel;
    group.creationDate = OleDate(2027, 3, 1, 9, 0);
    // InsertGroup is called with 1 for this group and with 0 for the next one. The combo checked
    // below lists only the group inserted with 1.
    ASSERT_EQ(Db().InsertGroup(1, group), kNoError);
    GroupRecord checkInGroup = group;
    checkInGroup.name = QStringLiteral("Arrivati");
    ASSERT_EQ(Db().InsertGroup(0, checkInGroup), kNoError);

    // From 12 to 14 March the dialog counts 3 nights, so the last day counts as a night.
    BookingRecord booking = StoredBooking(OleDate(2027, 3, 12), OleDate(2027, 3, 14), TreatmentText(2));
    booking.groupId = group.id;
    CBookingDlg dialog(&booking, Desk());
    EXPECT_EQ(Number(dialog, CBookingDlg::kNights), 3);
    EXPECT_EQ(Child<QComboBox>(dialog, CBookingDlg::kTreatment)->currentIndex(), 2);
    EXPECT_EQ(Child<QLineEdit>(dialog, CBookingDlg::kTreatmentText)->text(), QStringLiteral("Mezza pensione"));
    // Half board of the middle season and the booked minibar.
    EXPECT_DOUBLE_EQ(Number(dialog, CBookingDlg::kPrice), 60.0 + 5.0);
    // The price of a stored booking is shown but cannot be edited.
    EXPECT_FALSE(Child<CNumericEdit>(dialog, CBookingDlg::kPrice)->isEnabled());
    // Booking groups only, the record's selected.
    auto groups = Child<QComboBox>(dialog, CBookingDlg::kGroup);
    ASSERT_EQ(groups->count(), 2);
    // A group entry shows its name followed by its creation date in dd/MM/yyyy form.
    EXPECT_EQ(groups->itemText(1), QStringLiteral("Convegno (01/03/2027)"));
    EXPECT_EQ(groups->currentIndex(), 1);
    // Both services the room offers are listed, and only the one the booking holds is ticked.
    ASSERT_EQ(dialog.Services().size(), 2u);
    EXPECT_TRUE(std::any_of(dialog.Services().begin(), dialog.Services().end(),
                            [&](const ServiceRecord& s) { return s.id == m_minibar && s.selected; }));

    // 20 July falls in the high season: half board 60 + 100 = 160, plus the 5.00 minibar, gives
    // 165.
    Child<QDateEdit>(dialog, CBookingDlg::kStart)->setDate(QDate(2027, 7, 20));
    EXPECT_DOUBLE_EQ(Number(dialog, CBookingDlg::kPrice), 160.0 + 5.0);
    EXPECT_EQ(Number(dialog, CBookingDlg::kNights), 3);
    EXPECT_TRUE(PressAndRead(dialog, CBookingDlg::kOk).isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.StartDate(), OleDate(2027, 7, 20));
    // The 3 nights are kept, so the end moves with the start: 20 July + 3 − 1 = 22 July.
    EXPECT_EQ(dialog.EndDate(), OleDate(2027, 7, 22));
    EXPECT_EQ(dialog.GroupId(), group.id);

    // A stored treatment of its own opens as "Altro", its text shown and editable.
    BookingRecord own = StoredBooking(OleDate(2027, 3, 12), OleDate(2027, 3, 12), QStringLiteral("Solo colazione"));
    // A start equal to the end still makes a valid stored booking. A board text that is not one of
    // the known boards has no catalog price, so the price shown is 0.
    CBookingDlg other(&own, Desk());
    EXPECT_EQ(Child<QComboBox>(other, CBookingDlg::kTreatment)->currentIndex(), kOtherTreatment);
    EXPECT_EQ(Child<QLineEdit>(other, CBookingDlg::kTreatmentText)->text(), QStringLiteral("Solo colazione"));
    EXPECT_TRUE(Child<QLineEdit>(other, CBookingDlg::kTreatmentText)->isEnabled());
    EXPECT_EQ(Number(other, CBookingDlg::kPrice), 0.0);
}

// A new booking needs a contact, and its start may not be before today. The number of nights is
// capped at kMaxNights.
TEST_P(DeskDialogTest, BookingDatesStartTodayOrLater)
{
    BookingRecord booking;
    booking.roomId = kRoomId;
    booking.startDate = booking.endDate = kToday;
    CBookingDlg dialog(&booking, Desk());
    // The same text is expected on both refusals below, so it is loaded once.
    const QString badDates = LoadResString(2096);
    Child<QLineEdit>(dialog, CBookingDlg::kName)->setText(QStringLiteral("Verdi"));
    // At this point a name is set but the contact is still empty, so OK shows resource 2037 and
    // does not accept.
    EXPECT_EQ(PressAndRead(dialog, CBookingDlg::kOk), QStringList{LoadResString(2037)}) << "no contact";
    Child<QLineEdit>(dialog, CBookingDlg::kContact)->setText(QStringLiteral("06 1234"));
    // 9 March is the day before kToday.
    Child<QDateEdit>(dialog, CBookingDlg::kStart)->setDate(QDate(2027, 3, 9));
    EXPECT_EQ(PressAndRead(dialog, CBookingDlg::kOk), QStringList{badDates});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // 366 is above the limit and is clamped to kMaxNights when the value is committed.
    TypeNumber(dialog, CBookingDlg::kNights, QStringLiteral("366"));
    EXPECT_EQ(Number(dialog, CBookingDlg::kNights), CBookingDlg::kMaxNights);
    TypeNumber(dialog, CBookingDlg::kNights, QStringLiteral("1"));
    // One night starting today ends today, which is the EndDate checked below.
    Child<QDateEdit>(dialog, CBookingDlg::kStart)->setDate(QDate(2027, 3, 10));
    EXPECT_TRUE(PressAndRead(dialog, CBookingDlg::kOk).isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.EndDate(), kToday);
    // A new booking defaults to the first board and to no group.
    EXPECT_EQ(dialog.Treatment(), TreatmentText(0));
    EXPECT_EQ(dialog.GroupId(), 0);
}

// The five cases are run against the fixed clock, with 10 March as today.
TEST_P(DeskDialogTest, UnavailabilityThatBegunKeepsItsStartAndMayEndYesterday)
{
    struct Case {
        const char* name;
        int storedId;
        OleDate start, end;
        bool startEnabled;
        bool accepted;
    };
    // Id 5 marks a stored period, whose start is locked. With id 0 the period is new, and its
    // start must be today or later. In every case the end may not be before the start.
    const Case cases[] = {
        {"begun a week ago, ending yesterday", 5, OleDate(2027, 3, 3), OleDate(2027, 3, 9), false, true},
        {"begun a week ago, ending 2 days ago", 5, OleDate(2027, 3, 3), OleDate(2027, 3, 8), false, false},
        {"new from yesterday", 0, OleDate(2027, 3, 9), OleDate(2027, 3, 12), true, false},
        {"new from today", 0, kToday, kToday, true, true},
        {"ending before it starts", 0, OleDate(2027, 3, 12), OleDate(2027, 3, 11), true, false},
    };
    for (const Case& c : cases) {
        AvailabilityRecord period;
        period.availabilityId = c.storedId;
        period.startDate = c.start;
        period.endDate = c.end;
        period.reason = QStringLiteral("Lavori");
        // Each case builds its own dialog, so the result of one case does not carry over to the
        // next.
        CUnavailabilityDlg dialog(&period, [] { return kNow; });
        EXPECT_EQ(Child<QDateEdit>(dialog, CUnavailabilityDlg::kStart)->isEnabled(), c.startEnabled) << c.name;
        const QStringList seen = PressAndRead(dialog, CUnavailabilityDlg::kOk);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.name;
        // Every refusal in this table shows the same date message, resource 2096, and nothing
        // else.
        EXPECT_EQ(seen, c.accepted ? QStringList() : QStringList{LoadResString(2096)}) << c.name;
    }
    // Without a record, the dialog starts today. OK then shows resource 2037 rather than the date
    // message.
    CUnavailabilityDlg empty(nullptr, [] { return kNow; });
    EXPECT_EQ(empty.StartDate(), kToday);
    EXPECT_EQ(PressAndRead(empty, CUnavailabilityDlg::kOk), QStringList{LoadResString(2037)});
}

// Nights cannot be set below the nights already spent, and never above kMaxNights.
TEST_P(DeskDialogTest, CheckInNightsCannotUndoDaysSpent)
{
    Guest(QStringLiteral("Mario Rossi"));
    struct Case {
        const char* name;
        OleDate start;
        int checkInId;
        double minimum;
    };
    // A stored stay (id 9) that began on 7 March has spent 10 − 7 = 3 nights by today, so 3 is its
    // minimum. A new arrival today has a minimum of 1.
    for (const Case& c : {Case{"arrival today", kToday, 0, 1}, Case{"begun 3 days ago", OleDate(2027, 3, 7), 9, 3}}) {
        CheckInRecord stay;
        stay.roomId = kRoomId;
        stay.checkInId = c.checkInId;
        stay.startDate = c.start;
        stay.endDate = OleDate(2027, 3, 12);
        CCheckInDlg dialog(&stay, Desk());
        // Typing 0 is raised to the minimum when the value is committed.
        TypeNumber(dialog, CCheckInDlg::kNights, QStringLiteral("0"));
        EXPECT_EQ(Number(dialog, CCheckInDlg::kNights), c.minimum) << c.name;
        TypeNumber(dialog, CCheckInDlg::kNights, QStringLiteral("361"));
        EXPECT_EQ(Number(dialog, CCheckInDlg::kNights), CCheckInDlg::kMaxNights) << c.name;
    }
}

// A guest's agreement sets the check-in price. The board "Altro" needs a price, and a price shown
// by the dialog still has to be confirmed at OK.
TEST_P(DeskDialogTest, CheckInPricesTreatmentsAndAgreements)
{
    ConventionRecord agreement;
    agreement.label = QStringLiteral("Aziende");
    agreement.vat = VatRate::FromHundredths(1000);
    // Only the medium-season overnight price of the agreement is set: 40.00, against the room's
    // 50.00.
    agreement.prices.Price(Season::kMedium, Treatment::kOvernight) = Money::FromCents(4000);
    ASSERT_EQ(Db().InsertConvention(agreement), kNoError);
    const int plain = Guest(QStringLiteral("Anna Bianchi"));
    const int bound = Guest(QStringLiteral("Carlo Neri"), QStringLiteral("Aziende"));

    CheckInRecord stay;
    stay.roomId = kRoomId;
    stay.startDate = stay.endDate = kToday;
    CCheckInDlg dialog(&stay, Desk());
    auto main = Child<QComboBox>(dialog, CCheckInDlg::kMainGuest);
    // Only the two stored guests are listed.
    ASSERT_EQ(main->count(), 2);
    // Guests 2-4 offer "no guest data" first.
    EXPECT_EQ(Child<QComboBox>(dialog, CCheckInDlg::kGuestCombos[0])->itemText(0), LoadResString(2207));
    // The edit button of the first extra guest is off while that guest has no data.
    EXPECT_FALSE(Child<QPushButton>(dialog, CCheckInDlg::kEditGuests[0])->isEnabled());
    // The room has no bookings, so the booking combo sits on its entry with id 0, no warning is
    // shown, and a group can be chosen.
    EXPECT_EQ(Child<QComboBox>(dialog, CCheckInDlg::kBooking)->currentData().toInt(), 0);
    EXPECT_FALSE(Child<QLabel>(dialog, CCheckInDlg::kBookingWarning)->isVisibleTo(&dialog));
    EXPECT_TRUE(Child<QComboBox>(dialog, CCheckInDlg::kGroup)->isVisibleTo(&dialog));

    // "Altro": text emptied and editable, price and VAT 0, asked for at OK.
    auto treatment = Child<QComboBox>(dialog, CCheckInDlg::kTreatment);
    // setCurrentIndex does not emit activated, because Qt emits that signal only for user choices.
    // The test emits it itself so that the dialog reacts.
    treatment->setCurrentIndex(kOtherTreatment);
    emit treatment->activated(kOtherTreatment);
    EXPECT_TRUE(Child<QLineEdit>(dialog, CCheckInDlg::kTreatmentText)->text().isEmpty());
    EXPECT_EQ(Number(dialog, CCheckInDlg::kPrice), 0.0);
    Child<QLineEdit>(dialog, CCheckInDlg::kTreatmentText)->setText(QStringLiteral("Forfait"));
    // With a typed board text but a price of 0, OK shows resource 2118 and does not accept.
    EXPECT_EQ(PressAndRead(dialog, CCheckInDlg::kOk), QStringList{LoadResString(2118)});

    // Overnight for the guest without agreement: the room's price, kept as shown, so no difference.
    treatment->setCurrentIndex(0);
    // The signal is emitted again so that the overnight price is loaded.
    emit treatment->activated(0);
    SelectItemData(main, plain);
    emit main->activated(main->currentIndex());
    // Medium-season overnight is 5000 cents, and the VAT is the room's 1000 hundredths, that is
    // 10%.
    EXPECT_DOUBLE_EQ(Number(dialog, CCheckInDlg::kPrice), 50.0);
    EXPECT_DOUBLE_EQ(Number(dialog, CCheckInDlg::kVat), 10.0);
    // OK asks a question (resource 2039). Answering No leaves the dialog open and not accepted.
    EXPECT_EQ(PressAndRead(dialog, CCheckInDlg::kOk, QMessageBox::No), QStringList{LoadResString(2039)});
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    // The guest with an agreement: its price; at OK the price-differs flag though the price was kept.
    SelectItemData(main, bound);
    emit main->activated(main->currentIndex());
    // Choosing the bound guest replaces the room's 50.00 with the agreement's 40.00.
    EXPECT_DOUBLE_EQ(Number(dialog, CCheckInDlg::kPrice), 40.0);
    EXPECT_EQ(PressAndRead(dialog, CCheckInDlg::kOk, QMessageBox::Yes), QStringList{LoadResString(2039)});
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.PriceDiffers());
    EXPECT_TRUE(dialog.HasConvention());
    // Only the main guest was chosen, so the second place stays 0.
    EXPECT_EQ(stay.guestIds[0], bound);
    EXPECT_EQ(stay.guestIds[1], 0);
    EXPECT_EQ(stay.treatment, TreatmentText(0));
    EXPECT_EQ(stay.dailyPrice, Money::FromCents(4000));
    // Start and end are both today, so the stored end is today.
    EXPECT_EQ(stay.endDate, kToday);
}

// A check-in linked to a booking takes the booking's board and services. The guest buttons add or
// edit guests, and a concurrent edit of a guest is refused.
TEST_P(DeskDialogTest, CheckInOfABookingTakesItsServicesAndTreatment)
{
    Guest(QStringLiteral("Mario Rossi"));
    BookingRecord booking = StoredBooking(kToday, OleDate(2027, 3, 11), TreatmentText(1));
    CheckInRecord stay;
    stay.roomId = kRoomId;
    stay.bookingId = booking.bookingId;
    stay.startDate = kToday;
    stay.endDate = booking.endDate;
    CCheckInDlg dialog(&stay, Desk());
    auto bookings = Child<QComboBox>(dialog, CCheckInDlg::kBooking);
    // The linked booking is preselected and can still be changed. Its warning names the client,
    // Rossi.
    EXPECT_EQ(bookings->currentData().toInt(), booking.bookingId);
    EXPECT_TRUE(bookings->isEnabled());
    EXPECT_TRUE(Child<QLabel>(dialog, CCheckInDlg::kBookingWarning)->text().contains(QStringLiteral("Rossi")));
    EXPECT_EQ(Child<QComboBox>(dialog, CCheckInDlg::kTreatment)->currentIndex(), 1);
    // Board index 1 here is priced at 70.00, plus the 5.00 booked minibar.
    EXPECT_DOUBLE_EQ(Number(dialog, CCheckInDlg::kPrice), 70.0 + 5.0);  // bed & breakfast and the minibar
    // 10 to 11 March makes 2 nights, counting both days.
    EXPECT_EQ(Number(dialog, CCheckInDlg::kNights), 2);

    // Adding guest 3 selects the new guest there and keeps the other choices.
    int added = 0;
    // Stands in for the guest editor: it fills a new guest, counts the call and confirms.
    m_editGuest = [&](GuestRecord& guest, QWidget*) {
        guest.name = QStringLiteral("Zeno Gialli");
        guest.dateOfBirth = QDate(1980, 5, 5);
        ++added;
        return true;
    };
    // Reset so that the next Desk() call builds the services with this callback.
    m_desk.reset();
    CCheckInDlg second(&stay, Desk());
    auto guest2 = Child<QComboBox>(second, CCheckInDlg::kGuestCombos[0]);
    // Index 0 is the "no guest data" entry, so index 1 is Mario Rossi.
    guest2->setCurrentIndex(1);
    // kNewGuests[1] belongs to guest 3 (arrays index guests 2 to 4). Adding there must leave guest
    // 2's choice as it is.
    Press(second, CCheckInDlg::kNewGuests[1]);
    EXPECT_EQ(added, 1);
    EXPECT_TRUE(Child<QComboBox>(second, CCheckInDlg::kGuestCombos[1])->currentText().startsWith(QStringLiteral("Zeno Gialli")));
    EXPECT_TRUE(Child<QPushButton>(second, CCheckInDlg::kEditGuests[1])->isEnabled());
    EXPECT_TRUE(guest2->currentText().startsWith(QStringLiteral("Mario Rossi")));

    // Guest 3 changed at another desk while its dialog is open here: refused and said, the other desk's
    // change kept.
    const int zeno = Child<QComboBox>(second, CCheckInDlg::kGuestCombos[1])->currentData().toInt();
    // Writes Firenze through a second connection, as another desk would, then hands the dialog a
    // change to Milano.
    m_editGuest = [&](GuestRecord& guest, QWidget*) {
        GuestRecord there = guest;
        there.city = QStringLiteral("Firenze");
        EXPECT_EQ(Connect()->UpdateGuest(zeno, there), kNoError);
        guest.city = QStringLiteral("Milano");
        return true;
    };
    m_desk.reset();
    // guestIds[2] is the third guest's place, and the checkInId of 1 marks the stay as stored.
    CheckInRecord withZeno = stay;  // a stored stay with the guest in place 3
    withZeno.checkInId = 1;
    withZeno.guestIds[2] = zeno;
    CCheckInDlg third(&withZeno, Desk());
    auto guest3 = Child<QComboBox>(third, CCheckInDlg::kGuestCombos[1]);
    ASSERT_TRUE(Child<QPushButton>(third, CCheckInDlg::kEditGuests[1])->isEnabled());
    {
        // The recorder notes each message box shown while it exists. Exactly one box, resource
        // 60000, is expected.
        MessageBoxRecorder boxes;
        Press(third, CCheckInDlg::kEditGuests[1]);
        ASSERT_EQ(boxes.Seen().size(), 1u);
        EXPECT_EQ(boxes.Seen()[0].text, LoadResString(60000));
    }
    GuestRecord zenoStored;
    // Firenze, written by the other desk, is still stored. The Milano edit was not saved over it.
    ASSERT_TRUE(Db().LoadGuest(zeno, zenoStored));
    EXPECT_EQ(zenoStored.city, QStringLiteral("Firenze"));
    EXPECT_EQ(guest3->currentData().toInt(), zeno);

    // A booking of a group: shown, not changeable, no warning.
    stay.groupId = 77;
    // With a group id, the booking is shown but cannot be changed, no warning is shown, and the
    // group combo is hidden.
    CCheckInDlg grouped(&stay, Desk());
    EXPECT_EQ(Child<QComboBox>(grouped, CCheckInDlg::kBooking)->currentData().toInt(), booking.bookingId);
    EXPECT_FALSE(Child<QComboBox>(grouped, CCheckInDlg::kBooking)->isEnabled());
    EXPECT_FALSE(Child<QLabel>(grouped, CCheckInDlg::kBookingWarning)->isVisibleTo(&grouped));
    EXPECT_FALSE(Child<QComboBox>(grouped, CCheckInDlg::kGroup)->isVisibleTo(&grouped));
}

// Each desk stores the board in its own language. A booking made at the other language's desk opens as
// that board, priced, its text kept as stored; its check-in is priced and accepted without a typed price.
TEST_P(DeskDialogTest, ABoardStoredAtADeskOfTheOtherLanguageOpensAsThatBoardAndKeepsItsText)
{
    // A guest must exist so that the check-in can be confirmed.
    Guest(QStringLiteral("Mario Rossi"));
    struct Case {
        int deskLanguage;  // 1 Italian, 2 English
        const char* stored;
        int board;
        // Half board 60 + 5 = 65, full board 80 + 5 = 85, room only 50 + 5 = 55.
        double price;  // medium season, with the booked minibar
    };
    const Case cases[] = {
        {1, "Half board", 2, 60.0 + 5.0},
        {1, "Full board", 3, 80.0 + 5.0},
        {1, "Room only", 0, 50.0 + 5.0},
        {2, "Mezza pensione", 2, 60.0 + 5.0},
        {2, "Solo pernottamento", 0, 50.0 + 5.0},
        {2, "Half board", 2, 60.0 + 5.0},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the stored text and the desk language to every failure in this
        // iteration.
        SCOPED_TRACE(std::string(c.stored) + (c.deskLanguage == 2 ? " at an English desk" : " at an Italian desk"));
        SetLanguage(c.deskLanguage);
        // Each case stores a new booking over the same room and days. The delete at the end of the
        // loop keeps them from overlapping.
        BookingRecord booking = StoredBooking(kToday, OleDate(2027, 3, 11), QLatin1String(c.stored));
        {
            // The booking dialog is scoped so that it is destroyed before the check-in dialog for
            // the same booking is opened.
            CBookingDlg dialog(&booking, Desk());
            EXPECT_EQ(Child<QComboBox>(dialog, CBookingDlg::kTreatment)->currentIndex(), c.board);
            EXPECT_EQ(Child<QLineEdit>(dialog, CBookingDlg::kTreatmentText)->text(), QLatin1String(c.stored));
            EXPECT_DOUBLE_EQ(Number(dialog, CBookingDlg::kPrice), c.price);
            // A new start date prices again and keeps the board's text.
            Child<QDateEdit>(dialog, CBookingDlg::kStart)->setDate(QDate(2027, 3, 12));
            // Moving the start to 12 March stays in medium season, so OK accepts with no message.
            EXPECT_TRUE(PressAndRead(dialog, CBookingDlg::kOk).isEmpty());
            EXPECT_EQ(dialog.Treatment(), QLatin1String(c.stored));
        }
        CheckInRecord stay;
        stay.roomId = kRoomId;
        stay.bookingId = booking.bookingId;
        stay.startDate = kToday;
        stay.endDate = booking.endDate;
        CCheckInDlg dialog(&stay, Desk());
        EXPECT_EQ(Child<QComboBox>(dialog, CCheckInDlg::kTreatment)->currentIndex(), c.board);
        EXPECT_DOUBLE_EQ(Number(dialog, CCheckInDlg::kPrice), c.price);
        // The Yes answer to the 2039 question accepts the check-in.
        EXPECT_EQ(PressAndRead(dialog, CCheckInDlg::kOk, QMessageBox::Yes), QStringList{LoadResString(2039)});
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(stay.treatment, QLatin1String(c.stored));
        // llround avoids truncation when turning the price into cents: for example 65.0 × 100
        // becomes exactly 6500.
        EXPECT_EQ(stay.dailyPrice, Money::FromCents(std::llround(c.price * 100)));
        // The price the dialog computed was kept, so no difference is flagged.
        EXPECT_FALSE(dialog.PriceDiffers());
        ASSERT_EQ(Db().DeleteBooking(m_hotel, booking.bookingId), kNoError);
    }
    // Restores the Italian desk that SetUp chose.
    SetLanguage(1);
}

// The dialog lists only the rooms that the operation can add to the group, and writes the
// confirmed rooms into the group record.
TEST_P(DeskDialogTest, GroupConfirmationListsTheRoomsTheOperationMayCover)
{
    // Room 1 starts it; 2 is booked, 3 occupied by the group, 4 unavailable.
    const std::map<int, std::pair<int, int>> days{{1, {0, 0}}, {2, {1, 0}}, {3, {2, 9}}, {4, {4, 0}}};
    // For a room id, the query returns the first number of the pair and puts the second in
    // stayGroup. Room 3 reports group 9, the id of this group.
    const auto query = [&](int roomId, int& stayGroup) {
        stayGroup = days.at(roomId).second;
        return days.at(roomId).first;
    };
    // The group already holds rooms 3 and 2, in that order.
    GroupRecord group;
    group.id = 9;
    group.roomCount = 2;
    group.rooms[0] = 3;
    group.rooms[1] = 2;
    // Each row is written as its label, with "+" when the row is ticked, so "102+" means room 102
    // is listed and ticked.
    const auto listed = [](QDialog& dialog) {
        QStringList rows;
        auto list = Child<QTreeWidget>(dialog, CGroupConfirmDlg::kRooms);
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            rows << list->topLevelItem(row)->text(0) + (list->topLevelItem(row)->checkState(0) == Qt::Checked ? "+" : "");
        return rows;
    };
    GroupRecord checkIn = group;
    // Check-in from room 1 lists only the booked room 102. The summary names the starting room
    // 101.
    CGroupConfirmDlg in(CGroupConfirmDlg::kCheckIn, 1, kToday, checkIn, m_rooms, query);
    EXPECT_EQ(listed(in), (QStringList{"102+"}));
    EXPECT_TRUE(Child<QLabel>(in, CGroupConfirmDlg::kSummary)->text().contains(QStringLiteral("'101'")));
    Press(in, CGroupConfirmDlg::kOk);
    EXPECT_EQ(in.result(), QDialog::Accepted);
    // After OK the group holds the starting room followed by the ticked room: {1, 2}.
    EXPECT_EQ(std::vector<int>(checkIn.rooms.begin(), checkIn.rooms.begin() + checkIn.roomCount), (std::vector<int>{1, 2}));

    GroupRecord checkOut = group;
    // Check-out lists only room 103, the room occupied by this group. The result is {1, 3}.
    CGroupConfirmDlg out(CGroupConfirmDlg::kCheckOut, 1, kToday, checkOut, m_rooms, query);
    EXPECT_EQ(listed(out), (QStringList{"103+"}));
    // The fourth rule label is hidden in check-out mode.
    EXPECT_FALSE(Child<QLabel>(out, CGroupConfirmDlg::kFirstRule + 3)->isVisibleTo(&out));
    Press(out, CGroupConfirmDlg::kOk);
    EXPECT_EQ(std::vector<int>(checkOut.rooms.begin(), checkOut.rooms.begin() + checkOut.roomCount), (std::vector<int>{1, 3}));

    // Room 99 is not among the rooms. exec() returns Rejected without a button being pressed, so
    // the dialog closes itself.
    CGroupConfirmDlg missing(CGroupConfirmDlg::kCheckIn, 99, kToday, checkIn, m_rooms, query);
    EXPECT_EQ(missing.exec(), QDialog::Rejected);
}

// The access card's code joins the codes of the ticked zones, in the list's current order.
TEST_P(DeskDialogTest, AccessCardJoinsTheTickedZonesCodes)
{
    for (const auto& [label, code] : {std::pair{"Piscina", "12"}, {"Palestra", "7"}, {"Spa", "30"}}) {
        CommonAreaRecord area;
        area.label = QString::fromLatin1(label);
        area.code = QString::fromLatin1(code);
        ASSERT_EQ(Db().InsertCommonArea(area), kNoError);
    }
    CheckInRecord stay;
    // The empty guest places (0) are skipped, so only the two named guests are offered.
    stay.guestIds = {Guest(QStringLiteral("Mario Rossi")), 0, Guest(QStringLiteral("Luca Rossi")), 0};
    CAccessCardDlg dialog(stay, Db());
    auto guests = Child<QComboBox>(dialog, CAccessCardDlg::kGuest);
    ASSERT_EQ(guests->count(), 2);
    guests->setCurrentIndex(1);
    auto zones = Child<QTreeWidget>(dialog, CAccessCardDlg::kZones);
    ASSERT_EQ(zones->topLevelItemCount(), 3);
    // The codes sort as numbers, so "7" comes before "12".
    zones->sortByColumn(CAccessCardDlg::kCodeColumn, Qt::AscendingOrder);  // numbers: 7, 12, 30
    // Row 1 is now zone 12. Unticking it leaves 7 and 30, which join to "730".
    zones->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    Press(dialog, CAccessCardDlg::kOk);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GuestName(), QStringLiteral("Luca Rossi"));
    EXPECT_EQ(dialog.ZoneCodes(), QStringLiteral("730"));

    // With every zone unticked, OK still accepts and the code is empty.
    CAccessCardDlg none(stay, Db());
    auto list = Child<QTreeWidget>(none, CAccessCardDlg::kZones);
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        list->topLevelItem(row)->setCheckState(0, Qt::Unchecked);
    Press(none, CAccessCardDlg::kOk);
    EXPECT_EQ(none.result(), QDialog::Accepted);
    EXPECT_TRUE(none.ZoneCodes().isEmpty());
}

// The wake-up time must be four digits forming a valid hour and minute. A refused time leaves the
// caller's bytes as they were.
TEST_P(DeskDialogTest, WakeUpTimeIsFourDigits)
{
    QByteArray wakeUp("\x03\x01\x06\x05\x09", 5);
    // The dialog reads its starting time and mode from the given bytes, and writes back into the
    // same array when OK is accepted.
    CWakeUpDlg dialog(0, wakeUp);
    EXPECT_EQ(Child<QLineEdit>(dialog, CWakeUpDlg::kTime)->text(), QStringLiteral("0605"));
    EXPECT_EQ(Child<QComboBox>(dialog, CWakeUpDlg::kMode)->currentIndex(), CWakeUpDlg::kDailyEntry);
    // The refused entries are too few digits, hour 24, minute 60, letters, and a separator. Each
    // one shows resource 2240.
    for (const char* text : {"730", "2400", "0760", "ab30", "07:3"}) {
        Child<QLineEdit>(dialog, CWakeUpDlg::kTime)->setText(QString::fromLatin1(text));
        EXPECT_EQ(PressAndRead(dialog, CWakeUpDlg::kOk), QStringList{LoadResString(2240)}) << text;
        EXPECT_EQ(wakeUp, QByteArray("\x03\x01\x06\x05\x09", 5)) << text;
    }
    Child<QLineEdit>(dialog, CWakeUpDlg::kTime)->setText(QStringLiteral("0730"));
    Child<QComboBox>(dialog, CWakeUpDlg::kMode)->setCurrentIndex(CWakeUpDlg::kSingleEntry);
    // A valid time with single mode accepts and rewrites the array.
    EXPECT_TRUE(PressAndRead(dialog, CWakeUpDlg::kOk).isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(wakeUp, QByteArray("\x03\x02\x07\x1e\x00", 5));

    // "Disabilitata" still stores the time.
    CWakeUpDlg off(0, wakeUp);
    Child<QLineEdit>(off, CWakeUpDlg::kTime)->setText(QStringLiteral("2359"));
    Child<QComboBox>(off, CWakeUpDlg::kMode)->setCurrentIndex(CWakeUpDlg::kDisabledEntry);
    Press(off, CWakeUpDlg::kOk);
    EXPECT_EQ(wakeUp, QByteArray("\x03\x00\x17\x3b\x00", 5));
}

// Each dialog is shown in both languages with long data and checked for clipped text, and a
// screenshot of it is saved.
TEST_P(DeskDialogTest, EveryDialogShowsItsTextsWhole)
{
    const int mario = Guest(QStringLiteral("Mario Rossi"));
    // A guest whose entry (name, place and date of birth) is longer than the combo's default width.
    GuestRecord longEntry;
    // The birth place lengthens the guest's combo entry past its default width, so the check
    // covers a wide combo.
    longEntry.name = QStringLiteral("Bianchi Anna Maria");
    longEntry.birthPlace = QStringLiteral("Roma (RM)");
    longEntry.dateOfBirth = QDate(1980, 1, 1);
    int bianchi = 0;
    ASSERT_EQ(Db().InsertGuest(longEntry, bianchi), kNoError);
    CommonAreaRecord area;
    area.label = QStringLiteral("Piscina");
    area.code = QStringLiteral("12");
    ASSERT_EQ(Db().InsertCommonArea(area), kNoError);
    BookingRecord booking = StoredBooking(kToday, OleDate(2027, 3, 12), TreatmentText(3));
    // Every dialog is built again after each SetLanguage call, so its texts are in that language.
    for (const int language : {1, 2}) {
        SetLanguage(language);
        CBookingDlg bookingDlg(&booking, Desk());
        CheckShown(bookingDlg, QStringLiteral("booking"), language);
        AvailabilityRecord period;
        period.startDate = period.endDate = kToday;
        period.reason = QStringLiteral("Lavori");
        CUnavailabilityDlg unavailable(&period, [] { return kNow; });
        CheckShown(unavailable, QStringLiteral("unavailability"), language);
        CheckInRecord stay;
        stay.roomId = kRoomId;
        stay.bookingId = booking.bookingId;
        stay.startDate = kToday;
        stay.endDate = booking.endDate;
        stay.guestIds[0] = bianchi;
        CCheckInDlg checkIn(&stay, Desk());
        CheckShown(checkIn, QStringLiteral("checkin"), language);
        GroupRecord group;
        for (const quint8 mode : {CGroupConfirmDlg::kCheckIn, CGroupConfirmDlg::kCheckOut}) {
            // The query reports every room as free and in no group, so the list is empty and only
            // the fixed texts are measured.
            CGroupConfirmDlg confirm(mode, kRoomId, kToday, group, m_rooms, [](int, int& stayGroup) {
                stayGroup = 0;
                return 0;
            });
            CheckShown(confirm, mode == CGroupConfirmDlg::kCheckIn ? QStringLiteral("groupcheckin") : QStringLiteral("groupcheckout"), language);
        }
        // The access card is shown for Mario Rossi, whose entry is shorter than the Bianchi entry.
        stay.guestIds[0] = mario;
        CAccessCardDlg card(stay, Db());
        CheckShown(card, QStringLiteral("accesscard"), language);
        // Zeroed bytes give the wake-up dialog a starting state.
        QByteArray wakeUp(5, '\0');
        CWakeUpDlg wake(0, wakeUp);
        CheckShown(wake, QStringLiteral("wakeup"), language);
    }
    // Restores the Italian desk that SetUp chose.
    SetLanguage(1);
}

// Runs every test of the fixture once for each database backend.
INSTANTIATE_DB_TEST(DeskDialogTest);

}  // namespace
}  // namespace lodgix
