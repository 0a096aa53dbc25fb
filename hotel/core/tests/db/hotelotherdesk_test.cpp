// Two workstations on one catalog: desk A reads a record, desk B changes or removes it, desk A writes its
// edited copy. The write must change nothing and say what happened; when nobody touched the record it writes.
#include "hoteldbtest.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace lodgix {
namespace {

constexpr char kReadName[] = "Rossi";   // what every record is created with
constexpr char kDeskAName[] = "Desk A";  // what desk A's edited copy holds

// One kind of record that a window reads and later writes whole.
struct RecordKind {
    // Label used in the trace of each case.
    const char* kind;
    // With perHotel the table name carries the hotel id, and otherwise 0 (see Table).
    HotelTable table;
    bool perHotel;
    // Key column, substituted for {k} in OnRecord and used in the WHERE of Stored.
    const char* key;
    const char* nameColumn;  // the column desk A edits and desk B changes
    // Stores a record named kReadName; its key.
    std::function<int(CHotelDatabase&, int hotel)> create;
    // Desk A reads the record now; the write returned stores its copy, renamed kDeskAName, later.
    std::function<std::function<int()>(CHotelDatabase&, int hotel, int id)> read;
};

// The check of the period of the desk's own booking or period: any rows of the room are fine.
bool AnyRows(const RoomDayRecords&) { return true; }

// Date every booking and period is created on. The period lookups ask for this one night, so the
// record just created is among those loaded.
const OleDate kNight(2027, 9, 14);

// One entry per record type, each pairing a create with a read. The read's closure captures the
// connection by reference, so that connection must outlive the closure. It captures the record as
// read by value, so the write compares against the read-time copy and not against what is stored
// when it runs.
std::vector<RecordKind> RecordKinds()
{
    return {
        {"booking", HotelTable::kRoomBooking, true, "BookingID", "ClientName",
         [](CHotelDatabase& db, int hotel) {
             BookingRecord booking;
             booking.roomId = 2;
             booking.startDate = kNight;
             booking.endDate = kNight.AddDays(2);
             booking.clientName = QLatin1String(kReadName);
             booking.clientPhone = QStringLiteral("055 123");
             EXPECT_EQ(db.InsertBooking(hotel, booking), kNoError);
             return booking.bookingId;
         },
         [](CHotelDatabase& db, int hotel, int id) -> std::function<int()> {
             BookingRecord asRead;
             EXPECT_EQ(db.LoadBooking(hotel, id, asRead), kNoError);
             return [&db, hotel, asRead] {
                 BookingRecord edited = asRead;
                 edited.clientName = QLatin1String(kDeskAName);
                 // AnyRows lets the period check of the booking accept any rows of the room, so
                 // only the comparison with asRead can refuse the write.
                 return db.UpdateBookingChecked(hotel, asRead, edited, AnyRows);
             };
         }},
        {"unavailable period", HotelTable::kRoomAvailability, true, "AvailabilityID", "Reason",
         [](CHotelDatabase& db, int hotel) {
             AvailabilityRecord period;
             period.roomId = 2;
             period.startDate = kNight;
             period.endDate = kNight;
             period.reason = QLatin1String(kReadName);
             EXPECT_EQ(db.InsertUnavailability(hotel, period), kNoError);
             return period.availabilityId;
         },
         [](CHotelDatabase& db, int hotel, int id) -> std::function<int()> {
             std::vector<AvailabilityRecord> periods;
             EXPECT_EQ(db.LoadUnavailability(hotel, kNight, kNight, CHotelDatabase::kAllRooms, periods), kNoError);
             // If no loaded period has the id, asRead stays default-constructed.
             AvailabilityRecord asRead;
             for (const AvailabilityRecord& period : periods)
                 if (period.availabilityId == id)
                     asRead = period;
             return [&db, hotel, asRead] {
                 AvailabilityRecord edited = asRead;
                 edited.reason = QLatin1String(kDeskAName);
                 return db.UpdateUnavailabilityChecked(hotel, asRead, edited, AnyRows);
             };
         }},
        {"guest", HotelTable::kGuestConfiguration, false, "IDGuest", "Nome",
         [](CHotelDatabase& db, int) {
             GuestRecord guest;
             guest.name = QLatin1String(kReadName);
             guest.dateOfBirth = QDate(1980, 4, 2);
             guest.birthPlace = QStringLiteral("Siena");
             int id = 0;
             EXPECT_EQ(db.InsertGuest(guest, id), kNoError);
             return id;
         },
         [](CHotelDatabase& db, int, int id) -> std::function<int()> {
             GuestRecord asRead;
             // LoadGuest and LoadCompany report with a bool rather than an error code.
             EXPECT_TRUE(db.LoadGuest(id, asRead));
             return [&db, id, asRead] {
                 GuestRecord edited = asRead;
                 edited.name = QLatin1String(kDeskAName);
                 return db.UpdateGuestIfUnchanged(id, asRead, edited);
             };
         }},
        {"company", HotelTable::kCompanyConfiguration, false, "IDCompany", "RagioneSociale",
         [](CHotelDatabase& db, int) {
             CompanyRecord company;
             company.companyName = QLatin1String(kReadName);
             company.taxCode = QStringLiteral("RSSMRA80");
             int id = 0;
             EXPECT_EQ(db.InsertCompany(company, id), kNoError);
             return id;
         },
         [](CHotelDatabase& db, int, int id) -> std::function<int()> {
             CompanyRecord asRead;
             EXPECT_TRUE(db.LoadCompany(id, asRead));
             return [&db, id, asRead] {
                 CompanyRecord edited = asRead;
                 edited.companyName = QLatin1String(kDeskAName);
                 return db.UpdateCompanyIfUnchanged(id, asRead, edited);
             };
         }},
        {"agreement", HotelTable::kGuestConventions, false, "IDGuestConvenction", "Label",
         [](CHotelDatabase& db, int) {
             ConventionRecord convention;
             convention.label = QLatin1String(kReadName);
             convention.prices.prices[0] = Money::FromCents(4550);
             int id = 0;
             EXPECT_EQ(db.InsertConvention(convention, &id), kNoError);
             return id;
         },
         [](CHotelDatabase& db, int, int id) -> std::function<int()> {
             ConventionRecord asRead;
             EXPECT_EQ(db.LoadConvention(id, asRead), kNoError);
             return [&db, id, asRead] {
                 ConventionRecord edited = asRead;
                 edited.label = QLatin1String(kDeskAName);
                 return db.UpdateConventionIfUnchanged(id, asRead, edited);
             };
         }},
        {"room", HotelTable::kRoomConfiguration, true, "IDRoom", "Label",
         [](CHotelDatabase& db, int hotel) {
             RoomRecord room;
             room.label = QLatin1String(kReadName);
             room.bedrooms = 2;
             room.prices.prices[0] = Money::FromCents(8000);
             room.vat = VatRate::FromHundredths(1000);
             room.services = {1, 6};
             int id = 0;
             EXPECT_EQ(db.InsertRoom(hotel, room, &id), kNoError);
             return id;
         },
         [](CHotelDatabase& db, int hotel, int id) -> std::function<int()> {
             std::vector<RoomRecord> rooms;
             EXPECT_EQ(db.LoadRooms(hotel, rooms), kNoError);
             RoomRecord asRead;
             for (const RoomRecord& room : rooms)
                 if (room.id == id)
                     asRead = room;
             return [&db, hotel, asRead] {
                 RoomRecord edited = asRead;
                 edited.label = QLatin1String(kDeskAName);
                 // The edited room also drops service 6, so the write changes a list column as
                 // well as the label.
                 edited.services = {1};
                 return db.UpdateRoomIfUnchanged(hotel, asRead, edited);
             };
         }},
        {"hotel", HotelTable::kHotelConfiguration, false, "IDHotel", "Nome",
         [](CHotelDatabase& db, int) {
             HotelRecord hotel;
             hotel.name = QLatin1String(kReadName);
             int id = 0;
             EXPECT_EQ(db.InsertHotel(hotel, 4, id), kNoError);
             return id;
         },
         [](CHotelDatabase& db, int, int id) -> std::function<int()> {
             HotelRecord asRead;
             int rooms = 0;
             EXPECT_EQ(db.LoadHotel(asRead, rooms, id), kNoError);
             return [&db, id, asRead, rooms] {
                 HotelRecord edited = asRead;
                 edited.name = QLatin1String(kDeskAName);
                 // The room count read goes in beside the copy as read, and 5 goes in as the new
                 // count.
                 return db.UpdateHotelIfUnchanged(id, asRead, rooms, edited, 5);
             };
         }},
        {"guest message", HotelTable::kRoomMessages, true, "MessageID", "MessageFrom",
         [](CHotelDatabase& db, int hotel) {
             MessageRecord message;
             message.checkInId = 7;
             message.from = QLatin1String(kReadName);
             message.text = QStringLiteral("Richiamare");
             EXPECT_EQ(db.InsertMessage(hotel, message), kNoError);
             return message.messageId;
         },
         [](CHotelDatabase& db, int hotel, int id) -> std::function<int()> {
             std::vector<MessageRecord> messages;
             EXPECT_EQ(db.LoadMessages(hotel, messages), kNoError);
             MessageRecord asRead;
             for (const MessageRecord& message : messages)
                 if (message.messageId == id)
                     asRead = message;
             return [&db, hotel, asRead] {
                 MessageRecord edited = asRead;
                 edited.from = QLatin1String(kDeskAName);
                 return db.UpdateMessageIfUnchanged(hotel, asRead, edited);
             };
         }},
        {"common area", HotelTable::kCommonAreas, false, "IDCommonArea", "Label",
         [](CHotelDatabase& db, int) {
             CommonAreaRecord area;
             area.label = QLatin1String(kReadName);
             area.code = QStringLiteral("0042");
             int id = 0;
             EXPECT_EQ(db.InsertCommonArea(area, &id), kNoError);
             return id;
         },
         [](CHotelDatabase& db, int, int id) -> std::function<int()> {
             CommonAreaRecord asRead;
             EXPECT_EQ(db.LoadCommonArea(id, asRead), kNoError);
             return [&db, id, asRead] {
                 CommonAreaRecord edited = asRead;
                 edited.label = QLatin1String(kDeskAName);
                 return db.UpdateCommonAreaIfUnchanged(id, asRead, edited);
             };
         }},
        {"room service", HotelTable::kRoomServices, false, "IDRoomService", "NomeServizio",
         [](CHotelDatabase& db, int) {
             int id = 0;
             EXPECT_EQ(db.InsertRoomService(QLatin1String(kReadName), Money::FromCents(1250), VatRate::FromHundredths(2200), id),
                       kNoError);
             return id;
         },
         [](CHotelDatabase& db, int, int id) -> std::function<int()> {
             // A room service has no record type, so the name and price read now stand for the
             // copy as read. The write passes them as the old values, then the new name, the same
             // price and the VAT the service was created with.
             const QString name = db.GetRoomServiceName(id);
             const Money price = db.GetRoomServicePrice(id);
             return [&db, id, name, price] {
                 return db.UpdateRoomServiceIfUnchanged(id, name, price, QLatin1String(kDeskAName), price,
                                                        VatRate::FromHundredths(2200));
             };
         }},
    };
}

// What desk B does between desk A's read and its write, and what desk A's write then gives.
enum class DeskB { kNothing, kRenames, kChangesCase, kDeletes };

// Desk A works through the base class's connection Db(), and desk B through m_deskB, a second
// connection opened in SetUp.
class HotelOtherDeskTest : public HotelDbTest {
protected:
    void SetUp() override
    {
        HotelDbTest::SetUp();
        if (IsSkipped())
            return;
        m_hotel = PrepareHotel();
        // The common area kind writes to this table, so it is created before any case runs.
        ASSERT_EQ(Db().EnsureCommonAreasTable(CHotelDatabase::kCreate), kNoError);
        m_deskB = Connect();
    }

    QString Table(const RecordKind& kind) const { return HotelTableName(kind.table, kind.perHotel ? m_hotel : 0); }
    // A table with an IsVisible column removes a record by hiding it; a negative position means
    // the column is absent.
    static bool Hides(const RecordKind& kind) { return HotelColumnPosition(kind.table, "IsVisible") >= 0; }

    // Runs a statement on the record through the connection given: {t} its table, {n} its name column,
    // {k} its key, whose value is bound last.
    void OnRecord(CHotelDatabase& db, const char* statement, const RecordKind& kind, QVariantList values, int id)
    {
        // The placeholders are replaced as text, so table and column names go into the SQL itself
        // while the values stay bound.
        const QString sql = QString::fromLatin1(statement)
                                .replace(QStringLiteral("{t}"), Table(kind))
                                .replace(QStringLiteral("{n}"), QLatin1String(kind.nameColumn))
                                .replace(QStringLiteral("{k}"), QLatin1String(kind.key));
        // The id is appended after the given values, so the key's ? must be the last one in the
        // statement.
        values << id;
        // A failing ASSERT here returns only from this helper; the test itself goes on.
        ASSERT_EQ(db.OpenRecordset(sql, values), kNoError) << sql.toStdString() << db.LastError().toStdString();
        db.CloseRecordset();
    }

    // The stored name column and visibility (1 for a table that hides nothing) of the record; an empty
    // name and -1 when it is gone.
    std::pair<QString, int> Stored(const RecordKind& kind, int id)
    {
        // Tables without IsVisible select the constant 1, so a record that is present there reads
        // as visible.
        const QString visible = Hides(kind) ? QStringLiteral("IsVisible") : QStringLiteral("1");
        const QString sql = QStringLiteral("SELECT %1 AS name, %2 AS visible FROM %3 WHERE %4 = ?")
                                .arg(QLatin1String(kind.nameColumn), visible, Table(kind), QLatin1String(kind.key));
        EXPECT_EQ(Db().OpenRecordset(sql, {id}), kNoError) << sql.toStdString();
        std::pair<QString, int> stored{QString(), -1};
        // With no row the result stays {"", -1}, which tells a gone record apart from a hidden
        // one, which reads 0.
        if (!Db().IsEof()) {
            double number = 0;
            QString text;
            Db().GetFieldValue(QStringLiteral("name"), stored.first, number);
            // The visible column is read through the numeric output; the text output is ignored.
            Db().GetFieldValue(QStringLiteral("visible"), text, number);
            stored.second = static_cast<int>(number);
        }
        Db().CloseRecordset();
        return stored;
    }

    int m_hotel = 0;
    std::unique_ptr<CHotelDatabase> m_deskB;
};

TEST_P(HotelOtherDeskTest, AWriteOfARecordChangedOrRemovedAtAnotherDeskChangesNothingAndSaysSo)
{
    const struct {
        DeskB deskB;
        const char* what;
        int expected;
    } steps[] = {
        {DeskB::kNothing, "does nothing", kNoError},
        {DeskB::kRenames, "renames it", CHotelDatabase::kRecordChanged},
        {DeskB::kChangesCase, "changes only the case of its name", CHotelDatabase::kRecordChanged},
        {DeskB::kDeletes, "deletes it", CHotelDatabase::kRecordRemoved},
    };
    // Each kind runs every step on a fresh record: desk A reads it, desk B acts through its own
    // connection, and then desk A's write must return the step's code.
    for (const RecordKind& kind : RecordKinds()) {
        for (const auto& step : steps) {
            SCOPED_TRACE(std::string(kind.kind) + ", desk B " + step.what);
            const int id = kind.create(Db(), m_hotel);
            ASSERT_GT(id, 0);
            const auto write = kind.read(Db(), m_hotel, id);
            switch (step.deskB) {
            case DeskB::kNothing: break;
            case DeskB::kRenames:
            case DeskB::kChangesCase:
                // kChangesCase stores "ROSSI" over "Rossi". Since that must count as a change, the
                // comparison with the copy as read is case-sensitive.
                OnRecord(*m_deskB, "UPDATE {t} SET {n} = ? WHERE {k} = ?", kind,
                         {step.deskB == DeskB::kRenames ? QStringLiteral("Bianchi") : QString::fromLatin1(kReadName).toUpper()}, id);
                break;
            case DeskB::kDeletes:
                // Hiding and deleting both count as removal and give kRecordRemoved.
                OnRecord(*m_deskB, Hides(kind) ? "UPDATE {t} SET IsVisible = 0 WHERE {k} = ?" : "DELETE FROM {t} WHERE {k} = ?",
                         kind, {}, id);
                break;
            }
            // Except when desk B did nothing, the expected state is read before desk A writes, so
            // the check after the write shows that the write left desk B's result untouched. With
            // nothing done, the record must hold desk A's name and read as visible.
            const std::pair<QString, int> expected =
                step.deskB == DeskB::kNothing ? std::pair<QString, int>{QLatin1String(kDeskAName), 1} : Stored(kind, id);
            EXPECT_EQ(write(), step.expected);
            EXPECT_EQ(Stored(kind, id), expected);
            // Renamed (and hidden): the record leaves the way for the next case's, whose name is the same.
            OnRecord(Db(), Hides(kind) ? "UPDATE {t} SET IsVisible = 0, {n} = ? WHERE {k} = ?" : "UPDATE {t} SET {n} = ? WHERE {k} = ?",
                     kind, {QStringLiteral("gone %1").arg(id)}, id);
        }
    }
}

TEST_P(HotelOtherDeskTest, PeriodsChangedOrRemovedAtAnotherDeskAreNotOverwritten)
{
    // Desk A and desk B each change a different period of the same defaults, so either write alone
    // differs from what was read.
    SeasonTable read = SeasonTable::Defaults();
    SeasonTable deskA = read;
    deskA.low[0] = {SeasonTable::Day(1, 7), SeasonTable::Day(1, 31)};
    SeasonTable deskB = read;
    deskB.high[4] = {SeasonTable::Day(12, 20), SeasonTable::Day(12, 31)};
    const struct {
        // False means no row existed when desk A read, so desk A passes an empty optional as its
        // copy as read.
        bool storedWhenRead;
        const char* deskBDoes;  // a statement on the hotel's row (its id bound), or nullptr to store deskB
        bool deskBWrites;
        int expected;
    } steps[] = {
        {true, nullptr, false, kNoError},
        {true, nullptr, true, CHotelDatabase::kRecordChanged},
        {true, "UPDATE HotelPeriod SET BassaStagione1Fine = 1566 WHERE IDHotel = ?", false, CHotelDatabase::kRecordChanged},
        {true, "DELETE FROM HotelPeriod WHERE IDHotel = ?", false, CHotelDatabase::kRecordRemoved},
        {false, nullptr, false, kNoError},
        {false, nullptr, true, CHotelDatabase::kRecordChanged},
    };
    // LoadHotelPeriods answers kDbRecordSelection when the hotel has no periods row, and that is
    // mapped to an empty optional.
    const auto stored = [this](std::optional<SeasonTable>& periods) {
        SeasonTable loaded;
        const int result = Db().LoadHotelPeriods(m_hotel, loaded);
        EXPECT_TRUE(result == kNoError || result == kDbRecordSelection) << result;
        periods = result == kNoError ? std::optional<SeasonTable>(loaded) : std::nullopt;
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.storedWhenRead ? "stored" : "none stored") + ", desk B " +
                     (step.deskBDoes ? step.deskBDoes : step.deskBWrites ? "stores its periods" : "does nothing"));
        // Each step starts with no periods row, so no step carries state into the next.
        ASSERT_EQ(Db().OpenRecordset(QStringLiteral("DELETE FROM HotelPeriod WHERE IDHotel = ?"), {m_hotel}), kNoError);
        Db().CloseRecordset();
        if (step.storedWhenRead) {
            ASSERT_EQ(Db().SaveHotelPeriods(m_hotel, read), kNoError);
        }
        // Mirrors what desk A saw: the read periods if a row was stored, otherwise none.
        const std::optional<SeasonTable> asRead = step.storedWhenRead ? std::optional<SeasonTable>(read) : std::nullopt;
        if (step.deskBWrites) {
            ASSERT_EQ(m_deskB->SaveHotelPeriods(m_hotel, deskB), kNoError);
        }
        if (step.deskBDoes) {
            ASSERT_EQ(m_deskB->OpenRecordset(QString::fromLatin1(step.deskBDoes), {m_hotel}), kNoError);
            m_deskB->CloseRecordset();
        }
        std::optional<SeasonTable> before;
        stored(before);
        // With no row at read time, desk A's write succeeds only if no row appeared meanwhile;
        // desk B storing one gives kRecordChanged.
        EXPECT_EQ(Db().SaveHotelPeriodsIfUnchanged(m_hotel, asRead, deskA), step.expected);
        std::optional<SeasonTable> after;
        stored(after);
        // A refused write must leave the stored periods exactly as they were just before it.
        EXPECT_EQ(after, step.expected == kNoError ? std::optional<SeasonTable>(deskA) : before);
    }

    // Desk A takes its write back (its settings could not be stored): only while the stored periods are
    // still the ones it wrote.
    ASSERT_EQ(m_deskB->SaveHotelPeriods(m_hotel, read), kNoError);
    // Desk B has just restored the read periods, so desk A's write of its own periods over them
    // matches.
    ASSERT_EQ(Db().SaveHotelPeriodsIfUnchanged(m_hotel, read, deskA), kNoError);
    // The take-back passes desk A's own periods as the expected copy, and it succeeds while those
    // are still stored.
    EXPECT_EQ(Db().SaveHotelPeriodsIfUnchanged(m_hotel, deskA, read), kNoError);
    std::optional<SeasonTable> periods;
    stored(periods);
    EXPECT_EQ(periods, std::optional<SeasonTable>(read));
    ASSERT_EQ(Db().SaveHotelPeriodsIfUnchanged(m_hotel, read, deskA), kNoError);
    ASSERT_EQ(m_deskB->SaveHotelPeriods(m_hotel, deskB), kNoError);
    // Desk B stored its periods after desk A's write, so the take-back no longer matches and is
    // refused.
    EXPECT_EQ(Db().SaveHotelPeriodsIfUnchanged(m_hotel, deskA, read), CHotelDatabase::kRecordChanged);
    stored(periods);
    EXPECT_EQ(periods, std::optional<SeasonTable>(deskB)) << "desk B's periods stay";
}

// Desk A deletes a booking or period it read earlier: only while desk B left it as read.
TEST_P(HotelOtherDeskTest, ADeletionOfABookingOrPeriodChangedAtAnotherDeskChangesNothing)
{
    const std::vector<RecordKind> kinds = RecordKinds();
    // Builds desk A's delete from the record as read now, through the conditional delete of its
    // type. A period that is not found yields a default record, so end() is never dereferenced.
    const auto deletion = [this](const RecordKind& kind, int id) -> std::function<int()> {
        if (kind.table == HotelTable::kRoomBooking) {
            BookingRecord asRead;
            EXPECT_EQ(Db().LoadBooking(m_hotel, id, asRead), kNoError);
            return [this, asRead] { return Db().DeleteBookingIfUnchanged(m_hotel, asRead); };
        }
        std::vector<AvailabilityRecord> periods;
        EXPECT_EQ(Db().LoadUnavailability(m_hotel, kNight, kNight, CHotelDatabase::kAllRooms, periods), kNoError);
        const auto found = std::find_if(periods.begin(), periods.end(),
                                        [id](const AvailabilityRecord& period) { return period.availabilityId == id; });
        EXPECT_NE(found, periods.end());
        const AvailabilityRecord asRead = found == periods.end() ? AvailabilityRecord() : *found;
        return [this, asRead] { return Db().DeleteUnavailabilityIfUnchanged(m_hotel, asRead); };
    };
    const struct {
        DeskB deskB;
        const char* what;
        int expected;
    } steps[] = {
        {DeskB::kNothing, "does nothing", kNoError},
        {DeskB::kRenames, "renames it", CHotelDatabase::kRecordChanged},
        {DeskB::kDeletes, "deletes it", CHotelDatabase::kRecordRemoved},
    };
    for (const RecordKind& kind : kinds) {
        // Only bookings and periods have conditional deletes here, so the other kinds are skipped.
        if (kind.table != HotelTable::kRoomBooking && kind.table != HotelTable::kRoomAvailability)
            continue;
        for (const auto& step : steps) {
            SCOPED_TRACE(std::string(kind.kind) + ", desk B " + step.what);
            const int id = kind.create(Db(), m_hotel);
            const auto remove = deletion(kind, id);
            if (step.deskB == DeskB::kRenames)
                OnRecord(*m_deskB, "UPDATE {t} SET {n} = ? WHERE {k} = ?", kind, {QStringLiteral("Bianchi")}, id);
            // Desk B removes the record by hiding it, since both tables here carry IsVisible.
            if (step.deskB == DeskB::kDeletes)
                OnRecord(*m_deskB, "UPDATE {t} SET IsVisible = 0 WHERE {k} = ?", kind, {}, id);
            // When desk B did nothing, desk A's delete hides the record, so the row stays with its
            // read name and visible 0.
            const std::pair<QString, int> expected =
                step.deskB == DeskB::kNothing ? std::pair<QString, int>{QLatin1String(kReadName), 0} : Stored(kind, id);
            EXPECT_EQ(remove(), step.expected);
            EXPECT_EQ(Stored(kind, id), expected);
            OnRecord(Db(), "UPDATE {t} SET IsVisible = 0 WHERE {k} = ?", kind, {}, id);
        }
    }
}

// Columns the comparison once left out: the hotel's room count, and a guest's date of birth read empty
// (older versions stored guests without one). Desk B stores one of them after desk A read the record;
// desk A's write of its copy is refused and B's value stays.
TEST_P(HotelOtherDeskTest, ARoomCountOrADateOfBirthStoredAtAnotherDeskIsNotOverwritten)
{
    struct Case {
        const char* what;
        // Desk A reads the record now; the write returned stores its copy later.
        std::function<std::function<int()>()> read;
        std::function<void()> deskB;
        std::function<QString()> stored;  // the column desk B wrote, as stored
    };
    // hotel is shared by reference: the read fills it, desk B stores it with 12 rooms, and desk
    // A's closure copies it.
    HotelRecord hotel;
    int guestId = 0;
    const Case cases[] = {
        {"hotel room count",
         [&]() -> std::function<int()> {
             int rooms = 0;
             EXPECT_EQ(Db().LoadHotel(hotel, rooms, m_hotel), kNoError);
             return [&, rooms] {
                 HotelRecord edited = hotel;
                 edited.city = QStringLiteral("Siena");
                 // The room count read goes in as both the expected and the new count, so desk A
                 // would keep its count. Desk B's 12 no longer matches, and the write is refused.
                 return Db().UpdateHotelIfUnchanged(m_hotel, hotel, rooms, edited, rooms);
             };
         },
         [&] { ASSERT_EQ(m_deskB->UpdateHotel(m_hotel, hotel, 12), kNoError); },
         [&] {
             HotelRecord stored;
             int rooms = 0;
             EXPECT_EQ(Db().LoadHotel(stored, rooms, m_hotel), kNoError);
             // Reading the count and the city together shows both desk B's count and whether desk
             // A's city was written.
             return QString::number(rooms) + u' ' + stored.city;
         }},
        {"guest's date of birth",
         [&]() -> std::function<int()> {
             GuestRecord guest;
             guest.name = QStringLiteral("Rossi");
             guest.dateOfBirth = QDate(1980, 4, 2);
             EXPECT_EQ(Db().InsertGuest(guest, guestId), kNoError);
             // Clearing the column directly gives a guest with no date of birth, which loads as an
             // invalid date.
             EXPECT_EQ(Db().OpenRecordset(QStringLiteral("UPDATE GuestConfiguration SET DataDiNascita = NULL WHERE IDGuest = ?"),
                                          {guestId}),
                       kNoError);
             Db().CloseRecordset();
             GuestRecord asRead;
             EXPECT_TRUE(Db().LoadGuest(guestId, asRead));
             EXPECT_FALSE(asRead.dateOfBirth.isValid());
             return [&, asRead] {
                 GuestRecord edited = asRead;
                 edited.birthPlace = QStringLiteral("Siena");
                 // Desk A's copy also sets a date of birth, while the stored date no longer
                 // matches the empty one read.
                 edited.dateOfBirth = QDate(1980, 1, 1);
                 return Db().UpdateGuestIfUnchanged(guestId, asRead, edited);
             };
         },
         [&] {
             GuestRecord guest;
             ASSERT_TRUE(m_deskB->LoadGuest(guestId, guest));
             // Desk B stores a date where desk A read none.
             guest.dateOfBirth = QDate(1980, 4, 2);
             ASSERT_EQ(m_deskB->UpdateGuest(guestId, guest), kNoError);
         },
         [&] {
             GuestRecord stored;
             EXPECT_TRUE(Db().LoadGuest(guestId, stored));
             return stored.dateOfBirth.toString(Qt::ISODate) + u' ' + stored.birthPlace;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stored value is taken after desk B acts and before desk A writes, so the second read
        // shows whether the write changed anything.
        const std::function<int()> write = c.read();
        c.deskB();
        const QString storedByB = c.stored();
        EXPECT_EQ(write(), CHotelDatabase::kRecordChanged);
        EXPECT_EQ(c.stored(), storedByB) << "desk B's value stays, nothing of desk A's written";
    }
}

INSTANTIATE_DB_TEST(HotelOtherDeskTest);

}  // namespace
}  // namespace lodgix
