// The front desk's booking, unavailability and check-in commands over a real hotel database on each
// backend: their period checks and questions, and what they store. The view's day resolution is played by
// a host that resolves the days over the stored rows.
#include "accesscarddlg.h"
#include "bookingdlg.h"
#include "busywaitobserver.h"
#include "checkindlg.h"
#include "dbconnection.h"
#include "deskcommands.h"
#include "engineerrorcode.h"
#include "groupconfirmdlg.h"
#include "hoteldbtest.h"
#include "language.h"
#include "lodgixstate.h"
#include "numericedit.h"
#include "romeclock.h"
#include "roomserviceoptions.h"
#include "stringtable.h"
#include "unavailabilitydlg.h"
#include "widgettesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSysInfo>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <optional>

namespace lodgix {
namespace {

const OleDate kNow(2027, 3, 10, 10, 0);
const OleDate kToday(2027, 3, 10);

template <typename T>
T* Child(QWidget& dialog, int id)
{
    return dialog.findChild<T*>(QString::number(id));
}

// Clicks the button once the answerer's turn is over, so that the boxes its handler opens are answered too.
void Click(QWidget& dialog, int id)
{
    QTimer::singleShot(0, Child<QPushButton>(dialog, id), &QPushButton::click);
}


// The view's part: a selection and the day resolution over the stored rows (or the rows given).
class TestHost : public DeskCommandHost {
public:
    explicit TestHost(LodgixState& state) : m_state(state) {}

    int SelectedRoom() const override { return room; }
    OleDate SelectedDate() const override { return date; }
    void RefreshPlanning() override { ++refreshes; }
    void ReloadRooms() override
    {
        ++roomReloads;
        RefreshPlanning();
    }
    QWidget* Window() override { return nullptr; }

    DeskDay RoomDay(int roomId, const OleDate& day, const RoomDayRecords* rows, Except except, int exceptId) const override
    {
        RoomDayRecords month;
        if (!rows && this->month) {
            rows = &*this->month;
        } else if (!rows) {
            const OleDate from(2027, 1, 1), to(2027, 12, 31);
            m_state.database->LoadBookings(m_state.hotelId, from, to, CHotelDatabase::kAllRooms, month.bookings);
            m_state.database->LoadUnavailability(m_state.hotelId, from, to, CHotelDatabase::kAllRooms, month.unavailability);
            m_state.database->LoadCheckIns(m_state.hotelId, from, to, CHotelDatabase::kAllRooms, month.stays);
            rows = &month;
        }
        return ResolveDeskDay(roomId, day, *rows, except, exceptId);
    }

    int room = 1;
    OleDate date = kToday;
    int refreshes = 0;
    int roomReloads = 0;
    // The planner's month as it was read, when set: the stored rows may have changed since.
    std::optional<RoomDayRecords> month;

private:
    LodgixState& m_state;
};

class DeskCommandsTest : public HotelDbTest {
protected:
    void SetUp() override
    {
        HotelDbTest::SetUp();
        if (IsSkipped())
            return;
        SetLanguage(1);
        m_state.hotelId = PrepareHotel();
        m_state.database = Connect();
        m_state.currentOperator = {QStringLiteral("admin"), true, 1};
        for (int id = 1; id <= 3; ++id) {
            RoomRecord room;
            room.id = id;
            room.label = QStringLiteral("10%1").arg(id);
            room.vat = VatRate::FromHundredths(1000);
            room.prices.Price(Season::kMedium, Treatment::kOvernight) = Money::FromCents(5000);
            // Prices are read from the catalog when asked for: the rooms are stored.
            ASSERT_EQ(Db().InsertRoom(m_state.hotelId, room, &room.id), kNoError);
            ASSERT_EQ(room.id, id);
            m_state.rooms.push_back(room);
        }
        m_state.roomCount = 3;
        // Prices follow the stored seasons: the calendar this desk works with is the stored one.
        ASSERT_EQ(Db().SaveHotelPeriods(m_state.hotelId, m_state.seasons), kNoError);
        m_billing = std::make_unique<StayBilling>(*m_state.database, m_state.hotelId, m_state.rooms, m_state.rating,
                                                  m_state.hotelSettings);
        m_billing->SetClock([] { return kNow; });
        m_desk = std::make_unique<DeskServices>(DeskServices{*m_state.database, m_state.hotelId, m_state.rooms, *m_billing,
                                                             [] { return kNow; }, {}, {}, {}});
        m_host = std::make_unique<TestHost>(m_state);
        m_commands = std::make_unique<CDeskCommands>(m_state, *m_desk, *m_host);
        GuestRecord guest;
        guest.name = QStringLiteral("Mario Rossi");
        guest.dateOfBirth = QDate(1970, 1, 1);
        ASSERT_EQ(Db().InsertGuest(guest, m_guest), kNoError);
    }

    BookingRecord Book(int room, const OleDate& first, const OleDate& last, const QString& name, int group = 0)
    {
        BookingRecord booking;
        booking.roomId = room;
        booking.startDate = first;
        booking.endDate = last;
        booking.clientName = name;
        booking.groupId = group;
        booking.treatment = TreatmentText(0);
        EXPECT_EQ(Db().InsertBookingWithGroup(m_state.hotelId, booking), kNoError);
        return booking;
    }

    // A new booking group of the hotel, stored.
    GroupRecord BookingGroup(const QString& name)
    {
        GroupRecord group;
        group.name = name;
        group.hotelId = m_state.hotelId;
        group.creationDate = kNow;
        EXPECT_EQ(Db().InsertGroup(1, group), kNoError);
        return group;
    }

    std::vector<BookingRecord> Bookings(int room)
    {
        std::vector<BookingRecord> bookings;
        EXPECT_EQ(Db().LoadBookings(m_state.hotelId, room, bookings), kNoError);
        return bookings;
    }

    std::vector<CheckInRecord> OpenStays(int room)
    {
        std::vector<CheckInRecord> stays;
        EXPECT_EQ(Db().LoadCheckIns(m_state.hotelId, room, stays), kNoError);
        return stays;
    }

    // Runs the command, filling its dialogs with `fill` and answering its message boxes in turn; the
    // texts of the boxes shown.
    QStringList Run(const std::function<void()>& command, const std::function<void(QDialog*)>& fill,
                    std::deque<QMessageBox::StandardButton> answers = {})
    {
        QStringList texts;
        QTimer answerer;
        answerer.setInterval(10);
        std::vector<QPointer<QDialog>> answered;
        // Each showing of a modal window once; a form's own button is clicked later (Click), so it stays
        // open here. A form shown again (after a save that failed) is answered again.
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            for (const QPointer<QDialog>& shown : answered)
                if (shown && !shown->isVisible())
                    shown->setProperty("answered", false);
            auto dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || dialog->property("answered").toBool())
                return;
            dialog->setProperty("answered", true);
            answered.emplace_back(dialog);
            if (auto box = qobject_cast<QMessageBox*>(dialog)) {
                texts << box->text();
                if (m_onBox)
                    m_onBox();
                if (m_onBoxText)
                    m_onBoxText(box->text());
                if (!answers.empty()) {
                    PressButton(box, answers.front());
                    answers.pop_front();
                }
                if (box->isVisible())
                    box->reject();
                return;
            }
            fill(dialog);
        });
        answerer.start();
        command();
        return texts;
    }

    // The booking dialog: a name and contact, the nights, then OK.
    static std::function<void(QDialog*)> BookingOf(int nights, const OleDate& start = kToday)
    {
        return [=](QDialog* dialog) {
            Child<QLineEdit>(*dialog, CBookingDlg::kName)->setText(QStringLiteral("Verdi"));
            Child<QLineEdit>(*dialog, CBookingDlg::kContact)->setText(QStringLiteral("06 1234"));
            Child<QDateEdit>(*dialog, CBookingDlg::kStart)->setDate(start.Date());
            auto edit = Child<CNumericEdit>(*dialog, CBookingDlg::kNights);
            edit->setText(QString::number(nights));
            QTest::keyClick(edit, Qt::Key_Return);
            Click(*dialog, CBookingDlg::kOk);
        };
    }

    // The check-in dialog: the nights, then OK (its confirmation answered by the caller).
    static std::function<void(QDialog*)> CheckInOf(int nights)
    {
        return [=](QDialog* dialog) {
            if (!qobject_cast<CCheckInDlg*>(dialog)) {
                Click(*dialog, CGroupConfirmDlg::kOk);
                return;
            }
            auto edit = Child<CNumericEdit>(*dialog, CCheckInDlg::kNights);
            edit->setText(QString::number(nights));
            QTest::keyClick(edit, Qt::Key_Return);
            Click(*dialog, CCheckInDlg::kOk);
        };
    }

    // The first dialog filled with `fill`, any dialog after it cancelled.
    static std::function<void(QDialog*)> OnceThenCancel(std::function<void(QDialog*)> fill)
    {
        return [fill, shown = 0](QDialog* dialog) mutable {
            if (shown++ == 0)
                fill(dialog);
            else
                QTimer::singleShot(0, dialog, &QDialog::reject);
        };
    }

    // Every room starts at 50.00 in the middle season and 150.00 in the high one, in this desk's copy and
    // in the catalog; then desk B, on a connection of its own, makes its change. This desk's booking dialog,
    // check-in and group check-in each price at `expected`.
    void ExpectPricedAsStored(const std::function<void(CHotelDatabase& deskB)>& change, Money expected)
    {
        for (RoomRecord& room : m_state.rooms) {
            room.prices.Price(Season::kHigh, Treatment::kOvernight) = Money::FromCents(15000);
            ASSERT_EQ(Db().UpdateRoom(m_state.hotelId, room), kNoError);
        }
        change(*Connect());

        m_host->room = 3;
        m_host->date = OleDate(2027, 3, 12);
        double offered = -1.0;
        EXPECT_EQ(Run([&] { m_commands->NewBooking(); },
                      [&](QDialog* dialog) {
                          offered = Child<CNumericEdit>(*dialog, CBookingDlg::kPrice)->GetValue();
                          QTimer::singleShot(0, dialog, &QDialog::reject);
                      }),
                  QStringList());
        EXPECT_EQ(Money::FromCents(std::llround(offered * 100.0)), expected) << "the booking dialog's price";

        m_host->date = kToday;
        EXPECT_EQ(Run([&] { m_commands->CheckInNew(); }, CheckInOf(1), {QMessageBox::Yes}),
                  QStringList{LoadResString(2039)});
        const std::vector<CheckInRecord> single = OpenStays(3);
        ASSERT_EQ(single.size(), 1u);
        EXPECT_EQ(single[0].dailyPrice, expected) << "the check-in";

        const GroupRecord group = BookingGroup(QStringLiteral("Convegno"));
        for (int room = 1; room <= 2; ++room)
            Book(room, kToday, kToday, QStringLiteral("Convegno"), group.id);
        m_host->room = 1;
        const QString groupQuestion = LoadResString(2283) + QStringLiteral(" 'Convegno'\n") + LoadResString(2285) + u'?';
        EXPECT_EQ(Run([&] { m_commands->CheckInNew(); }, CheckInOf(1), {QMessageBox::Yes, QMessageBox::Yes}),
                  (QStringList{groupQuestion, LoadResString(2039)}));
        for (int room = 1; room <= 2; ++room) {
            SCOPED_TRACE(room);
            const std::vector<CheckInRecord> stays = OpenStays(room);
            ASSERT_EQ(stays.size(), 1u);
            EXPECT_EQ(stays[0].dailyPrice, expected) << "the group check-in";
        }
    }

    CHotelDatabase& Db() { return *m_state.database; }

    LodgixState m_state;
    std::unique_ptr<StayBilling> m_billing;
    std::unique_ptr<DeskServices> m_desk;
    std::unique_ptr<TestHost> m_host;
    std::unique_ptr<CDeskCommands> m_commands;
    int m_guest = 0;
    std::function<void()> m_onBox;  // runs while each message box is shown
    std::function<void(const QString&)> m_onBoxText;  // the same, given the box's text
};

TEST_P(DeskCommandsTest, BookingsAreStoredOnlyOnFreeDays)
{
    const BookingRecord other = Book(1, OleDate(2027, 3, 12), OleDate(2027, 3, 13), QStringLiteral("Bianchi"));
    const QString taken = LoadResString(2097);
    ASSERT_TRUE(m_commands->CanNewBooking());
    // Three nights whose last one is booked: refused, even though the first days are free.
    EXPECT_EQ(Run([&] { m_commands->NewBooking(); }, BookingOf(3)), QStringList{taken});
    EXPECT_EQ(Bookings(1).size(), 1u);
    EXPECT_EQ(Run([&] { m_commands->NewBooking(); }, BookingOf(2)), QStringList());
    ASSERT_EQ(Bookings(1).size(), 2u);
    EXPECT_EQ(m_host->refreshes, 1);

    // Onto its own days: stored; onto the other's: refused.
    EXPECT_TRUE(m_commands->CanEditBooking());
    EXPECT_EQ(Run([&] { m_commands->EditBooking(); }, BookingOf(2, OleDate(2027, 3, 10))), QStringList());
    EXPECT_EQ(Run([&] { m_commands->EditBooking(); }, BookingOf(3)), QStringList{taken});
    const auto stored = Bookings(1);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_TRUE(std::any_of(stored.begin(), stored.end(), [&](const BookingRecord& b) {
        return b.clientName == QStringLiteral("Verdi") && b.endDate == OleDate(2027, 3, 11);
    }));
    EXPECT_TRUE(std::any_of(stored.begin(), stored.end(), [&](const BookingRecord& b) { return b == other; }));

    m_host->date = kToday.AddDays(-1);
    EXPECT_FALSE(m_commands->CanNewBooking()) << "a day in the past";
}

TEST_P(DeskCommandsTest, AnUnavailablePeriodOverTwoBookingsAsksForEach)
{
    Book(1, OleDate(2027, 3, 11), OleDate(2027, 3, 11), QStringLiteral("Bianchi"));
    Book(1, OleDate(2027, 3, 13), OleDate(2027, 3, 14), QStringLiteral("Neri"));
    const auto period = [](QDialog* dialog) {
        Child<QLineEdit>(*dialog, CUnavailabilityDlg::kReason)->setText(QStringLiteral("Lavori"));
        Child<QDateEdit>(*dialog, CUnavailabilityDlg::kEnd)->setDate(QDate(2027, 3, 15));
        Click(*dialog, CUnavailabilityDlg::kOk);
    };
    const QString question = LoadResString(2101) + QStringLiteral(" '%1'\n") + LoadResString(2102);
    // No to the second: nothing stored, and the first booking, removed only with the period, stays.
    EXPECT_EQ(Run([&] { m_commands->NewUnavailability(); }, period, {QMessageBox::Yes, QMessageBox::No}),
              (QStringList{question.arg("Bianchi"), question.arg("Neri"), LoadResString(2103)}));
    EXPECT_EQ(Bookings(1).size(), 2u);
    EXPECT_EQ(Run([&] { m_commands->NewUnavailability(); }, period, {QMessageBox::Yes, QMessageBox::Yes}),
              (QStringList{question.arg("Bianchi"), question.arg("Neri")}));
    EXPECT_TRUE(Bookings(1).empty());
    std::vector<AvailabilityRecord> periods;
    ASSERT_EQ(Db().LoadUnavailability(m_state.hotelId, kToday, OleDate(2027, 3, 31), 1, periods), kNoError);
    ASSERT_EQ(periods.size(), 1u);
    EXPECT_EQ(periods[0].endDate, OleDate(2027, 3, 15));
}

// The clerk agrees to remove a booking that stands in the way; while the question is shown another desk
// stores something that refuses the write. The booking is removed only with the write, in its transaction:
// it stays, and nothing of the write is stored.
TEST_P(DeskCommandsTest, ABookingAgreedToBeRemovedStaysWhenTheWriteIsRefused)
{
    const QString question = LoadResString(2101) + QStringLiteral(" 'Gialli'\n") + LoadResString(2102);
    const auto period = [](QDialog* dialog) {
        Child<QLineEdit>(*dialog, CUnavailabilityDlg::kReason)->setText(QStringLiteral("Lavori"));
        Child<QDateEdit>(*dialog, CUnavailabilityDlg::kEnd)->setDate(QDate(2027, 3, 12));
        Click(*dialog, CUnavailabilityDlg::kOk);
    };
    // Another desk's stay on the room's third night, stored on its own connection.
    const auto otherDeskChecksIn = [this] {
        CheckInRecord stay;
        stay.roomId = m_host->room;
        stay.guestIds[0] = m_guest;
        stay.startDate = stay.endDate = OleDate(2027, 3, 12);
        stay.checkInDate = kNow;
        ASSERT_EQ(Connect()->InsertCheckIn(m_state.hotelId, stay), kNoError);
    };
    CheckInRecord edited;  // the stay of the edit case
    struct Case {
        const char* what;
        int room;
        std::function<void()> before;   // the room as it stands when the command starts
        std::function<void()> command;
        std::function<void(QDialog*)> fill;
        std::function<void()> meanwhile;  // at another desk, while the question is shown
        std::deque<QMessageBox::StandardButton> answers;
        QStringList boxes;
    };
    const Case cases[] = {
        {"new period", 1, {}, [&] { m_commands->NewUnavailability(); }, period, otherDeskChecksIn,
         {QMessageBox::Yes}, {question, LoadResString(2103)}},
        {"new check-in", 2, {}, [&] { m_commands->CheckInNew(); }, CheckInOf(3), otherDeskChecksIn,
         {QMessageBox::Yes, QMessageBox::Yes}, {LoadResString(2039), question, LoadResString(2192)}},
        {"edited check-in", 3,
         [&] {
             edited.roomId = 3;
             edited.guestIds[0] = m_guest;
             edited.startDate = edited.endDate = kToday;
             edited.checkInDate = kNow;
             edited.treatment = TreatmentText(0);
             edited.dailyPrice = Money::FromCents(5000);
             edited.vat = VatRate::FromHundredths(1000);
             ASSERT_EQ(Db().InsertCheckIn(m_state.hotelId, edited), kNoError);
         },
         [&] { m_commands->CheckInEdit(); }, CheckInOf(2),
         [&] {
             auto other = Connect();
             CheckInRecord changed;
             ASSERT_EQ(other->LoadStay(m_state.hotelId, edited.checkInId, changed), kNoError);
             changed.notes = QStringLiteral("Arrivo tardi");
             ASSERT_EQ(other->UpdateCheckIn(m_state.hotelId, changed), kNoError);
         },
         {QMessageBox::Yes, QMessageBox::Yes}, {LoadResString(2039), question, LoadResString(60103)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_host->room = c.room;
        if (c.before)
            c.before();
        const BookingRecord gialli = Book(c.room, OleDate(2027, 3, 11), OleDate(2027, 3, 11), QStringLiteral("Gialli"));
        // The other desk writes while the question about the booking is shown.
        m_onBoxText = [&](const QString& text) {
            if (text == question)
                c.meanwhile();
        };
        EXPECT_EQ(Run(c.command, c.fill, c.answers), c.boxes);
        m_onBoxText = {};
        const std::vector<BookingRecord> bookings = Bookings(c.room);
        ASSERT_EQ(bookings.size(), 1u) << "the booking stays";
        EXPECT_EQ(bookings[0], gialli);
        std::vector<AvailabilityRecord> periods;
        ASSERT_EQ(Db().LoadUnavailability(m_state.hotelId, kToday, OleDate(2027, 3, 31), c.room, periods), kNoError);
        EXPECT_TRUE(periods.empty());
        const OleDate night(2027, 3, 11);
        for (const CheckInRecord& stay : OpenStays(c.room))
            EXPECT_FALSE(stay.startDate <= night && night <= stay.endDate) << "no stay over the booking's night";
    }
}

TEST_P(DeskCommandsTest, DeletingAGroupBookingAsksForTheGroup)
{
    const GroupRecord group = BookingGroup(QStringLiteral("Convegno"));
    for (int room = 1; room <= 3; ++room)
        Book(room, kToday, OleDate(2027, 3, 12), QStringLiteral("Convegno"), group.id);
    const auto none = [](QDialog*) {};
    // Cancel: nothing deleted, the planner rebuilt all the same.
    Run([&] { m_commands->DeleteBooking(); }, none, {QMessageBox::Yes, QMessageBox::Cancel});
    EXPECT_EQ(Bookings(2).size(), 1u);
    EXPECT_EQ(m_host->refreshes, 1);
    // No: this room's booking only.
    m_host->room = 3;
    Run([&] { m_commands->DeleteBooking(); }, none, {QMessageBox::Yes, QMessageBox::No});
    EXPECT_TRUE(Bookings(3).empty());
    EXPECT_EQ(Bookings(1).size(), 1u);
    // Yes: every room of the group booked that day, even when the planner is rebuilt (its selection cleared)
    // while the questions are shown.
    m_host->room = 1;
    m_onBox = [this] {
        m_host->room = 0;
        m_host->date = OleDate();
    };
    const QStringList asked = Run([&] { m_commands->DeleteBooking(); }, none, {QMessageBox::Yes, QMessageBox::Yes});
    m_onBox = {};
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1], LoadResString(2283) + QStringLiteral(" 'Convegno'\n") + LoadResString(2284) + u'?');
    EXPECT_TRUE(Bookings(1).empty());
    EXPECT_TRUE(Bookings(2).empty());
}

// A check-in made in the second pass of the hour the autumn night repeats (Rome, 25 October 2026, 02:10
// winter time) is stored with that moment, not the first pass an hour earlier: the room's bill takes the
// calls from the moment the guest came.
TEST_P(DeskCommandsTest, ACheckInInTheRepeatedHourIsStoredWithTheMomentItWasMade)
{
    const RomeClock rome;
    const QDateTime secondPass = RomeClock::Utc(2026, 10, 25, 1, 10);
    ASSERT_EQ(RomeClock::Reading(secondPass), RomeClock::Reading(RomeClock::Utc(2026, 10, 25, 0, 10)));
    m_desk->moment = [secondPass] { return secondPass; };
    m_host->room = 1;
    m_host->date = OleDate(2026, 10, 25);
    ASSERT_TRUE(m_commands->CanCheckInNew());
    EXPECT_EQ(Run([&] { m_commands->CheckInNew(); }, CheckInOf(1), {QMessageBox::Yes}),
              QStringList{LoadResString(2039)});
    const std::vector<CheckInRecord> stays = OpenStays(1);
    ASSERT_EQ(stays.size(), 1u);
    EXPECT_EQ(stays[0].checkInDate, RomeClock::Reading(secondPass));
    EXPECT_EQ(stays[0].checkInMoment.toUTC(), secondPass);
}

TEST_P(DeskCommandsTest, CheckInAsksForEachForeignBookingAndKeepsItsOwnWhenRefused)
{
    m_host->date = kToday.AddDays(-2);
    EXPECT_FALSE(m_commands->CanCheckInNew()) << "two days back";
    m_host->date = kToday;
    ASSERT_TRUE(m_commands->CanCheckInNew());
    Book(1, OleDate(2027, 3, 11), OleDate(2027, 3, 11), QStringLiteral("Bianchi"));
    Book(1, OleDate(2027, 3, 12), OleDate(2027, 3, 12), QStringLiteral("Neri"));
    const QString question = LoadResString(2101) + QStringLiteral(" '%1'\n") + LoadResString(2102);
    EXPECT_EQ(Run([&] { m_commands->CheckInNew(); }, CheckInOf(3),
                  {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Yes}),
              (QStringList{LoadResString(2039), question.arg("Bianchi"), question.arg("Neri")}));
    ASSERT_EQ(OpenStays(1).size(), 1u);
    EXPECT_EQ(OpenStays(1)[0].endDate, OleDate(2027, 3, 12));
    EXPECT_TRUE(Bookings(1).empty());

    // A booking of room 2 whose stay would run into another booking: refused, and the booking stays.
    const BookingRecord own = Book(2, kToday, kToday, QStringLiteral("Verdi"));
    Book(2, OleDate(2027, 3, 11), OleDate(2027, 3, 11), QStringLiteral("Gialli"));
    m_host->room = 2;
    EXPECT_EQ(Run([&] { m_commands->CheckInNew(); }, CheckInOf(2), {QMessageBox::Yes, QMessageBox::No}),
              (QStringList{LoadResString(2039), question.arg("Gialli"), LoadResString(2192)}));
    EXPECT_TRUE(OpenStays(2).empty());
    EXPECT_EQ(Bookings(2).size(), 2u);
    // Within its own nights: stored, the booking hidden.
    EXPECT_EQ(Run([&] { m_commands->CheckInNew(); }, CheckInOf(1), {QMessageBox::Yes}), QStringList{LoadResString(2039)});
    ASSERT_EQ(OpenStays(2).size(), 1u);
    EXPECT_EQ(OpenStays(2)[0].bookingId, own.bookingId);
    EXPECT_EQ(Bookings(2).size(), 1u);
}

// Another desk removed room 3 after this one started: its check-in cannot be priced from the catalog. The
// clerk is told the room was deleted, before any dialog opens at 0.00, and the desk reads its rooms again;
// nothing is stored.
TEST_P(DeskCommandsTest, ACheckInThatCannotBePricedSaysWhy)
{
    ASSERT_EQ(Connect()->DeleteRoom(m_state.hotelId, m_state.rooms[2]), kNoError);
    m_host->room = 3;
    const auto closeForm = [](QDialog* dialog) { QTimer::singleShot(0, dialog, &QDialog::reject); };
    EXPECT_EQ(Run([&] { m_commands->CheckInNew(); }, closeForm, {QMessageBox::Ok}), QStringList{LoadResString(60107)});
    EXPECT_EQ(m_host->roomReloads, 1);
    EXPECT_TRUE(OpenStays(3).empty());
}

TEST_P(DeskCommandsTest, APriceStoredAtAnotherDeskIsTheOneBookedAndCheckedIn)
{
    ExpectPricedAsStored(
        [this](CHotelDatabase& deskB) {
            std::vector<RoomRecord> rooms;
            ASSERT_EQ(deskB.LoadRooms(m_state.hotelId, rooms), kNoError);
            for (RoomRecord& room : rooms) {
                room.prices.Price(Season::kMedium, Treatment::kOvernight) = Money::FromCents(9900);
                ASSERT_EQ(deskB.UpdateRoom(m_state.hotelId, room), kNoError);
            }
        },
        Money::FromCents(9900));
}

TEST_P(DeskCommandsTest, AHighSeasonMovedAtAnotherDeskIsTheOneBookedAndCheckedIn)
{
    ExpectPricedAsStored(
        [this](CHotelDatabase& deskB) {
            SeasonTable seasons = m_state.seasons;
            seasons.high[0] = {SeasonTable::Day(3, 1), SeasonTable::Day(3, 31)};
            ASSERT_EQ(deskB.SaveHotelPeriods(m_state.hotelId, seasons), kNoError);
        },
        Money::FromCents(15000));
}

// The seasons cannot be read once the clerk confirmed a group check-in: the group's rooms cannot be priced,
// the clerk is told why and nothing is checked in.
TEST_P(DeskCommandsTest, AGroupCheckInWhosePricesCannotBeReadStoresNothing)
{
    const GroupRecord group = BookingGroup(QStringLiteral("Convegno"));
    for (int room = 1; room <= 2; ++room)
        Book(room, kToday, kToday, QStringLiteral("Convegno"), group.id);
    const auto rename = [this](const char* from, const char* to) {
        ASSERT_EQ(Db().OpenRecordset(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(QLatin1String(from), QLatin1String(to))),
                  kNoError)
            << Db().LastError().toStdString();
        Db().CloseRecordset();
    };
    const QString confirm = LoadResString(2039);
    m_onBoxText = [&](const QString& text) {
        if (text == confirm)
            rename("HotelPeriod", "HotelPeriodAway");
    };
    const QString groupQuestion = LoadResString(2283) + QStringLiteral(" 'Convegno'\n") + LoadResString(2285) + u'?';
    EXPECT_EQ(Run([&] { m_commands->CheckInNew(); }, CheckInOf(1), {QMessageBox::Yes, QMessageBox::Yes}),
              (QStringList{groupQuestion, confirm, LoadResString(kEngineErrorTextBase + kDbStatementFailed)}));
    m_onBoxText = {};
    rename("HotelPeriodAway", "HotelPeriod");
    for (int room = 1; room <= 2; ++room) {
        SCOPED_TRACE(room);
        EXPECT_TRUE(OpenStays(room).empty());
        EXPECT_EQ(Bookings(room).size(), 1u);
    }
    EXPECT_EQ(m_host->refreshes, 0);
}

TEST_P(DeskCommandsTest, AStayMayEndOnACheckedOutDayAndAGroupOfOneRoomGetsItsOwnGroup)
{
    CheckInRecord closed;
    closed.roomId = 1;
    closed.startDate = OleDate(2027, 3, 8);
    closed.endDate = OleDate(2027, 3, 11);
    closed.checkInDate = OleDate(2027, 3, 8, 12, 0);
    ASSERT_EQ(Db().InsertCheckIn(m_state.hotelId, closed), kNoError);
    closed.checkOutDate = OleDate(2027, 3, 10, 9, 0);
    ASSERT_EQ(Db().CloseCheckIn(m_state.hotelId, closed), kNoError);
    EXPECT_EQ(Run([&] { m_commands->CheckInNew(); }, CheckInOf(2), {QMessageBox::Yes}), QStringList{LoadResString(2039)});
    EXPECT_EQ(OpenStays(1).size(), 1u);

    const GroupRecord group = BookingGroup(QStringLiteral("Solo"));
    const BookingRecord booking = Book(2, kToday, OleDate(2027, 3, 11), QStringLiteral("Solo"), group.id);
    m_host->room = 2;
    // Yes to the group check-in, the confirmation's OK, the dialog's confirmation.
    Run([&] { m_commands->CheckInNew(); }, CheckInOf(2), {QMessageBox::Yes, QMessageBox::Yes});
    const auto stays = OpenStays(2);
    ASSERT_EQ(stays.size(), 1u);
    EXPECT_NE(stays[0].groupId, 0);
    EXPECT_NE(stays[0].groupId, group.id);
    GroupRecord made;
    ASSERT_EQ(Db().LoadGroup(stays[0].groupId, made), kNoError);
    EXPECT_EQ(std::vector<int>(made.rooms.begin(), made.rooms.begin() + made.roomCount), std::vector<int>{2});
    EXPECT_EQ(stays[0].bookingId, booking.bookingId);
    EXPECT_TRUE(Bookings(2).empty());
}

TEST_P(DeskCommandsTest, AStayCheckedOutElsewhereIsNotRewritten)
{
    ASSERT_EQ(Run([&] { m_commands->CheckInNew(); }, CheckInOf(2), {QMessageBox::Yes}), QStringList{LoadResString(2039)});
    ASSERT_TRUE(m_commands->CanEditCheckIn());
    CheckInRecord stay = OpenStays(1).at(0);
    // Another workstation checks the stay out while this one edits it.
    const auto checkOutElsewhere = [&](QDialog* dialog) {
        auto other = Connect();
        stay.checkOutDate = kNow;
        EXPECT_EQ(other->CloseCheckIn(m_state.hotelId, stay), kNoError);
        CheckInOf(3)(dialog);
    };
    EXPECT_EQ(Run([&] { m_commands->CheckInEdit(); }, checkOutElsewhere, {QMessageBox::Yes}),
              (QStringList{LoadResString(2039), LoadResString(60104)}));
    EXPECT_TRUE(OpenStays(1).empty());
    std::vector<CheckInRecord> all;
    ASSERT_EQ(Db().LoadCheckIns(m_state.hotelId, kToday, OleDate(2027, 3, 31), 1, all), kNoError);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].endDate, OleDate(2027, 3, 11)) << "the closed stay keeps its nights";
}

// Another desk deletes the booking, or changes the period, while this desk's dialog is open: this desk's
// copy is refused with the message of the other workstation, and the planner is read again.
TEST_P(DeskCommandsTest, ABookingOrPeriodChangedAtAnotherDeskIsNotBroughtBackNorOverwritten)
{
    const BookingRecord booking = Book(1, kToday, kToday.AddDays(1), QStringLiteral("Bianchi"));
    const auto deleteElsewhere = [&](QDialog* dialog) {
        EXPECT_EQ(Connect()->DeleteBookingWithGroup(m_state.hotelId, booking), kNoError);
        BookingOf(2)(dialog);
    };
    ASSERT_TRUE(m_commands->CanEditBooking());
    EXPECT_EQ(Run([&] { m_commands->EditBooking(); }, deleteElsewhere), QStringList{LoadResString(60001)});
    EXPECT_TRUE(Bookings(1).empty()) << "the deleted booking stays deleted";
    EXPECT_EQ(m_host->refreshes, 1) << "the planner shows what is stored";

    AvailabilityRecord period;
    period.roomId = 2;
    period.startDate = period.endDate = kToday;
    period.reason = QStringLiteral("Lavori");
    ASSERT_EQ(Db().InsertUnavailability(m_state.hotelId, period), kNoError);
    m_host->room = 2;
    const auto changeElsewhere = [&](QDialog* dialog) {
        AvailabilityRecord there = period;
        there.endDate = kToday.AddDays(3);
        EXPECT_EQ(Connect()->UpdateUnavailability(m_state.hotelId, there), kNoError);
        Child<QLineEdit>(*dialog, CUnavailabilityDlg::kReason)->setText(QStringLiteral("Pittura"));
        Click(*dialog, CUnavailabilityDlg::kOk);
    };
    ASSERT_TRUE(m_commands->CanEditUnavailability());
    EXPECT_EQ(Run([&] { m_commands->EditUnavailability(); }, changeElsewhere), QStringList{LoadResString(60000)});
    std::vector<AvailabilityRecord> periods;
    ASSERT_EQ(Db().LoadUnavailability(m_state.hotelId, kToday, OleDate(2027, 3, 31), 2, periods), kNoError);
    ASSERT_EQ(periods.size(), 1u);
    EXPECT_EQ(periods[0].reason, QStringLiteral("Lavori"));
    EXPECT_EQ(periods[0].endDate, kToday.AddDays(3)) << "the other desk's change is kept";
    EXPECT_EQ(m_host->refreshes, 2);
}

// The planner was read before another desk changed the day's booking or period: its commands open on the
// record as stored now, and a record changed while the question is shown, or gone, is not deleted.
TEST_P(DeskCommandsTest, EditAndDeleteActOnTheStoredBookingOrPeriod)
{
    const BookingRecord booking = Book(1, kToday, kToday.AddDays(1), QStringLiteral("Bianchi"));
    AvailabilityRecord period;
    period.roomId = 2;
    period.startDate = period.endDate = kToday;
    period.reason = QStringLiteral("Lavori");
    ASSERT_EQ(Db().InsertUnavailability(m_state.hotelId, period), kNoError);
    m_host->month = RoomDayRecords();
    const OleDate from(2027, 1, 1), to(2027, 12, 31);
    ASSERT_EQ(Db().LoadBookings(m_state.hotelId, from, to, CHotelDatabase::kAllRooms, m_host->month->bookings), kNoError);
    ASSERT_EQ(Db().LoadUnavailability(m_state.hotelId, from, to, CHotelDatabase::kAllRooms, m_host->month->unavailability),
              kNoError);
    const auto other = Connect();
    BookingRecord renamed = booking;
    renamed.clientName = QStringLiteral("Neri");
    ASSERT_EQ(other->UpdateBooking(m_state.hotelId, renamed), kNoError);
    AvailabilityRecord repainted = period;
    repainted.reason = QStringLiteral("Pittura");
    ASSERT_EQ(other->UpdateUnavailability(m_state.hotelId, repainted), kNoError);

    QString shown;
    EXPECT_EQ(Run([this] { m_commands->EditBooking(); },
                  [&](QDialog* dialog) {
                      shown = Child<QLineEdit>(*dialog, CBookingDlg::kName)->text();
                      BookingOf(2)(dialog);
                  }),
              QStringList());
    EXPECT_EQ(shown, QStringLiteral("Neri")) << "the dialog shows the stored booking, not the planner's copy";
    ASSERT_EQ(Bookings(1).size(), 1u);
    EXPECT_EQ(Bookings(1)[0].clientName, QStringLiteral("Verdi"));

    // Renamed at the other desk while the question is shown: not deleted.
    const QString changed = LoadResString(60106);
    m_onBox = [&] {
        BookingRecord there = Bookings(1).at(0);
        there.clientName = QStringLiteral("Gialli");
        EXPECT_EQ(other->UpdateBooking(m_state.hotelId, there), kNoError);
    };
    const QStringList asked = Run([this] { m_commands->DeleteBooking(); }, [](QDialog*) {}, {QMessageBox::Yes});
    m_onBox = {};
    EXPECT_EQ(asked, (QStringList{LoadResString(2098) + QStringLiteral(" 'Verdi' ?"), changed}));
    ASSERT_EQ(Bookings(1).size(), 1u);
    EXPECT_EQ(Bookings(1)[0].clientName, QStringLiteral("Gialli"));
    const int refreshes = m_host->refreshes;
    EXPECT_EQ(refreshes, 2) << "the planner shows the other desk's change";

    // Deleted at the other desk: no dialog, no question, the planner read again.
    ASSERT_EQ(other->DeleteBookingWithGroup(m_state.hotelId, Bookings(1).at(0)), kNoError);
    const auto noDialog = [](QDialog* dialog) { ADD_FAILURE() << "a dialog opened"; dialog->reject(); };
    EXPECT_EQ(Run([this] { m_commands->EditBooking(); }, noDialog), QStringList{changed});
    EXPECT_EQ(Run([this] { m_commands->DeleteBooking(); }, noDialog, {QMessageBox::Yes}), QStringList{changed});
    EXPECT_TRUE(Bookings(1).empty());
    EXPECT_EQ(m_host->refreshes, refreshes + 2);

    m_host->room = 2;
    EXPECT_EQ(Run([this] { m_commands->EditUnavailability(); },
                  [&](QDialog* dialog) {
                      shown = Child<QLineEdit>(*dialog, CUnavailabilityDlg::kReason)->text();
                      Click(*dialog, CUnavailabilityDlg::kOk);
                  }),
              QStringList());
    EXPECT_EQ(shown, QStringLiteral("Pittura"));
    m_onBox = [&] {
        AvailabilityRecord there = repainted;
        there.endDate = kToday.AddDays(2);
        EXPECT_EQ(other->UpdateUnavailability(m_state.hotelId, there), kNoError);
    };
    EXPECT_EQ(Run([this] { m_commands->DeleteUnavailability(); }, noDialog, {QMessageBox::Yes}),
              (QStringList{LoadResString(2099) + QStringLiteral(" 'Pittura' ?"), changed}));
    m_onBox = {};
    std::vector<AvailabilityRecord> periods;
    ASSERT_EQ(Db().LoadUnavailability(m_state.hotelId, kToday, OleDate(2027, 3, 31), 2, periods), kNoError);
    ASSERT_EQ(periods.size(), 1u) << "a period changed while the question was shown is kept";
    EXPECT_EQ(periods[0].endDate, kToday.AddDays(2));
    ASSERT_EQ(other->DeleteUnavailability(m_state.hotelId, periods[0].availabilityId), kNoError);
    EXPECT_EQ(Run([this] { m_commands->DeleteUnavailability(); }, noDialog, {QMessageBox::Yes}), QStringList{changed});
}

// The planner was read before another desk took the days: the new booking or period is refused with its
// message, nothing is stored over the other desk's, and the planner is read again to show it.
TEST_P(DeskCommandsTest, DaysAnotherDeskTookSinceThePlannerWasReadAreRefusedAndShown)
{
    m_host->month = RoomDayRecords();  // the planner's copy: every room free
    BookingRecord booked;
    booked.roomId = 1;
    booked.startDate = booked.endDate = kToday;
    booked.clientName = QStringLiteral("Gialli");
    booked.treatment = TreatmentText(0);
    ASSERT_EQ(Connect()->InsertBookingWithGroup(m_state.hotelId, booked), kNoError);
    EXPECT_EQ(Run([this] { m_commands->NewBooking(); }, BookingOf(1)), QStringList{LoadResString(2097)});
    const std::vector<BookingRecord> stored = Bookings(1);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].clientName, QStringLiteral("Gialli"));
    EXPECT_EQ(m_host->refreshes, 1) << "the planner shows the other desk's booking";

    AvailabilityRecord closed;
    closed.roomId = 2;
    closed.startDate = closed.endDate = kToday;
    closed.reason = QStringLiteral("Pittura");
    ASSERT_EQ(Connect()->InsertUnavailability(m_state.hotelId, closed), kNoError);
    m_host->room = 2;
    const auto period = [](QDialog* dialog) {
        Child<QLineEdit>(*dialog, CUnavailabilityDlg::kReason)->setText(QStringLiteral("Lavori"));
        Click(*dialog, CUnavailabilityDlg::kOk);
    };
    EXPECT_EQ(Run([this] { m_commands->NewUnavailability(); }, period), QStringList{LoadResString(2103)});
    std::vector<AvailabilityRecord> periods;
    ASSERT_EQ(Db().LoadUnavailability(m_state.hotelId, kToday, OleDate(2027, 3, 31), 2, periods), kNoError);
    ASSERT_EQ(periods.size(), 1u);
    EXPECT_EQ(periods[0].reason, QStringLiteral("Pittura"));
    EXPECT_EQ(m_host->refreshes, 2) << "the planner shows the other desk's period";
}

TEST_P(DeskCommandsTest, ASixthCardHasNoSlot)
{
    m_state.hotelSettings.keyCardEnabled = 1;
    m_state.hotelSettings.keyCardCheckIn = 1;
    CheckInRecord stay;
    stay.roomId = 1;
    stay.startDate = stay.endDate = kToday;
    for (QString& card : stay.cards)
        card = QStringLiteral("0001");
    ASSERT_EQ(Db().InsertCheckIn(m_state.hotelId, stay), kNoError);
    ASSERT_TRUE(m_commands->CanCreateCard());
    EXPECT_EQ(Run([&] { m_commands->CreateCard(); }, [](QDialog*) {}), QStringList{LoadResString(1249)});
    m_state.hotelSettings.keyCardCheckIn = 0;
    EXPECT_FALSE(m_commands->CanCreateCard());
}

TEST_P(DeskCommandsTest, AnUnavailablePeriodGoesToTheRoomSelectedWhenItsDialogOpened)
{
    std::vector<AvailabilityRecord> periods;
    const auto periodsOf = [&](int room) {
        EXPECT_EQ(Db().LoadUnavailability(m_state.hotelId, kToday, OleDate(2027, 3, 31), room, periods), kNoError);
        return periods;
    };
    // The planner is rebuilt while the dialog is open (the reminder thread asks for it): no selection.
    const auto rebuiltWhileOpen = [&](const QString& reason) {
        return [&, reason](QDialog* dialog) {
            m_host->room = 0;
            Child<QLineEdit>(*dialog, CUnavailabilityDlg::kReason)->setText(reason);
            Click(*dialog, CUnavailabilityDlg::kOk);
        };
    };
    m_host->room = 2;
    EXPECT_EQ(Run([&] { m_commands->NewUnavailability(); }, rebuiltWhileOpen(QStringLiteral("Lavori"))), QStringList());
    ASSERT_EQ(periodsOf(2).size(), 1u);
    EXPECT_EQ(periods[0].reason, QStringLiteral("Lavori"));
    EXPECT_TRUE(periodsOf(0).empty());

    m_host->room = 2;
    EXPECT_EQ(Run([&] { m_commands->EditUnavailability(); }, rebuiltWhileOpen(QStringLiteral("Pittura"))), QStringList());
    ASSERT_EQ(periodsOf(2).size(), 1u);
    EXPECT_EQ(periods[0].reason, QStringLiteral("Pittura"));
    EXPECT_TRUE(periodsOf(0).empty());
}

TEST_P(DeskCommandsTest, AWriteTheDatabaseRefusesIsShownAndNothingElseChanges)
{
    const QString bookings = HotelTableName(HotelTable::kRoomBooking, m_state.hotelId);
    const QString periods = HotelTableName(HotelTable::kRoomAvailability, m_state.hotelId);
    const QString saveFailed = LoadResString(2146);
    const auto none = [](QDialog*) {};
    const auto period = [](QDialog* dialog) {
        Child<QLineEdit>(*dialog, CUnavailabilityDlg::kReason)->setText(QStringLiteral("Lavori"));
        Click(*dialog, CUnavailabilityDlg::kOk);
    };
    BookingRecord bianchi = Book(2, kToday, kToday, QStringLiteral("Bianchi"));
    AvailabilityRecord stored;
    stored.roomId = 3;
    stored.startDate = stored.endDate = kToday;
    stored.reason = QStringLiteral("Guasto");
    ASSERT_EQ(Db().InsertUnavailability(m_state.hotelId, stored), kNoError);
    Book(1, OleDate(2027, 3, 11), OleDate(2027, 3, 11), QStringLiteral("Gialli"));
    const QString foreign = LoadResString(2101) + QStringLiteral(" 'Gialli'\n") + LoadResString(2102);

    struct Case {
        const char* what;
        int room;
        const QString* table;
        const char* operation;
        std::function<void()> command;
        std::function<void(QDialog*)> fill;
        std::deque<QMessageBox::StandardButton> answers;
        QStringList boxes;
        int rebuilds = 0;  // after the message: a refused check-in shows the day as it is
    };
    const Case cases[] = {
        // The booking dialog opens again with what was typed: cancelled here, as the cause stays.
        {"new booking", 1, &bookings, "INSERT", [&] { m_commands->NewBooking(); }, OnceThenCancel(BookingOf(1)), {},
         {saveFailed}},
        {"new period", 1, &periods, "INSERT", [&] { m_commands->NewUnavailability(); }, period, {}, {saveFailed}},
        {"deleted booking", 2, &bookings, "UPDATE", [&] { m_commands->DeleteBooking(); }, none, {QMessageBox::Yes},
         {LoadResString(2098) + QStringLiteral(" 'Bianchi' ?"), saveFailed}},
        {"deleted period", 3, &periods, "UPDATE", [&] { m_commands->DeleteUnavailability(); }, none, {QMessageBox::Yes},
         {LoadResString(2099) + QStringLiteral(" 'Guasto' ?"), saveFailed}},
        // A foreign booking that cannot be removed is asked for once, not again and again.
        // The check-in dialog opens again with what was typed: cancelled here, as the cause stays.
        {"check-in over a booking", 1, &bookings, "UPDATE", [&] { m_commands->CheckInNew(); },
         OnceThenCancel(CheckInOf(2)), {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Yes},
         {LoadResString(2039), foreign, saveFailed}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_host->room = c.room;
        const int refreshes = m_host->refreshes;
        RefuseWrites(*c.table, c.operation);
        EXPECT_EQ(Run(c.command, c.fill, c.answers), c.boxes);
        AllowWrites(*c.table, c.operation);
        EXPECT_EQ(m_host->refreshes, refreshes + c.rebuilds) << "no rebuild hides the failure";
        EXPECT_EQ(Bookings(1).size(), 1u);
        EXPECT_EQ(Bookings(2).size(), 1u);
        EXPECT_TRUE(OpenStays(1).empty());
        std::vector<AvailabilityRecord> stored;
        ASSERT_EQ(Db().LoadUnavailability(m_state.hotelId, kToday, OleDate(2027, 3, 31), CHotelDatabase::kAllRooms, stored),
                  kNoError);
        EXPECT_EQ(stored.size(), 1u);
    }
}

// A booking whose save fails is not lost: the message is shown, the dialog opens again with what the
// clerk typed, and OK once the cause is gone (here the other connection lifts it while the message is
// shown) stores it.
TEST_P(DeskCommandsTest, ABookingWhoseSaveFailsIsTypedOnlyOnce)
{
    const QString bookings = HotelTableName(HotelTable::kRoomBooking, m_state.hotelId);
    Book(2, kToday, kToday, QStringLiteral("Bianchi"));
    struct Case {
        const char* what;
        int room;
        const char* operation;
        std::function<void()> command;
    };
    const Case cases[] = {
        {"new booking", 1, "INSERT", [&] { m_commands->NewBooking(); }},
        {"edited booking", 2, "UPDATE", [&] { m_commands->EditBooking(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_host->room = c.room;
        const int refreshes = m_host->refreshes;
        struct Shown {
            QString name, contact, notes, nights;
            QDate start;
            int treatment = -1;
        };
        std::vector<Shown> shown;
        const auto fill = [&](QDialog* dialog) {
            shown.push_back({Child<QLineEdit>(*dialog, CBookingDlg::kName)->text(),
                             Child<QLineEdit>(*dialog, CBookingDlg::kContact)->text(),
                             Child<QLineEdit>(*dialog, CBookingDlg::kNotes)->text(),
                             Child<CNumericEdit>(*dialog, CBookingDlg::kNights)->text(),
                             Child<QDateEdit>(*dialog, CBookingDlg::kStart)->date(),
                             Child<QComboBox>(*dialog, CBookingDlg::kTreatment)->currentIndex()});
            if (shown.size() == 1) {
                Child<QLineEdit>(*dialog, CBookingDlg::kName)->setText(QStringLiteral("Verdi"));
                Child<QLineEdit>(*dialog, CBookingDlg::kContact)->setText(QStringLiteral("06 1234"));
                Child<QLineEdit>(*dialog, CBookingDlg::kNotes)->setText(QStringLiteral("culla"));
                Child<QComboBox>(*dialog, CBookingDlg::kTreatment)->setCurrentIndex(1);
                Child<QDateEdit>(*dialog, CBookingDlg::kStart)->setDate(kToday.AddDays(1).Date());
                auto edit = Child<CNumericEdit>(*dialog, CBookingDlg::kNights);
                edit->setText(QStringLiteral("3"));
                QTest::keyClick(edit, Qt::Key_Return);
            }
            if (shown.size() <= 2)
                Click(*dialog, CBookingDlg::kOk);
            else
                QTimer::singleShot(0, dialog, &QDialog::reject);
        };
        RefuseWrites(bookings, c.operation);
        m_onBox = [&] { AllowWrites(bookings, c.operation); };
        EXPECT_EQ(Run(c.command, fill), QStringList{LoadResString(2146)});
        m_onBox = nullptr;
        ASSERT_EQ(shown.size(), 2u) << "the dialog opens again once, and its retry is stored";
        EXPECT_EQ(shown[1].name, QStringLiteral("Verdi"));
        EXPECT_EQ(shown[1].contact, QStringLiteral("06 1234"));
        EXPECT_EQ(shown[1].notes, QStringLiteral("culla"));
        EXPECT_EQ(shown[1].nights, QStringLiteral("3"));
        EXPECT_EQ(shown[1].start, kToday.AddDays(1).Date());
        EXPECT_EQ(shown[1].treatment, 1);
        EXPECT_EQ(m_host->refreshes, refreshes + 1);
        const auto stored = Bookings(c.room);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].clientName, QStringLiteral("Verdi"));
        EXPECT_EQ(stored[0].clientPhone, QStringLiteral("06 1234"));
        EXPECT_EQ(stored[0].clientAnnotation, QStringLiteral("culla"));
        EXPECT_EQ(stored[0].treatment, TreatmentText(1));
        EXPECT_EQ(stored[0].startDate, kToday.AddDays(1));
        EXPECT_EQ(stored[0].endDate, kToday.AddDays(3));
    }
}

// A check-in whose save fails is not lost: the message is shown, the dialog opens again with everything
// the clerk typed, and OK once the cause is gone (the other connection lifts it while the message is shown)
// stores it. So for a new stay, a stay from a booking, a group check-in and a changed stay.
TEST_P(DeskCommandsTest, ACheckInWhoseSaveFailsIsTypedOnlyOnce)
{
    const QString stays = HotelTableName(HotelTable::kRoomCheckIn, m_state.hotelId);
    const QString saveFailed = LoadResString(2146);
    const QString confirm = LoadResString(2039);
    const BookingRecord bianchi = Book(2, kToday, kToday, QStringLiteral("Bianchi"));
    const GroupRecord group = BookingGroup(QStringLiteral("Coro"));
    const BookingRecord chorus = Book(3, kToday, kToday, QStringLiteral("Coro"), group.id);
    const QString groupQuestion =
        LoadResString(2283) + QStringLiteral(" 'Coro'\n") + LoadResString(2285) + QStringLiteral("?");
    CheckInRecord edited;
    edited.roomId = 1;
    edited.guestIds[0] = m_guest;
    edited.startDate = edited.endDate = OleDate(2027, 3, 20);
    edited.checkInDate = kNow;
    edited.treatment = TreatmentText(0);
    edited.dailyPrice = Money::FromCents(5000);
    edited.vat = VatRate::FromHundredths(1000);

    struct Case {
        const char* what;
        int room;
        OleDate day;
        const char* operation;
        std::function<void()> command;
        QStringList boxes;
        int bookingId = 0;  // of the stored stay
        bool newGroup = false;
    };
    const Case cases[] = {
        {"new check-in", 1, kToday, "INSERT", [&] { m_commands->CheckInNew(); }, {confirm, saveFailed, confirm}},
        {"check-in from a booking", 2, kToday, "INSERT", [&] { m_commands->CheckInNew(); },
         {confirm, saveFailed, confirm}, bianchi.bookingId},
        {"group check-in", 3, kToday, "INSERT", [&] { m_commands->CheckInNew(); },
         {groupQuestion, confirm, saveFailed, confirm}, chorus.bookingId, true},
        {"changed check-in", 1, OleDate(2027, 3, 20), "UPDATE", [&] { m_commands->CheckInEdit(); },
         {confirm, saveFailed, confirm}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.operation == std::string("UPDATE")) {
            ASSERT_EQ(Db().InsertCheckIn(m_state.hotelId, edited), kNoError);
        }
        m_host->room = c.room;
        m_host->date = c.day;
        const int refreshes = m_host->refreshes;
        struct Shown {
            QString nights, notes, price;
            bool cityCalls = true;
        };
        std::vector<Shown> shown;
        QString typedPrice;
        const auto fill = [&](QDialog* dialog) {
            if (!qobject_cast<CCheckInDlg*>(dialog)) {
                Click(*dialog, CGroupConfirmDlg::kOk);
                return;
            }
            auto nights = Child<CNumericEdit>(*dialog, CCheckInDlg::kNights);
            auto price = Child<CNumericEdit>(*dialog, CCheckInDlg::kPrice);
            shown.push_back({nights->text(), Child<QLineEdit>(*dialog, CCheckInDlg::kNotes)->text(), price->text(),
                             Child<QCheckBox>(*dialog, CCheckInDlg::kCityCalls)->isChecked()});
            if (shown.size() == 1) {
                nights->setText(QStringLiteral("2"));
                QTest::keyClick(nights, Qt::Key_Return);
                price->setText(QStringLiteral("45"));
                QTest::keyClick(price, Qt::Key_Return);
                typedPrice = price->text();
                Child<QLineEdit>(*dialog, CCheckInDlg::kNotes)->setText(QStringLiteral("culla"));
                Child<QCheckBox>(*dialog, CCheckInDlg::kCityCalls)->setChecked(false);
            }
            if (shown.size() <= 2)
                Click(*dialog, CCheckInDlg::kOk);
            else
                QTimer::singleShot(0, dialog, &QDialog::reject);
        };
        RefuseWrites(stays, c.operation);
        bool allowed = false;
        m_onBoxText = [&](const QString& text) {
            if (text == saveFailed && !allowed) {
                AllowWrites(stays, c.operation);
                allowed = true;
            }
        };
        EXPECT_EQ(Run(c.command, fill, {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Yes}),
                  c.boxes);
        m_onBoxText = {};
        if (!allowed)
            AllowWrites(stays, c.operation);
        ASSERT_EQ(shown.size(), 2u) << "the dialog opens again once, and its retry is stored";
        EXPECT_EQ(shown[1].nights, QStringLiteral("2"));
        EXPECT_EQ(shown[1].notes, QStringLiteral("culla"));
        EXPECT_EQ(shown[1].price, typedPrice) << "the price typed, not the computed one";
        EXPECT_FALSE(shown[1].cityCalls);
        EXPECT_EQ(m_host->refreshes, refreshes + 1);
        std::vector<CheckInRecord> open;
        for (const CheckInRecord& stay : OpenStays(c.room))
            if (stay.startDate == c.day)
                open.push_back(stay);
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0].notes, QStringLiteral("culla"));
        EXPECT_EQ(open[0].dailyPrice, Money::FromCents(4500));
        EXPECT_EQ(open[0].startDate, c.day);
        EXPECT_EQ(open[0].endDate, c.day.AddDays(1));
        EXPECT_EQ(open[0].bookingId, c.bookingId);
        if (c.newGroup) {
            EXPECT_NE(open[0].groupId, 0);
            EXPECT_NE(open[0].groupId, group.id);
        }
        if (c.bookingId != 0) {
            EXPECT_TRUE(Bookings(c.room).empty()) << "the booking the stay comes from is taken by it";
        }
    }
}

// Desk A deletes a room that desk B (this one, whose rooms were read at its start) still lists: before B's
// dialog opens, or while it is open. B's booking, period or check-in is refused, said, and B reads its rooms
// again; nothing is stored in the deleted room.
TEST_P(DeskCommandsTest, ARoomDeletedAtAnotherDeskTakesNothingAndTheDeskShowsTheStoredRooms)
{
    const QString deleted = LoadResString(60107);
    const QString confirm = LoadResString(2039);
    struct Case {
        const char* what;
        bool whileOpen;  // deleted while the dialog is open, else before the command
        std::function<void()> command;
        std::function<void(QDialog*)> fill;
        QStringList boxes;
    };
    const auto period = [](QDialog* dialog) {
        Child<QLineEdit>(*dialog, CUnavailabilityDlg::kReason)->setText(QStringLiteral("Lavori"));
        Click(*dialog, CUnavailabilityDlg::kOk);
    };
    const Case cases[] = {
        {"booking", false, [&] { m_commands->NewBooking(); }, BookingOf(1), {deleted}},
        {"check-in", false, [&] { m_commands->CheckInNew(); }, CheckInOf(1), {deleted}},
        {"unavailable period", false, [&] { m_commands->NewUnavailability(); }, period, {deleted}},
        {"booking, its dialog open", true, [&] { m_commands->NewBooking(); }, BookingOf(1), {deleted}},
        {"check-in, its dialog open", true, [&] { m_commands->CheckInNew(); }, CheckInOf(1), {confirm, deleted}},
        {"unavailable period, its dialog open", true, [&] { m_commands->NewUnavailability(); }, period, {deleted}},
    };
    const auto deskA = Connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoomRecord room;
        room.label = QStringLiteral("2%1").arg(m_state.rooms.size());
        room.vat = VatRate::FromHundredths(1000);
        room.prices.Price(Season::kMedium, Treatment::kOvernight) = Money::FromCents(5000);
        ASSERT_EQ(Db().InsertRoom(m_state.hotelId, room, &room.id), kNoError);
        m_state.rooms.push_back(room);
        m_state.roomCount = static_cast<int>(m_state.rooms.size());
        m_host->room = room.id;
        const int reloads = m_host->roomReloads;
        if (!c.whileOpen) {
            ASSERT_EQ(deskA->DeleteRoom(m_state.hotelId, room, kToday), kNoError);
        }
        const auto fill = [&](QDialog* dialog) {
            if (c.whileOpen) {
                EXPECT_EQ(deskA->DeleteRoom(m_state.hotelId, room, kToday), kNoError);
            }
            c.fill(dialog);
        };
        EXPECT_EQ(Run(c.command, fill, {QMessageBox::Yes, QMessageBox::Ok}), c.boxes);
        EXPECT_EQ(m_host->roomReloads, reloads + 1) << "the desk shows the rooms as stored";
        EXPECT_TRUE(Bookings(room.id).empty());
        EXPECT_TRUE(OpenStays(room.id).empty());
        std::vector<AvailabilityRecord> periods;
        ASSERT_EQ(Db().LoadUnavailability(m_state.hotelId, kToday, kToday.AddDays(30), room.id, periods), kNoError);
        EXPECT_TRUE(periods.empty());
    }
}

// Desk A deletes the room while desk B's check-in dialog is open; B's clerk then chooses the main guest or
// the treatment, or adds a guest, and the dialog prices the room again. B is told the room was deleted, as
// its save would say, not a bare database error; the dialog closes with the price it showed, never a
// made-up 0.00, and B reads its rooms again. Nothing is stored.
TEST_P(DeskCommandsTest, ARoomDeletedWhileTheCheckInDialogIsOpenIsSaidWhenTheDialogPricesIt)
{
    const QString deleted = LoadResString(60107);
    m_desk->editGuest = [](GuestRecord& guest, QWidget*) {
        guest.name = QStringLiteral("Anna Neri");
        guest.dateOfBirth = QDate(1980, 5, 5);
        return true;
    };
    // What the clerk does that prices the room again, once the room is gone.
    const auto activate = [](QComboBox* combo) { emit combo->activated(combo->currentIndex()); };
    struct Case {
        const char* what;
        std::function<void(QDialog&)> act;
    };
    const Case cases[] = {
        {"main guest chosen", [&](QDialog& dialog) { activate(Child<QComboBox>(dialog, CCheckInDlg::kMainGuest)); }},
        {"treatment chosen", [&](QDialog& dialog) { activate(Child<QComboBox>(dialog, CCheckInDlg::kTreatment)); }},
        {"guest added", [](QDialog& dialog) { Child<QPushButton>(dialog, CCheckInDlg::kNewGuests[0])->click(); }},
    };
    const auto deskA = Connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoomRecord room;
        room.label = QStringLiteral("2%1").arg(m_state.rooms.size());
        room.vat = VatRate::FromHundredths(1000);
        room.prices.Price(Season::kMedium, Treatment::kOvernight) = Money::FromCents(5000);
        ASSERT_EQ(Db().InsertRoom(m_state.hotelId, room, &room.id), kNoError);
        m_state.rooms.push_back(room);
        m_state.roomCount = static_cast<int>(m_state.rooms.size());
        m_host->room = room.id;
        const int reloads = m_host->roomReloads;
        double shownFirst = -1.0;
        double shownAfter = -1.0;
        bool openAfter = false;
        const auto fill = [&](QDialog* dialog) {
            auto price = Child<CNumericEdit>(*dialog, CCheckInDlg::kPrice);
            shownFirst = price->GetValue();
            EXPECT_EQ(deskA->DeleteRoom(m_state.hotelId, room, kToday), kNoError);
            QTimer::singleShot(0, dialog, [&, dialog, price] {
                c.act(*dialog);
                shownAfter = price->GetValue();
                openAfter = dialog->isVisible();
                if (openAfter)
                    dialog->reject();
            });
        };
        EXPECT_EQ(Run([&] { m_commands->CheckInNew(); }, fill, {QMessageBox::Ok}), QStringList{deleted});
        EXPECT_DOUBLE_EQ(shownFirst, 50.0);
        EXPECT_DOUBLE_EQ(shownAfter, shownFirst) << "the price the dialog showed, not 0.00";
        EXPECT_FALSE(openAfter) << "the dialog closed: the room takes no stay";
        EXPECT_EQ(m_host->roomReloads, reloads + 1) << "the desk shows the rooms as stored";
        EXPECT_TRUE(OpenStays(room.id).empty());
    }
}

// A check-in whose first save failed (the database away) and whose retry is stored carries the moment of
// the save that stored it, not that of the first attempt; so does the check-in group a group check-in makes.
TEST_P(DeskCommandsTest, ACheckInStoredOnItsRetryCarriesTheMomentItWasStored)
{
    const QString stays = HotelTableName(HotelTable::kRoomCheckIn, m_state.hotelId);
    const QString saveFailed = LoadResString(2146);
    const GroupRecord group = BookingGroup(QStringLiteral("Coro"));
    Book(3, kToday, kToday, QStringLiteral("Coro"), group.id);
    OleDate clock = kNow;
    m_desk->now = [&clock] { return clock; };
    const OleDate retried = kNow.AddSeconds(7 * 60);
    struct Case {
        const char* what;
        int room;
    };
    for (const Case& c : {Case{"new check-in", 1}, Case{"group check-in", 3}}) {
        SCOPED_TRACE(c.what);
        clock = kNow;
        m_host->room = c.room;
        RefuseWrites(stays, "INSERT");
        bool allowed = false;
        m_onBoxText = [&](const QString& text) {
            if (text == saveFailed && !allowed) {
                AllowWrites(stays, "INSERT");
                allowed = true;
                clock = retried;  // the clerk tries again minutes later
            }
        };
        int shown = 0;
        const auto fill = [&](QDialog* dialog) {
            if (!qobject_cast<CCheckInDlg*>(dialog)) {
                Click(*dialog, CGroupConfirmDlg::kOk);
                return;
            }
            if (++shown <= 2)
                Click(*dialog, CCheckInDlg::kOk);
            else
                QTimer::singleShot(0, dialog, &QDialog::reject);
        };
        Run([&] { m_commands->CheckInNew(); }, fill, {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Yes});
        m_onBoxText = {};
        if (!allowed)
            AllowWrites(stays, "INSERT");
        ASSERT_TRUE(allowed);
        const std::vector<CheckInRecord> open = OpenStays(c.room);
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0].checkInDate, retried);
        if (c.room == 3) {
            GroupRecord made;
            ASSERT_EQ(Db().LoadGroup(open[0].groupId, made), kNoError);
            EXPECT_EQ(made.creationDate, retried);
        }
    }
}

// The tests of one backend only.
class DeskCommandsPostgresTest : public DeskCommandsTest {
protected:
    // The desk's connection made again as a role of its own without the server's administration rights, as
    // a workstation's is: the server shows it the sessions of other roles without their transactions and
    // addresses.
    void ConnectDeskAs(const QString& role)
    {
        ASSERT_TRUE(Catalog().ExecuteOnServer(
            QStringLiteral("DO $$ BEGIN CREATE ROLE %1 LOGIN; EXCEPTION WHEN duplicate_object OR unique_violation "
                           "THEN NULL; END $$")
                .arg(role)));
        for (const char* grant : {"GRANT ALL ON SCHEMA public TO %1", "GRANT ALL ON ALL TABLES IN SCHEMA public TO %1",
                                  "GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO %1"})
            ASSERT_TRUE(Catalog().Execute(QString::fromLatin1(grant).arg(role))) << grant;
        m_commands.reset();
        m_desk.reset();
        m_billing.reset();
        DbParameters parameters = Parameters();
        parameters.user = role;
        m_state.database = std::make_unique<CHotelDatabase>(parameters);
        ASSERT_EQ(m_state.database->Connect(kServer), kNoError) << m_state.database->LastError().toStdString();
        m_billing = std::make_unique<StayBilling>(*m_state.database, m_state.hotelId, m_state.rooms, m_state.rating,
                                                  m_state.hotelSettings);
        m_billing->SetClock([] { return kNow; });
        m_desk = std::make_unique<DeskServices>(DeskServices{*m_state.database, m_state.hotelId, m_state.rooms, *m_billing,
                                                             [] { return kNow; }, {}, {}, {}});
        m_commands = std::make_unique<CDeskCommands>(m_state, *m_desk, *m_host);
    }
};

// The database server stops answering while a check-in is confirmed: the failure says so and what to do,
// and the check-in typed again is stored once the server is back.
TEST_P(DeskCommandsPostgresTest, ACheckInWhileTheDatabaseIsAwaySaysSo)
{
    const QString catalog = Parameters().database;
    const QString saveFailed = LoadResString(2146);
    const QString confirm = LoadResString(2039);
    m_host->room = 1;
    m_host->date = kToday;
    int forms = 0;
    const auto fill = [&](QDialog* dialog) {
        if (++forms <= 2)
            Click(*dialog, CCheckInDlg::kOk);
        else
            QTimer::singleShot(0, dialog, &QDialog::reject);
    };
    bool away = false;
    m_onBoxText = [&](const QString& text) {
        if (text == confirm && forms == 1) {
            ASSERT_TRUE(Catalog().ExecuteOnServer(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(catalog)));
            ASSERT_TRUE(Catalog().ExecuteOnServer(
                QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE datname = '%1' AND "
                               "pid <> pg_backend_pid()")
                    .arg(catalog)));
            away = true;
        } else if (text.startsWith(saveFailed) && away) {
            ASSERT_TRUE(Catalog().ExecuteOnServer(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(catalog)));
            away = false;
        }
    };
    const QStringList boxes =
        Run([&] { m_commands->CheckInNew(); }, fill, {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Yes});
    m_onBoxText = {};
    if (away)
        Catalog().ExecuteOnServer(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(catalog));
    ASSERT_EQ(boxes.size(), 3) << boxes.join(u'|').toStdString();
    EXPECT_EQ(boxes[0], confirm);
    EXPECT_TRUE(boxes[1].startsWith(saveFailed + QStringLiteral("\nIl server del database non risponde ("))) << boxes[1].toStdString();
    EXPECT_TRUE(boxes[1].endsWith(QStringLiteral("\nAttendere che torni raggiungibile, poi riprovare; se non torna, "
                                                 "controllare il computer server, il suo servizio PostgreSQL e la rete.")))
        << boxes[1].toStdString();
    EXPECT_EQ(boxes[2], confirm);
    EXPECT_EQ(OpenStays(1).size(), 1u);
}

// Another program's unfinished work, under another role, holds the room's stays while a check-in is
// confirmed, the way another desk's write, a statement typed at the server or a row's change hold them: the
// clerk gives the wait up, and the failure names the program and computer that hold them and what to do;
// the check-in confirmed again once they are free is stored.
TEST_P(DeskCommandsPostgresTest, ACheckInKeptOutByAnotherProgramsWorkNamesItsHolder)
{
    const QString stays = HotelTableName(HotelTable::kRoomCheckIn, m_state.hotelId);
    const QString saveFailed = LoadResString(2146);
    const QString confirm = LoadResString(2039);
    const QString heldBy = LoadResString(19318).section(QStringLiteral("%1"), 0, 0);
    const QString advice = LoadResString(19319);
    // Gives the wait up at its third look, as a clerk presses Cancel in the wait notice.
    class GivingUp : public BusyWaitObserver {
    public:
        bool KeepWaiting() override { return ++looks < 3; }
        void WaitEnded() override {}
        int looks = 0;
    } clerk;
    struct Case {
        const char* what;
        QString hold;
    };
    const Case cases[] = {
        {"another desk's write", QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(stays)},
        {"a lock typed at the server", QStringLiteral("LOCK TABLE %1").arg(stays)},
        {"a row's change", QStringLiteral("UPDATE %1 SET Notes = Notes").arg(stays)},
    };
    m_host->room = 1;
    m_host->date = kToday;
    ConnectDeskAs(QStringLiteral("lodgix_clerk"));
    ASSERT_FALSE(HasFatalFailure());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDbConnection other(Parameters());
        ASSERT_EQ(other.Open(), kNoError);
        ASSERT_EQ(other.BeginTransaction(), kNoError);
        ASSERT_EQ(other.OpenRecordset(c.hold), kNoError) << other.LastError().toStdString();
        m_state.database->SetBusyWaitObserver(&clerk);
        clerk.looks = 0;
        int forms = 0;
        const auto fill = [&](QDialog* dialog) {
            if (++forms <= 2)
                Click(*dialog, CCheckInDlg::kOk);
            else
                QTimer::singleShot(0, dialog, &QDialog::reject);
        };
        bool held = true;
        m_onBoxText = [&](const QString& text) {
            if (text.startsWith(saveFailed) && held) {
                EXPECT_EQ(other.RollbackTransaction(), kNoError);
                held = false;
            }
        };
        const QStringList boxes =
            Run([&] { m_commands->CheckInNew(); }, fill, {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Yes});
        m_onBoxText = {};
        m_state.database->SetBusyWaitObserver(nullptr);
        if (held)
            other.RollbackTransaction();
        ASSERT_EQ(boxes.size(), 3) << boxes.join(u'|').toStdString();
        EXPECT_EQ(boxes[0], confirm);
        const QStringList lines = boxes[1].split(u'\n');
        ASSERT_EQ(lines.size(), 4) << boxes[1].toStdString();
        EXPECT_EQ(lines.mid(0, 2).join(u'\n'), saveFailed);
        // The holder is of another role: named by its program (this test's, on this computer).
        EXPECT_TRUE(lines[2].startsWith(heldBy)) << lines[2].toStdString();
        EXPECT_TRUE(lines[2].contains(QSysInfo::machineHostName())) << lines[2].toStdString();
        EXPECT_EQ(lines[3], advice);
        EXPECT_EQ(boxes[2], confirm);
        ASSERT_EQ(OpenStays(1).size(), 1u);
        ASSERT_EQ(Db().DeleteCheckInWithGroup(m_state.hotelId, OpenStays(1).front()), kNoError);
    }
}

TEST_P(DeskCommandsTest, ACardWhoseCodeTheStayCannotKeepIsNotShownAsIssued)
{
    m_state.hotelSettings.keyCardEnabled = 1;
    m_state.hotelSettings.keyCardCheckIn = 1;
    CheckInRecord stay;
    stay.roomId = 1;
    stay.guestIds[0] = m_guest;
    stay.startDate = stay.endDate = kToday;
    stay.checkInDate = kNow;
    ASSERT_EQ(Db().InsertCheckIn(m_state.hotelId, stay), kNoError);
    const auto issue = [](QDialog* dialog) { Click(*dialog, CAccessCardDlg::kOk); };
    const QString stays = HotelTableName(HotelTable::kRoomCheckIn, m_state.hotelId);
    RefuseWrites(stays, "UPDATE");
    EXPECT_EQ(Run([&] { m_commands->CreateCard(); }, issue), QStringList{LoadResString(2146)});
    AllowWrites(stays, "UPDATE");
    EXPECT_EQ(m_host->refreshes, 0);
    EXPECT_EQ(OpenStays(1).at(0).cards, stay.cards) << "no code kept";

    EXPECT_EQ(Run([&] { m_commands->CreateCard(); }, issue), QStringList());
    EXPECT_EQ(m_host->refreshes, 1);
    EXPECT_FALSE(OpenStays(1).at(0).cards[0].isEmpty());
}

// Two desks on one stay: a card code and a note that the other desk stored are never erased by an edit or
// a new card. Stored before the command: the command reads the stay from the database, not from the
// planner's older copy, and keeps them. Stored while its dialog is open: the write is refused and says so,
// nothing changes, and the planner is read again.
TEST_P(DeskCommandsTest, AStayChangedAtAnotherDeskKeepsItsCardAndNote)
{
    m_state.hotelSettings.keyCardEnabled = 1;
    m_state.hotelSettings.keyCardCheckIn = 1;
    CheckInRecord stay;
    stay.roomId = 1;
    stay.guestIds[0] = m_guest;
    stay.startDate = stay.endDate = kToday;
    stay.checkInDate = kNow;
    stay.treatment = TreatmentText(0);
    stay.dailyPrice = Money::FromCents(5000);
    stay.vat = VatRate::FromHundredths(1000);
    ASSERT_EQ(Db().InsertCheckIn(m_state.hotelId, stay), kNoError);
    // The planner's copy, read before anything below.
    m_host->month.emplace();
    ASSERT_EQ(Db().LoadCheckIns(m_state.hotelId, kToday, kToday, CHotelDatabase::kAllRooms, m_host->month->stays),
              kNoError);
    const auto otherDesk = [&](int cardSlot, const char* card, const char* note) {
        auto other = Connect();
        CheckInRecord changed;
        ASSERT_EQ(other->LoadStay(m_state.hotelId, stay.checkInId, changed), kNoError);
        if (cardSlot >= 0)
            changed.cards[static_cast<std::size_t>(cardSlot)] = QLatin1String(card);
        changed.notes = QLatin1String(note);
        ASSERT_EQ(other->UpdateCheckIn(m_state.hotelId, changed), kNoError);
    };
    const QString changedElsewhere = LoadResString(60103);

    otherDesk(0, "0042", "Arrivo tardi");
    ASSERT_TRUE(m_commands->CanEditCheckIn());
    EXPECT_EQ(Run([&] { m_commands->CheckInEdit(); }, CheckInOf(2), {QMessageBox::Yes}), QStringList{LoadResString(2039)});
    CheckInRecord stored = OpenStays(1).at(0);
    EXPECT_EQ(stored.endDate, kToday.AddDays(1)) << "the edit is stored";
    EXPECT_EQ(stored.cards[0], QStringLiteral("0042"));
    EXPECT_EQ(stored.notes, QStringLiteral("Arrivo tardi"));

    const int refreshes = m_host->refreshes;
    const auto editWhileOtherDeskWrites = [&](QDialog* dialog) {
        otherDesk(1, "0043", "Camera silenziosa");
        CheckInOf(3)(dialog);
    };
    EXPECT_EQ(Run([&] { m_commands->CheckInEdit(); }, editWhileOtherDeskWrites, {QMessageBox::Yes}),
              (QStringList{LoadResString(2039), changedElsewhere}));
    stored = OpenStays(1).at(0);
    EXPECT_EQ(stored.endDate, kToday.AddDays(1)) << "nothing of the edit stored";
    EXPECT_EQ(stored.cards[0], QStringLiteral("0042"));
    EXPECT_EQ(stored.cards[1], QStringLiteral("0043"));
    EXPECT_EQ(stored.notes, QStringLiteral("Camera silenziosa"));
    EXPECT_EQ(m_host->refreshes, refreshes + 1) << "the planner read again";

    const auto cardWhileOtherDeskWrites = [&](QDialog* dialog) {
        otherDesk(-1, "", "Allergico");
        Click(*dialog, CAccessCardDlg::kOk);
    };
    ASSERT_TRUE(m_commands->CanCreateCard());
    EXPECT_EQ(Run([&] { m_commands->CreateCard(); }, cardWhileOtherDeskWrites), QStringList{changedElsewhere});
    const CheckInRecord afterCard = OpenStays(1).at(0);
    EXPECT_EQ(afterCard.notes, QStringLiteral("Allergico"));
    EXPECT_EQ(afterCard.cards, stored.cards) << "no card stored";
}

// A group booked at the English desk ("Half board") is checked in at the Italian one: the board is
// recognised, each room priced from its own stored prices, and the stored text kept in every stay.
TEST_P(DeskCommandsTest, AGroupBookedAtTheOtherLanguagesDeskIsCheckedInWithEachRoomsOwnPrice)
{
    m_state.rooms[0].prices.Price(Season::kMedium, Treatment::kHalfBoard) = Money::FromCents(11000);
    m_state.rooms[1].prices.Price(Season::kMedium, Treatment::kHalfBoard) = Money::FromCents(9500);
    for (int index : {0, 1})
        ASSERT_EQ(Db().UpdateRoom(m_state.hotelId, m_state.rooms[static_cast<std::size_t>(index)]), kNoError);
    const GroupRecord group = BookingGroup(QStringLiteral("Convegno"));
    for (int room = 1; room <= 2; ++room) {
        BookingRecord booking;
        booking.roomId = room;
        booking.startDate = booking.endDate = kToday;
        booking.clientName = QStringLiteral("Convegno");
        booking.groupId = group.id;
        booking.treatment = QStringLiteral("Half board");
        ASSERT_EQ(Db().InsertBookingWithGroup(m_state.hotelId, booking), kNoError);
    }
    // The clerk types a price where the dialog shows none, as a desk that did not know the board had to.
    const auto checkIn = [](QDialog* dialog) {
        if (qobject_cast<CCheckInDlg*>(dialog) && Child<CNumericEdit>(*dialog, CCheckInDlg::kPrice)->GetValue() == 0.0) {
            Child<CNumericEdit>(*dialog, CCheckInDlg::kPrice)->SetValue(110.0);
            Child<CNumericEdit>(*dialog, CCheckInDlg::kVat)->SetValue(10.0);
        }
        CheckInOf(1)(dialog);
    };
    const QString groupQuestion = LoadResString(2283) + QStringLiteral(" 'Convegno'\n") + LoadResString(2285) + u'?';
    EXPECT_EQ(Run([&] { m_commands->CheckInNew(); }, checkIn, {QMessageBox::Yes, QMessageBox::Yes}),
              (QStringList{groupQuestion, LoadResString(2039)}));
    const struct {
        int room;
        Money price;
    } expected[] = {{1, Money::FromCents(11000)}, {2, Money::FromCents(9500)}};
    for (const auto& [room, price] : expected) {
        SCOPED_TRACE(room);
        const std::vector<CheckInRecord> stays = OpenStays(room);
        ASSERT_EQ(stays.size(), 1u);
        EXPECT_EQ(stays[0].dailyPrice, price);
        EXPECT_EQ(stays[0].treatment, QStringLiteral("Half board"));
    }
}

TEST_P(DeskCommandsTest, AGroupCheckInStopsAtARefusedFirstRoom)
{
    const GroupRecord group = BookingGroup(QStringLiteral("Convegno"));
    for (int room = 1; room <= 2; ++room)
        Book(room, kToday, kToday, QStringLiteral("Convegno"), group.id);
    // The first room's second night is another guest's, kept.
    Book(1, OleDate(2027, 3, 11), OleDate(2027, 3, 11), QStringLiteral("Gialli"));
    const QString question = LoadResString(2101) + QStringLiteral(" 'Gialli'\n") + LoadResString(2102);
    const QString groupQuestion = LoadResString(2283) + QStringLiteral(" 'Convegno'\n") + LoadResString(2285) + u'?';
    // The check-in group cannot be stored: told, and nothing checked in.
    const QString groups = HotelTableName(HotelTable::kHotelGroups, 0);
    RefuseWrites(groups, "INSERT");
    // The check-in dialog opens again with what was typed: cancelled here, as the cause stays.
    const auto checkInOnce = [shown = 0](QDialog* dialog) mutable {
        if (qobject_cast<CCheckInDlg*>(dialog) && shown++ > 0)
            QTimer::singleShot(0, dialog, &QDialog::reject);
        else
            CheckInOf(1)(dialog);
    };
    EXPECT_EQ(Run([&] { m_commands->CheckInNew(); }, checkInOnce, {QMessageBox::Yes, QMessageBox::Yes}),
              (QStringList{groupQuestion, LoadResString(2039), LoadResString(2146)}));
    AllowWrites(groups, "INSERT");
    EXPECT_TRUE(OpenStays(1).empty());
    EXPECT_EQ(m_host->refreshes, 0);
    // Yes to the group check-in, the dialog's confirmation, No to removing the foreign booking.
    EXPECT_EQ(Run([&] { m_commands->CheckInNew(); }, CheckInOf(2), {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::No}),
              (QStringList{groupQuestion, LoadResString(2039), question, LoadResString(2192)}));
    EXPECT_TRUE(OpenStays(1).empty());
    EXPECT_TRUE(OpenStays(2).empty()) << "the group went no further";
    EXPECT_EQ(Bookings(2).size(), 1u);
    GroupRecord booked;
    ASSERT_EQ(Db().LoadGroup(group.id, booked), kNoError);
    EXPECT_EQ(booked.roomCount, 2) << "the booking group as it was";
}

TEST_P(DeskCommandsTest, AGroupCheckInUndoneAtItsFirstRoomSaysWhenItsGroupCannotBeHiddenAgain)
{
    const GroupRecord group = BookingGroup(QStringLiteral("Convegno"));
    for (int room = 1; room <= 2; ++room)
        Book(room, kToday, kToday, QStringLiteral("Convegno"), group.id);
    Book(1, OleDate(2027, 3, 11), OleDate(2027, 3, 11), QStringLiteral("Gialli"));
    const QString question = LoadResString(2101) + QStringLiteral(" 'Gialli'\n") + LoadResString(2102);
    const QString groupQuestion = LoadResString(2283) + QStringLiteral(" 'Convegno'\n") + LoadResString(2285) + u'?';
    const QString groups = HotelTableName(HotelTable::kHotelGroups, 0);
    // The first room is refused (No to removing the foreign booking), and so is hiding the new check-in group.
    RefuseWrites(groups, "UPDATE");
    EXPECT_EQ(Run([&] { m_commands->CheckInNew(); }, CheckInOf(2), {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::No}),
              (QStringList{groupQuestion, LoadResString(2039), question, LoadResString(2192),
                           QStringLiteral("Errore esecuzione query database")}));
    AllowWrites(groups, "UPDATE");
    EXPECT_TRUE(OpenStays(1).empty());
    EXPECT_TRUE(OpenStays(2).empty());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) AS n FROM HotelGroups WHERE IsVisible = 1 AND BookingGroup = 0")), 1)
        << "the check-in group that could not be hidden, as the clerk was told";
}

TEST_P(DeskCommandsTest, ACommandOnAStayClosedMeanwhileSaysSoAndLeavesItClosed)
{
    m_state.hotelSettings.keyCardEnabled = 1;
    m_state.hotelSettings.keyCardCheckIn = 1;
    ASSERT_EQ(Run([&] { m_commands->CheckInNew(); }, CheckInOf(2), {QMessageBox::Yes}), QStringList{LoadResString(2039)});
    const CheckInRecord open = OpenStays(1).at(0);
    // The planner still shows the stay open (its month read before); another workstation checked it out.
    m_host->month.emplace().stays = {open};
    CheckInRecord closed = open;
    closed.checkOutDate = kNow;
    closed.documents[0] = {m_guest, QStringLiteral("Recv202700001.psx"), QStringLiteral("Contanti"), Money::FromCents(5000)};
    ASSERT_EQ(Connect()->CloseCheckIn(m_state.hotelId, closed), kNoError);
    const QString changed = LoadResString(60104);  // checked out at another workstation
    const auto none = [](QDialog*) {};
    struct Case {
        const char* what;
        std::function<void()> command;
        std::deque<QMessageBox::StandardButton> answers;
        QStringList boxes;
    };
    const Case cases[] = {
        {"delete", [&] { m_commands->CheckInDelete(); }, {QMessageBox::Yes, QMessageBox::No},
         {LoadResString(2119) + u'?', LoadResString(1253) + u'?', changed}},
        {"new card", [&] { m_commands->CreateCard(); }, {}, {changed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CheckInRecord before;
        ASSERT_EQ(Db().LoadStay(m_state.hotelId, open.checkInId, before), kNoError);
        EXPECT_EQ(Run(c.command, none, c.answers), c.boxes);
        CheckInRecord after;
        ASSERT_EQ(Db().LoadStay(m_state.hotelId, open.checkInId, after), kNoError) << "still there";
        EXPECT_EQ(after, before);
    }
}

INSTANTIATE_DB_TEST(DeskCommandsTest);
INSTANTIATE_DB_TEST_ON(DeskCommandsPostgresTest, DbBackend::kPostgres);

}  // namespace
}  // namespace lodgix
