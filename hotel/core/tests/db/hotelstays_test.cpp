/*
 * Tests storing and changing the stays (check-ins) of one hotel. It covers writing and reading
 * back every field, queries by date, room and guest, the forty service slots of a stay, messages,
 * and document payments. Above all, it checks what happens when two workstations change the same
 * stay. Several tests open a second connection with Connect, or two connections on threads, and
 * act on the stay between one desk's read and its write; the write must then be refused with the
 * stated code and leave the stored stay as it was. SetClock and SetMomentClock fix the times the
 * database stamps, so stamped dates can be compared exactly.
 */
#include "hoteldbtest.h"
#include "romeclock.h"

#include <functional>
#include <latch>
#include <thread>

namespace lodgix {
namespace {

class HotelStaysTest : public HotelDbTest {
protected:
    void SetUp() override
    {
        HotelDbTest::SetUp();
        if (!IsSkipped())
            m_hotel = PrepareHotel();
    }

    // Builds an open stay with fixed values and a check-in at 14:05:09 on the start day, so two
    // calls with the same arguments compare equal.
    CheckInRecord Stay(int room, const OleDate& start, const OleDate& end)
    {
        CheckInRecord stay;
        stay.roomId = room;
        stay.userId = 2;
        stay.guestIds = {11, 0, 0, 0};
        stay.startDate = start;
        stay.endDate = end;
        stay.checkInDate = OleDate(start.Year(), start.Month(), start.Day(), 14, 5, 9);
        stay.treatment = QStringLiteral("Pernottamento");
        stay.dailyPrice = Money::FromCents(8950);
        stay.vat = VatRate::FromHundredths(1000);
        stay.notes = QStringLiteral("Cliente dell'anno scorso");
        return stay;
    }

    // Takes the stay by value because InsertCheckIn writes the new id into it; the caller gets
    // only the id back, and its own copy is unchanged.
    int Insert(CheckInRecord stay)
    {
        EXPECT_EQ(Db().InsertCheckIn(m_hotel, stay), kNoError) << Db().LastError().toStdString();
        return stay.checkInId;
    }

    // Finds a stay by loading every stay of the hotel between 2000 and 2100, with 0xFFFF as the
    // room, which these tests use to match any room. A stay that is not found adds a failure and
    // returns a default record, so the comparison that follows fails as well.
    CheckInRecord Load(int id, CHotelDatabase& database)
    {
        std::vector<CheckInRecord> stays;
        EXPECT_EQ(database.LoadCheckIns(m_hotel, OleDate(2000, 1, 1), OleDate(2100, 1, 1), 0xFFFF, stays), kNoError);
        for (const CheckInRecord& stay : stays)
            if (stay.checkInId == id)
                return stay;
        ADD_FAILURE() << "stay " << id << " not visible";
        return {};
    }
    CheckInRecord Load(int id) { return Load(id, Db()); }

    // Lists ids in the order the query returned the stays, so comparisons also check ordering.
    static std::vector<int> Ids(const std::vector<CheckInRecord>& stays)
    {
        std::vector<int> ids;
        for (const CheckInRecord& stay : stays)
            ids.push_back(stay.checkInId);
        return ids;
    }

    // Runs a statement that returns no rows and closes the recordset straight away.
    void Run(const QString& sql)
    {
        ASSERT_EQ(Db().OpenRecordset(sql), kNoError) << sql.toStdString();
        Db().CloseRecordset();
    }

    int VisibleMessages()
    {
        std::vector<MessageRecord> messages;
        EXPECT_EQ(Db().LoadMessages(m_hotel, messages), kNoError);
        return static_cast<int>(messages.size());
    }

    // Returns the id InsertMessage wrote into the record.
    int AddMessage(int stay, const QString& text)
    {
        MessageRecord message;
        message.checkInId = stay;
        message.from = QStringLiteral("Reception");
        message.text = text;
        EXPECT_EQ(Db().InsertMessage(m_hotel, message), kNoError);
        return message.messageId;
    }

    // Id of the hotel PrepareHotel set up; every stay, service and message here belongs to it.
    int m_hotel = 0;
};

TEST_P(HotelStaysTest, AStayComesBackAsItWasWritten)
{
    // Room 40000 is above 32767, and guest 70000 and company 70001 are above 65535, so ids must be
    // stored at full width.
    CheckInRecord stay = Stay(40000, OleDate(2027, 3, 10, 16, 0), OleDate(2027, 3, 12, 9, 0));
    stay.guestIds = {11, 70000, 13, 14};
    stay.companyId = 70001;
    stay.groupId = 3;
    stay.bookingId = 99;
    stay.checkOutUserId = 4;
    for (int n = 0; n < CheckInRecord::kDocuments; ++n)
        stay.documents[static_cast<std::size_t>(n)] = {n + 1, QStringLiteral("R%1.txt").arg(n), "Contanti",
                                                       Money::FromCents(1000 * (n + 1))};
    // The fifth card has 20 characters and is expected back cut to 16.
    stay.cards = {"A1", "B2", "C3", "D4", QString(20, u'9')};
    stay.checkInId = Insert(stay);
    // Start and end dates come back without their times, so the expected record drops them before
    // comparing.
    stay.startDate = OleDate(2027, 3, 10);
    stay.endDate = OleDate(2027, 3, 12);
    stay.cards[4] = QString(16, u'9');
    EXPECT_EQ(Load(stay.checkInId), stay);
    // The raw row must be open, with no check-out date, and count no services.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) AS n FROM RoomCheckIn_%1 WHERE CheckOutDate IS NULL AND "
                                   "NumServices = 0")
                        .arg(m_hotel)),
              1);
}

// A stay checked in during the first pass of the hour that the change to winter time repeats and checked
// out during the second: the check-out's reading is earlier than the check-in's, and its moment, kept
// beside it, is later.
TEST_P(HotelStaysTest, CheckOutInTheRepeatedHourKeepsItsMoment)
{
    const RomeClock rome;
    CheckInRecord stay = Stay(1, OleDate(2026, 10, 24), OleDate(2026, 10, 24));
    stay.checkInDate = OleDate(2026, 10, 25, 2, 40, 0);  // 00:40 UTC, the first pass
    stay.checkInId = Insert(stay);
    const QDateTime checkOut = RomeClock::Utc(2026, 10, 25, 1, 20);  // 02:20 winter time
    // The reading 02:20 occurs twice that night, at 00:20 and at 01:20 UTC, and the moment clock
    // reads 01:20:05 UTC. The stored moment must be the 01:20 pass, not the clock's own value and
    // not 00:20.
    Db().SetMomentClock([checkOut] { return checkOut.addSecs(5); });
    stay.checkOutDate = RomeClock::Reading(checkOut);
    ASSERT_EQ(Db().CloseCheckIn(m_hotel, stay), kNoError);
    const CheckInRecord stored = Load(stay.checkInId);
    EXPECT_EQ(stored.checkOutDate, OleDate(2026, 10, 25, 2, 20, 0));
    EXPECT_EQ(stored.checkOutMoment, checkOut);
    EXPECT_FALSE(stored.checkInMoment.isValid());  // the first pass's, as its reading says
}

TEST_P(HotelStaysTest, DatesGiveOpenAndClosedStaysWithoutThemOnlyOpenOnes)
{
    // With a date range, LoadCheckIns returns both open and closed stays in that range, the open
    // one first here. Without a range it returns only open stays.
    const int open = Insert(Stay(1, OleDate(2027, 3, 1), OleDate(2027, 3, 5)));
    CheckInRecord closed = Stay(2, OleDate(2027, 3, 2), OleDate(2027, 3, 4));
    closed.checkInId = Insert(closed);
    closed.checkOutDate = OleDate(2027, 3, 5, 10, 30, 15);
    closed.checkOutUserId = 5;
    ASSERT_EQ(Db().CloseCheckIn(m_hotel, closed), kNoError);

    std::vector<CheckInRecord> stays;
    ASSERT_EQ(Db().LoadCheckIns(m_hotel, OleDate(2027, 3, 1), OleDate(2027, 3, 31), 0xFFFF, stays), kNoError);
    EXPECT_EQ(Ids(stays), (std::vector<int>{open, closed.checkInId}));
    EXPECT_EQ(stays[1].checkOutDate, OleDate(2027, 3, 5, 10, 30, 15));
    EXPECT_EQ(stays[1].checkOutUserId, 5);
    ASSERT_EQ(Db().LoadCheckIns(m_hotel, 0xFFFF, stays), kNoError);
    EXPECT_EQ(Ids(stays), std::vector<int>{open});
    // Room 2 holds only the closed stay, so the open-only query finds nothing there.
    ASSERT_EQ(Db().LoadCheckIns(m_hotel, 2, stays), kNoError);
    EXPECT_TRUE(stays.empty());
}

TEST_P(HotelStaysTest, ClosedStaysOfAGuestInAnyOfTheFourPlaces)
{
    std::vector<int> closedOfGuest;
    // Five stays are closed. In four of them guest 500 sits in a different one of the four places;
    // in the fifth, guest 500 is absent.
    for (int place = 0; place < CheckInRecord::kGuests + 1; ++place) {
        CheckInRecord stay = Stay(place + 1, OleDate(2027, 4, 1), OleDate(2027, 4, 2));
        stay.guestIds = {20, 21, 22, 23};
        if (place < CheckInRecord::kGuests)
            stay.guestIds[static_cast<std::size_t>(place)] = 500;
        stay.checkInId = Insert(stay);
        stay.checkOutDate = OleDate(2027, 4, 3, 10, 0);
        ASSERT_EQ(Db().CloseCheckIn(m_hotel, stay), kNoError);
        if (place < CheckInRecord::kGuests)
            closedOfGuest.push_back(stay.checkInId);
    }
    Insert(Stay(9, OleDate(2027, 4, 1), OleDate(2027, 4, 2)));  // open: never a closed stay

    std::vector<CheckInRecord> stays;
    ASSERT_EQ(Db().LoadClosedStays(m_hotel, OleDate(2027, 4, 1), OleDate(2027, 4, 30), 0xFFFF, 500, stays), kNoError);
    EXPECT_EQ(Ids(stays), closedOfGuest);
    // Filtering on room 3 leaves the stay with guest 500 in the third place, since each stay's
    // room is its place plus one.
    ASSERT_EQ(Db().LoadClosedStays(m_hotel, OleDate(2027, 4, 1), OleDate(2027, 4, 30), 3, 500, stays), kNoError);
    EXPECT_EQ(Ids(stays), std::vector<int>{closedOfGuest[2]});
    // 0xFFFF as the guest matches every closed stay, five in all, and still leaves out the open
    // one.
    ASSERT_EQ(Db().LoadClosedStays(m_hotel, OleDate(2027, 4, 1), OleDate(2027, 4, 30), 0xFFFF, 0xFFFF, stays),
              kNoError);
    EXPECT_EQ(stays.size(), 5u);
    // The stays began before April 3, so a range starting that day finds none, although they
    // checked out on it.
    ASSERT_EQ(Db().LoadClosedStays(m_hotel, OleDate(2027, 4, 3), OleDate(2027, 4, 30), 0xFFFF, 0xFFFF, stays),
              kNoError);
    EXPECT_TRUE(stays.empty());
}

TEST_P(HotelStaysTest, ServicesTakeTheNextSlotUntilFortyAreUsed)
{
    const int id = Insert(Stay(1, OleDate(2027, 3, 1), OleDate(2027, 3, 5)));
    // Every service added below is stamped with this fixed time.
    Db().SetClock([] { return OleDate(2027, 3, 2, 8, 45, 0); });
    // Service n costs 350+n cents, so slot 39 holds 389.
    for (int n = 0; n < CheckInRecord::kMaxServices; ++n)
        ASSERT_EQ(Db().AddStayService(m_hotel, id, QStringLiteral("Bar %1").arg(n), Money::FromCents(350 + n),
                                      VatRate::FromHundredths(2200), 7),
                  kNoError);
    const CheckInRecord full = Load(id);
    EXPECT_EQ(full.serviceCount, 40);
    EXPECT_EQ(full.services[39], (StayService{"Bar 39", Money::FromCents(389), VatRate::FromHundredths(2200), 7,
                                              OleDate(2027, 3, 2, 8, 45, 0)}));
    // The forty-first add is refused with kDbRecordSelection and leaves the stay exactly as it
    // was.
    EXPECT_EQ(Db().AddStayService(m_hotel, id, "Bar", Money::FromCents(1), VatRate(), 7), kDbRecordSelection);
    EXPECT_EQ(Load(id), full);

    Db().SetClock([] { return OleDate(2027, 3, 3, 9, 0, 0); });
    // An update re-stamps the slot with the clock of the moment it is made.
    ASSERT_EQ(Db().UpdateStayService(m_hotel, id, 0, "Minibar", Money::FromCents(1200), VatRate(), 8), kNoError);
    EXPECT_EQ(Load(id).services[0],
              (StayService{"Minibar", Money::FromCents(1200), VatRate(), 8, OleDate(2027, 3, 3, 9, 0, 0)}));
    // Slots 40 and -1 lie outside the forty slots, and id+1 names no stay, so all three writes are
    // refused.
    EXPECT_EQ(Db().UpdateStayService(m_hotel, id, 40, "x", Money(), VatRate(), 8), kDbRecordSelection);
    EXPECT_EQ(Db().UpdateStayService(m_hotel, id, -1, "x", Money(), VatRate(), 8), kDbRecordSelection);
    EXPECT_EQ(Db().AddStayService(m_hotel, id + 1, "x", Money(), VatRate(), 8), kDbRecordSelection);

    // A count beyond the slots is never read past.
    Run(QStringLiteral("UPDATE RoomCheckIn_%1 SET NumServices = 41").arg(m_hotel));
    std::vector<CheckInRecord> stays;
    // With the stored count above the slots, both the load and a service update refuse the row.
    EXPECT_EQ(Db().LoadCheckIns(m_hotel, 0xFFFF, stays), kDbRecordSelection);
    EXPECT_EQ(Db().UpdateStayService(m_hotel, id, 40, "x", Money(), VatRate(), 8), kDbRecordSelection);
}

TEST_P(HotelStaysTest, TwoWorkstationsAddingAServiceAtOnceTakeTwoSlots)
{
    const int id = Insert(Stay(1, OleDate(2027, 3, 1), OleDate(2027, 3, 5)));
    constexpr int kRounds = 6;
    int results[2] = {-1, -1};
    std::latch start(2);
    // Each thread owns its connection. A failed connect leaves result at -1 but still arrives at
    // the latch, so the other thread is never left waiting.
    const auto addOne = [&](int side) {
        CHotelDatabase database(Parameters());
        const bool connected = database.Connect(kServer) == kNoError;
        start.arrive_and_wait();
        int result = connected ? kNoError : -1;
        // Two adds running at once must never take the same slot, or fewer than twelve services
        // would be counted.
        for (int round = 0; round < kRounds && result == kNoError; ++round)
            result = database.AddStayService(m_hotel, id, QStringLiteral("side %1").arg(side), Money::FromCents(100),
                                             VatRate(), side);
        // Each thread writes only its own element, and the main thread reads both after the joins.
        results[side] = result;
    };
    std::thread left(addOne, 0);
    std::thread right(addOne, 1);
    left.join();
    right.join();
    EXPECT_EQ(results[0], kNoError);
    EXPECT_EQ(results[1], kNoError);
    const CheckInRecord stay = Load(id);
    EXPECT_EQ(stay.serviceCount, 2 * kRounds);
    int bySide[2] = {0, 0};
    for (int n = 0; n < stay.serviceCount; ++n)
        ++bySide[stay.services[static_cast<std::size_t>(n)].userId];
    EXPECT_EQ(bySide[0], kRounds);
    EXPECT_EQ(bySide[1], kRounds);
}

// Two desks with the services of one stay open: each service is stored where the database put it, and a
// desk deleting its own service takes that slot, not the slot its older copy of the stay would give it.
TEST_P(HotelStaysTest, TwoDesksAddingAndDeletingServicesAddressTheStoredSlots)
{
    const int id = Insert(Stay(1, OleDate(2027, 3, 1), OleDate(2027, 3, 5)));
    const auto deskB = Connect();
    int laundry = -1;
    // The last argument receives the slot the database stored the service in.
    ASSERT_EQ(deskB->AddStayService(m_hotel, id, "Laundry", Money::FromCents(800), VatRate(), 4, &laundry), kNoError);
    EXPECT_EQ(laundry, 0);
    // Desk A still shows the stay without services.
    int bar = -1;
    ASSERT_EQ(Db().AddStayService(m_hotel, id, "Bar", Money::FromCents(300), VatRate(), 3, &bar), kNoError);
    EXPECT_EQ(bar, 1) << "after the laundry, whatever desk A had read";
    // Desk A's copy of the bar service carries no date, yet the update is accepted, so the stamped
    // date is not among the fields compared.
    const StayService shown{"Bar", Money::FromCents(300), VatRate(), 3, OleDate::Invalid()};
    // Passing Money() as the price is how the service is deleted: the slot keeps its name with a
    // zero price.
    ASSERT_EQ(Db().UpdateStayService(m_hotel, id, bar, shown, "Bar", Money(), VatRate(), 3), kNoError);

    const CheckInRecord stored = Load(id);
    ASSERT_EQ(stored.serviceCount, 2);
    EXPECT_EQ(stored.services[0].name, QStringLiteral("Laundry"));
    EXPECT_EQ(stored.services[0].price, Money::FromCents(800)) << "the laundry is still billed";
    EXPECT_EQ(stored.services[1].name, QStringLiteral("Bar"));
    EXPECT_TRUE(stored.services[1].price.IsZero()) << "the bar is no longer billed";
}

// A desk changes or deletes a service it read earlier: another desk's change of that service meanwhile,
// or the stay's check-out or deletion, refuses the write and leaves the stay as stored.
TEST_P(HotelStaysTest, AServiceChangedAtAnotherDeskIsNotOverwritten)
{
    const auto deskB = Connect();
    struct Case {
        const char* what;
        std::function<int(CHotelDatabase& other, int id)> meanwhile;
        int result;
    };
    const Case cases[] = {
        {"price changed", [&](CHotelDatabase& other, int id) {
             return other.UpdateStayService(m_hotel, id, 0, "Laundry", Money::FromCents(1200), VatRate(), 4); },
         CHotelDatabase::kRecordChanged},
        {"renamed", [&](CHotelDatabase& other, int id) {
             return other.UpdateStayService(m_hotel, id, 0, "Lavanderia", Money::FromCents(800), VatRate(), 4); },
         CHotelDatabase::kRecordChanged},
        {"deleted", [&](CHotelDatabase& other, int id) {
             return other.UpdateStayService(m_hotel, id, 0, "Laundry", Money(), VatRate(), 4); },
         CHotelDatabase::kRecordChanged},
        {"checked out", [&](CHotelDatabase& other, int id) {
             CheckInRecord closed;
             EXPECT_EQ(other.LoadStay(m_hotel, id, closed), kNoError);
             closed.checkOutDate = OleDate(2027, 3, 6, 10, 0);
             return other.CloseCheckIn(m_hotel, closed); },
         kDbRecordSelection},
        {"check-in deleted", [&](CHotelDatabase& other, int id) { return other.DeleteCheckIn(m_hotel, id); },
         CHotelDatabase::kRecordRemoved},
        {"another service added", [&](CHotelDatabase& other, int id) {
             return other.AddStayService(m_hotel, id, "Bar", Money::FromCents(300), VatRate(), 4); },
         kNoError},
    };
    // For each case, a new stay gets one Laundry service, desk A reads it, desk B does something,
    // and desk A then zeroes slot 0 against the copy it read. Only a service added in another slot
    // leaves slot 0 as it was read, so that write alone succeeds.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int id = Insert(Stay(1, OleDate(2027, 3, 1), OleDate(2027, 3, 5)));
        ASSERT_EQ(Db().AddStayService(m_hotel, id, "Laundry", Money::FromCents(800), VatRate(), 2), kNoError);
        CheckInRecord read;
        ASSERT_EQ(Db().LoadStay(m_hotel, id, read), kNoError);
        ASSERT_EQ(c.meanwhile(*deskB, id), kNoError);
        CheckInRecord before;
        // The code of this load is kept as well, so a deleted stay is compared by its failing code
        // and not only by its record.
        const int loaded = Db().LoadStay(m_hotel, id, before);

        EXPECT_EQ(Db().UpdateStayService(m_hotel, id, 0, read.services[0], "Laundry", Money(), VatRate(), 3), c.result);
        CheckInRecord after;
        EXPECT_EQ(Db().LoadStay(m_hotel, id, after), loaded);
        if (c.result != kNoError) {
            EXPECT_EQ(after, before) << "nothing changed";
        } else {
            EXPECT_TRUE(after.services[0].price.IsZero());
            EXPECT_EQ(after.services[1].name, QStringLiteral("Bar"));
        }
    }
}

// A desk rewrites a stay it read earlier (an edit, a new card): another desk's change meanwhile (a card
// code, a note), or the stay's check-out or deletion, refuses the write and leaves the stay as stored;
// services added meanwhile refuse nothing and are kept. Both writers: with and without the day check.
TEST_P(HotelStaysTest, AStayChangedAtAnotherDeskIsNotOverwritten)
{
    const auto deskB = Connect();
    // Accepts every day, so in the checked rewrite only the test against the read copy can refuse
    // the write.
    const auto anyDayFree = [](const RoomDayRecords&) { return true; };
    const std::pair<const char*, std::function<int(const CheckInRecord&, const CheckInRecord&)>> writers[] = {
        {"rewrite", [&](const CheckInRecord& read, const CheckInRecord& stay) { return Db().UpdateReadCheckIn(m_hotel, read, stay); }},
        {"checked rewrite",
         [&](const CheckInRecord& read, const CheckInRecord& stay) {
             return Db().UpdateReadCheckInChecked(m_hotel, read, stay, stay.startDate, anyDayFree);
         }},
    };
    struct Case {
        const char* what;
        std::function<int(CheckInRecord stored)> meanwhile;  // at desk B
        int result;
    };
    const Case cases[] = {
        {"a card and a note",
         [&](CheckInRecord stored) {
             stored.cards[0] = QStringLiteral("0042");
             stored.notes = QStringLiteral("Late arrival");
             return deskB->UpdateCheckIn(m_hotel, stored);
         },
         CHotelDatabase::kRecordChanged},
        {"checked out",
         [&](CheckInRecord stored) {
             stored.checkOutDate = OleDate(2027, 3, 6, 10, 0);
             return deskB->CloseCheckIn(m_hotel, stored);
         },
         kDbRecordSelection},
        {"deleted", [&](CheckInRecord stored) { return deskB->DeleteCheckIn(m_hotel, stored.checkInId); },
         CHotelDatabase::kRecordRemoved},
        {"a service added",
         [&](CheckInRecord stored) {
             return deskB->AddStayService(m_hotel, stored.checkInId, "Bar", Money::FromCents(300), VatRate(), 4);
         },
         kNoError},
    };
    for (const auto& [writer, write] : writers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(writer) + ": " + c.what);
            CheckInRecord read = Stay(1, OleDate(2027, 3, 1), OleDate(2027, 3, 5));
            read.checkInId = Insert(read);
            // read is reloaded from the database, so it holds the stay as stored, not as Stay
            // built it.
            ASSERT_EQ(Db().LoadStay(m_hotel, read.checkInId, read), kNoError);
            ASSERT_EQ(c.meanwhile(read), kNoError);
            CheckInRecord before;
            const int loaded = Db().LoadStay(m_hotel, read.checkInId, before);

            CheckInRecord edited = read;
            edited.endDate = OleDate(2027, 3, 7);
            edited.cards[1] = QStringLiteral("0099");
            EXPECT_EQ(write(read, edited), c.result);
            CheckInRecord after;
            EXPECT_EQ(Db().LoadStay(m_hotel, read.checkInId, after), loaded);
            if (c.result != kNoError) {
                EXPECT_EQ(after, before) << "nothing changed";
                continue;
            }
            EXPECT_EQ(after.endDate, edited.endDate);
            EXPECT_EQ(after.cards[1], QStringLiteral("0099"));
            EXPECT_EQ(after.serviceCount, 1) << "the service stays";
            // The copy read before the write is stale now.
            EXPECT_EQ(write(read, edited), CHotelDatabase::kRecordChanged);
        }
    }
}

// A desk builds a bill from a stay and closes it later: another desk's edit of the stay meanwhile (price and
// note, nights, board, guest) refuses the check-out, and the stay stays open as that desk stored it.
TEST_P(HotelStaysTest, ACheckOutOfAStayChangedSinceItWasBilledWritesNothing)
{
    const auto deskB = Connect();
    struct Case {
        const char* what;
        std::function<void(CheckInRecord& stay)> edit;  // desk B's Edit check-in
    };
    const Case cases[] = {
        {"price and note",
         [](CheckInRecord& stay) {
             stay.dailyPrice = Money::FromCents(8900);
             stay.notes = QStringLiteral("Prezzo concordato");
         }},
        {"one more night", [](CheckInRecord& stay) { stay.endDate = stay.endDate.AddDays(1); }},
        {"board", [](CheckInRecord& stay) { stay.treatment = QStringLiteral("Half board"); }},
        {"second guest", [](CheckInRecord& stay) { stay.guestIds[1] = 12; }},
    };
    // For each kind of edit, desk A loads the stay it bills, and desk B edits it against that same
    // copy, which still matches and so is accepted. Desk A's check-out from the copy it read must
    // then be refused, and the stay stays open as desk B left it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CheckInRecord read = Stay(1, OleDate(2027, 3, 1), OleDate(2027, 3, 5));
        read.checkInId = Insert(read);
        ASSERT_EQ(Db().LoadStay(m_hotel, read.checkInId, read), kNoError);  // the bill is built from this

        CheckInRecord edited;
        ASSERT_EQ(deskB->LoadStay(m_hotel, read.checkInId, edited), kNoError);
        c.edit(edited);
        ASSERT_EQ(deskB->UpdateReadCheckIn(m_hotel, read, edited), kNoError);

        CheckInRecord closing = read;
        closing.checkOutDate = OleDate(2027, 3, 6, 10, 0);
        // The closing copy also carries a document, which must not be written either.
        closing.documents[0] = {11, QStringLiteral("Recv202700001.psx"), QStringLiteral("Contanti"), Money::FromCents(35800)};
        EXPECT_EQ(Db().CheckOutStays(m_hotel, {read}, {closing}), kDbRecordSelection);
        CheckInRecord stored;
        ASSERT_EQ(Db().LoadStay(m_hotel, read.checkInId, stored), kNoError);
        EXPECT_EQ(stored, edited) << "open, as desk B stored it";
    }
    // Nobody changed it: closed as billed.
    CheckInRecord read = Stay(2, OleDate(2027, 3, 1), OleDate(2027, 3, 5));
    read.checkInId = Insert(read);
    ASSERT_EQ(Db().LoadStay(m_hotel, read.checkInId, read), kNoError);
    CheckInRecord closing = read;
    closing.checkOutDate = OleDate(2027, 3, 6, 10, 0);
    ASSERT_EQ(Db().CheckOutStays(m_hotel, {read}, {closing}), kNoError);
    CheckInRecord stored;
    ASSERT_EQ(Db().LoadStay(m_hotel, read.checkInId, stored), kNoError);
    EXPECT_EQ(stored.checkOutDate, closing.checkOutDate);
}

TEST_P(HotelStaysTest, AStaleEditDoesNotReopenAStayCheckedOutElsewhere)
{
    CheckInRecord stay = Stay(1, OleDate(2027, 3, 1), OleDate(2027, 3, 5));
    stay.checkInId = Insert(stay);
    ASSERT_EQ(Db().AddStayService(m_hotel, stay.checkInId, "Bar", Money::FromCents(500), VatRate(), 2), kNoError);

    // An edit on this workstation keeps the services added meanwhile.
    CheckInRecord edited = stay;
    edited.notes = QStringLiteral("Late arrival");
    // UpdateCheckIn, which takes no read copy, keeps the service added after the stay was built.
    ASSERT_EQ(Db().UpdateCheckIn(m_hotel, edited), kNoError);
    EXPECT_EQ(Load(stay.checkInId).serviceCount, 1);
    EXPECT_EQ(Load(stay.checkInId).notes, QStringLiteral("Late arrival"));

    const auto other = Connect();
    CheckInRecord closed = stay;
    closed.checkOutDate = OleDate(2027, 3, 6, 10, 0);
    closed.documents[0] = {7, "F0007.txt", "Carta", Money::FromCents(45000)};
    ASSERT_EQ(other->CloseCheckIn(m_hotel, closed), kNoError);

    // After another connection closed the stay, the edit is refused. The stored stay keeps
    // everything the close wrote, including the notes of the copy it closed from.
    EXPECT_EQ(Db().UpdateCheckIn(m_hotel, edited), kDbRecordSelection);
    const CheckInRecord stored = Load(stay.checkInId);
    EXPECT_EQ(stored.checkOutDate, closed.checkOutDate);
    EXPECT_EQ(stored.documents[0], closed.documents[0]);
    EXPECT_EQ(stored.notes, stay.notes);
}

TEST_P(HotelStaysTest, AClosedStayTakesNoServiceAndIsNotDeleted)
{
    CheckInRecord stay = Stay(1, OleDate(2027, 3, 1), OleDate(2027, 3, 5));
    stay.checkInId = Insert(stay);
    ASSERT_EQ(Db().AddStayService(m_hotel, stay.checkInId, "Bar", Money::FromCents(500), VatRate(), 2), kNoError);
    CheckInRecord closed = Load(stay.checkInId);
    closed.checkOutDate = OleDate(2027, 3, 6, 10, 0);
    closed.documents[0] = {7, "Recv202700001.psx", "Carta", Money::FromCents(45000)};
    ASSERT_EQ(Db().CloseCheckIn(m_hotel, closed), kNoError);
    CheckInRecord loaded;
    ASSERT_EQ(Db().LoadStay(m_hotel, stay.checkInId, loaded), kNoError);
    // LoadStay gives back exactly what CloseCheckIn wrote, the bar service included.
    EXPECT_EQ(loaded, closed);

    // Each write on the closed stay is refused and leaves it as it was billed.
    const std::pair<const char*, std::function<int()>> refused[] = {
        {"add", [&] { return Db().AddStayService(m_hotel, stay.checkInId, "Minibar", Money::FromCents(300), VatRate(), 2); }},
        {"change", [&] { return Db().UpdateStayService(m_hotel, stay.checkInId, 0, "Bar", Money::FromCents(900), VatRate(), 2); }},
        {"remove", [&] { return Db().UpdateStayService(m_hotel, stay.checkInId, 0, "Bar", Money(), VatRate(), 2); }},
        {"delete", [&] { return Db().DeleteCheckIn(m_hotel, stay.checkInId); }},
        {"delete with group", [&] { return Db().DeleteCheckInWithGroup(m_hotel, closed); }},
    };
    for (const auto& [what, write] : refused) {
        EXPECT_EQ(write(), kDbRecordSelection) << what;
        ASSERT_EQ(Db().LoadStay(m_hotel, stay.checkInId, loaded), kNoError) << what;
        EXPECT_EQ(loaded, closed) << what;
    }

    // A deleted open stay is no longer there to change or delete again.
    const int other = Insert(Stay(2, OleDate(2027, 3, 1), OleDate(2027, 3, 5)));
    ASSERT_EQ(Db().DeleteCheckIn(m_hotel, other), kNoError);
    // Once deleted, the stay is reported with kDbRecordSelection by a second delete, by a service
    // add and by a load.
    EXPECT_EQ(Db().DeleteCheckIn(m_hotel, other), kDbRecordSelection);
    EXPECT_EQ(Db().AddStayService(m_hotel, other, "Bar", Money::FromCents(500), VatRate(), 2), kDbRecordSelection);
    EXPECT_EQ(Db().LoadStay(m_hotel, other, loaded), kDbRecordSelection);
}

TEST_P(HotelStaysTest, ClosingAHiddenStayShowsItAndHidesItsMessages)
{
    CheckInRecord stay = Stay(1, OleDate(2027, 3, 1), OleDate(2027, 3, 5));
    stay.checkInId = Insert(stay);
    const int other = Insert(Stay(2, OleDate(2027, 3, 1), OleDate(2027, 3, 5)));
    AddMessage(stay.checkInId, "Ha chiamato l'ufficio");
    AddMessage(stay.checkInId, "Richiamare");
    AddMessage(other, "Pacco in portineria");
    // Hides the first stay directly in SQL, to check that a hidden stay can still be closed.
    Run(QStringLiteral("UPDATE RoomCheckIn_%1 SET IsVisible = 0 WHERE CheckInID = %2").arg(m_hotel).arg(stay.checkInId));

    stay.checkOutDate = OleDate(2027, 3, 6, 11, 0);
    // Closing shows the stay again and hides its two messages, while the other stay's message
    // stays visible.
    ASSERT_EQ(Db().CloseCheckIn(m_hotel, stay), kNoError);
    EXPECT_EQ(Load(stay.checkInId).checkOutDate, stay.checkOutDate);
    std::vector<MessageRecord> messages;
    ASSERT_EQ(Db().LoadMessages(m_hotel, messages), kNoError);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].checkInId, other);

    CheckInRecord missing = stay;
    missing.checkInId = other + 100;
    // An id with no stay gives kDbRecordSelection, and an invalid check-out date gives
    // kDbRowInsertFailed.
    EXPECT_EQ(Db().CloseCheckIn(m_hotel, missing), kDbRecordSelection);
    stay.checkOutDate = OleDate::Invalid();
    EXPECT_EQ(Db().CloseCheckIn(m_hotel, stay), kDbRowInsertFailed);

    // Deleting a stay hides it and its messages together.
    ASSERT_EQ(Db().DeleteCheckIn(m_hotel, other), kNoError);
    EXPECT_EQ(VisibleMessages(), 0);
    std::vector<CheckInRecord> stays;
    ASSERT_EQ(Db().LoadCheckIns(m_hotel, 0xFFFF, stays), kNoError);
    EXPECT_TRUE(stays.empty());
}

TEST_P(HotelStaysTest, AnUpdatedMessageIsDatedThenAndVisibleAgain)
{
    const int stay = Insert(Stay(1, OleDate(2027, 3, 1), OleDate(2027, 3, 5)));
    Db().SetClock([] { return OleDate(2027, 3, 2, 10, 0, 0); });
    MessageRecord message;
    message.checkInId = stay;
    message.userId = 4;
    message.from = QStringLiteral("Sig.ra D'Amico");
    message.text = QString(600, u'm');
    message.date = OleDate(2001, 1, 1);  // never written: the moment of the write is
    ASSERT_EQ(Db().InsertMessage(m_hotel, message), kNoError);
    ASSERT_EQ(Db().DeleteMessage(m_hotel, message.messageId), kNoError);
    EXPECT_EQ(VisibleMessages(), 0);

    Db().SetClock([] { return OleDate(2027, 3, 3, 18, 20, 45); });
    message.text = QStringLiteral("Richiama dopo l'una");
    // Updating a deleted message shows it again, dated at the moment of the update.
    ASSERT_EQ(Db().UpdateMessage(m_hotel, message), kNoError);
    std::vector<MessageRecord> messages;
    ASSERT_EQ(Db().LoadMessages(m_hotel, messages), kNoError);
    ASSERT_EQ(messages.size(), 1u);
    message.date = OleDate(2027, 3, 3, 18, 20, 45);
    EXPECT_EQ(messages[0], message);

    MessageRecord longOne = message;
    longOne.text = QString(600, u'm');
    ASSERT_EQ(Db().InsertMessage(m_hotel, longOne), kNoError);
    ASSERT_EQ(Db().LoadMessages(m_hotel, messages), kNoError);
    ASSERT_EQ(messages.size(), 2u);
    // Message text is cut to 512 characters, so the 600 characters written come back as 512.
    EXPECT_EQ(messages[1].text, QString(512, u'm'));
    // DeleteStayMessages hides every message of the stay at once.
    ASSERT_EQ(Db().DeleteStayMessages(m_hotel, stay), kNoError);
    EXPECT_EQ(VisibleMessages(), 0);
}

TEST_P(HotelStaysTest, ADocumentsPaymentIsSetByItsFileName)
{
    CheckInRecord stay = Stay(1, OleDate(2027, 3, 1), OleDate(2027, 3, 5));
    for (int n = 0; n < CheckInRecord::kDocuments; ++n)
        stay.documents[static_cast<std::size_t>(n)] = {n + 1, QStringLiteral("Doc%1.txt").arg(n + 1), "Contanti",
                                                       Money::FromCents(100)};
    // A stay before it with a file of the same name but for case: only the exact name counts.
    CheckInRecord other = Stay(2, OleDate(2027, 3, 1), OleDate(2027, 3, 5));
    other.documents[0].file = QStringLiteral("DOC3.TXT");
    other.checkInId = Insert(other);
    stay.checkInId = Insert(stay);

    // Only the document named exactly "Doc3.txt" has its total and payment type set; the other
    // documents and the other stay keep theirs.
    ASSERT_EQ(Db().FindStayByDocument(m_hotel, "Doc3.txt", Money::FromCents(12345), "Bonifico"), kNoError);
    CheckInRecord expected = stay;
    expected.startDate = OleDate(2027, 3, 1);
    expected.endDate = OleDate(2027, 3, 5);
    expected.documents[2].total = Money::FromCents(12345);
    expected.documents[2].paymentType = QStringLiteral("Bonifico");
    EXPECT_EQ(Load(stay.checkInId), expected);

    ASSERT_EQ(Db().FindStayByDocument(m_hotel, "Doc1.txt", Money::FromCents(50), "Carta"), kNoError);
    expected.documents[0].total = Money::FromCents(50);
    expected.documents[0].paymentType = QStringLiteral("Carta");
    EXPECT_EQ(Load(stay.checkInId), expected);

    EXPECT_EQ(Db().FindStayByDocument(m_hotel, "Nessuno.txt", Money::FromCents(1), "x"), kDbRecordSelection);
    // A search for the name with different case finds no stay.
    EXPECT_EQ(Db().FindStayByDocument(m_hotel, "doc2.TXT", Money::FromCents(1), "x"), kDbRecordSelection);
    // The values 5 and 0 are refused, and the checks after them show the stays unchanged.
    EXPECT_EQ(Db().SetDocumentPayment(m_hotel, 5, stay.checkInId, Money(), "x"), kDbRecordSelection);
    EXPECT_EQ(Db().SetDocumentPayment(m_hotel, 0, stay.checkInId, Money(), "x"), kDbRecordSelection);
    EXPECT_EQ(Load(stay.checkInId), expected);
    EXPECT_EQ(Load(other.checkInId).documents[0].total, Money());
}

INSTANTIATE_DB_TEST(HotelStaysTest);

}  // namespace
}  // namespace lodgix
