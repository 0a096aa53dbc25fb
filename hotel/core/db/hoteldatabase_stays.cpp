// CHotelDatabase: the stays of a hotel, their services and their documents.
#include "hoteldatabase.h"

#include "engineerrorcode.h"
#include "fieldreader.h"
#include "localmoments.h"
#include "sqldate.h"
#include "statementtext.h"
#include "timelinerecords.h"

#include <algorithm>

#include <set>

namespace lodgix {

namespace {

// The columns of a stay's numbered things: guests, documents (the first has no digit), slots, cards.
QString Numbered(const char* base, int number) { return QLatin1String(base) + QString::number(number); }

// Index 0 gives the bare base and index n gives the base with n + 1, so no column ends in 1:
// DocumentColumn("BillID", 0) is "BillID", index 1 is "BillID2" and index 3 is "BillID4".
QString DocumentColumn(const char* base, int document)
{
    return document == 0 ? QString::fromLatin1(base) : Numbered(base, document + 1);
}

// The five column names of one service slot of the check-in row.
struct SlotColumns {
    QString name, price, vat, user, date;
};

// Builds the names of every slot once, on first use, for slots 1 to kMaxServices; the index taken
// is zero-based, so index 0 gives the Service1 columns and index 2 the Service3 columns.
const SlotColumns& ServiceSlot(int index)
{
    static const std::vector<SlotColumns> columns = [] {
        std::vector<SlotColumns> all;
        for (int n = 1; n <= CheckInRecord::kMaxServices; ++n) {
            const QString base = QStringLiteral("Service%1").arg(n);
            all.push_back({base + QStringLiteral("Name"), base + QStringLiteral("Price"), base + QStringLiteral("IVA"),
                           base + QStringLiteral("UserID"), base + QStringLiteral("Date")});
        }
        return all;
    }();
    // The index is not checked here: callers keep it in 0 to kMaxServices - 1, through
    // ServiceCountFits or their own range checks.
    return columns[static_cast<std::size_t>(index)];
}

// Both ends are allowed: 0 is a stay without services and kMaxServices is a stay with every slot
// used.
bool ServiceCountFits(int count) { return count >= 0 && count <= CheckInRecord::kMaxServices; }

// Fills a record from the current row and returns the reader's result, which reports any field
// that failed to read. A stored NumServices outside 0 to kMaxServices gives kDbRecordSelection
// instead, before any slot is read.
int ReadStay(FieldReader& row, CheckInRecord& stay)
{
    stay.checkInId = row.Int(QStringLiteral("CheckInID"));
    stay.roomId = row.Int(QStringLiteral("RoomID"));
    stay.userId = row.Int(QStringLiteral("UserID"));
    stay.checkOutUserId = row.Int(QStringLiteral("CheckOutUserID"));
    stay.bookingId = row.Int(QStringLiteral("BookingID"));
    for (int n = 0; n < CheckInRecord::kGuests; ++n)
        stay.guestIds[static_cast<std::size_t>(n)] = row.Int(Numbered("GuestID", n + 1));
    stay.companyId = row.Int(QStringLiteral("CompanyID"));
    stay.checkInDate = row.Date(QStringLiteral("CheckInDate"));
    // Kept only where it is not the first moment that showed the reading (the second pass of the repeated
    // hour), which is what a stay without one means: a stay reads back as it was written.
    stay.checkInMoment = {};
    // CheckInUtcValue writes EarliestMomentOf(checkInDate) when the record has no moment, so a
    // stored UTC equal to it is read back as no moment.
    if (const OleDate utc = row.Date(QStringLiteral("CheckInUtc")); utc.IsValid()) {
        const QDateTime moment(utc.Date(), utc.Time(), Qt::UTC);
        if (moment != EarliestMomentOf(stay.checkInDate))
            stay.checkInMoment = moment;
    }
    stay.startDate = row.Date(QStringLiteral("StartCheckInDate"));
    stay.endDate = row.Date(QStringLiteral("EndCheckInDate"));
    stay.checkOutDate = row.Date(QStringLiteral("CheckOutDate"));
    // Kept as the check-in's is: only where it is not the first moment that showed the reading.
    stay.checkOutMoment = {};
    // Read only for a stay with a valid check-out date: an open stay always comes back without a
    // check-out moment.
    if (const OleDate utc = row.Date(QStringLiteral("CheckOutUtc")); utc.IsValid() && stay.checkOutDate.IsValid()) {
        const QDateTime moment(utc.Date(), utc.Time(), Qt::UTC);
        if (moment != EarliestMomentOf(stay.checkOutDate))
            stay.checkOutMoment = moment;
    }
    stay.treatment = row.Text(QStringLiteral("TipoPernottamento"));
    stay.dailyPrice = row.Amount(QStringLiteral("PrezzoGiornalero"));
    stay.vat = row.Rate(QStringLiteral("IVA"));
    stay.notes = row.Text(QStringLiteral("Notes"));
    stay.serviceCount = row.Int(QStringLiteral("NumServices"));
    // Without this check an out-of-range count would index past the record's services and past the
    // slot names; it is checked only while the earlier fields read correctly.
    if (row.Ok() && !ServiceCountFits(stay.serviceCount))
        return kDbRecordSelection;
    // Only the used slots mean anything: the others are never read.
    for (int n = 0; n < stay.serviceCount && row.Ok(); ++n) {
        const SlotColumns& columns = ServiceSlot(n);
        StayService& service = stay.services[static_cast<std::size_t>(n)];
        service.name = row.Text(columns.name);
        service.price = row.Amount(columns.price);
        service.vat = row.Rate(columns.vat);
        service.userId = row.Int(columns.user);
        service.date = row.Date(columns.date);
    }
    stay.groupId = row.Int(QStringLiteral("GroupID"));
    // The first document's columns have no digit and the next ones carry 2, 3 and so on, as
    // DocumentColumn builds them.
    for (int n = 0; n < CheckInRecord::kDocuments; ++n) {
        StayDocument& document = stay.documents[static_cast<std::size_t>(n)];
        document.billId = row.Int(DocumentColumn("BillID", n));
        document.file = row.Text(DocumentColumn("FileDocumento", n));
        document.paymentType = row.Text(DocumentColumn("TipoPagamento", n));
        document.total = row.Amount(DocumentColumn("ImportoTotale", n));
    }
    for (int n = 0; n < CheckInRecord::kCards; ++n)
        stay.cards[static_cast<std::size_t>(n)] = row.Text(Numbered("CardID", n + 1));
    return row.Result();
}

// Turns a text into the value bound for that column of the check-in table, by handing
// HotelTextValue the table and the column's Latin-1 name.
QVariant StayText(const QString& column, const QString& text)
{
    return HotelTextValue(HotelTable::kRoomCheckIn, column.toLatin1().constData(), text);
}

// What the check-in writes, in its column order (services aside): the ids, the dates with the check-out
// as given, the stay's texts and amounts, the documents and the cards. 57 for a date that is no date.
int StayValues(const CheckInRecord& stay, const QVariant& checkOut, bool withServiceCount, RowValues& row)
{
    // Both stay dates pass through NightOf first; an invalid start, end or check-in date returns
    // before any column is added, so callers never bind a partial row. The order of the Add calls
    // is the order of the bound values, and callers append the CheckInID for their WHERE after
    // them.
    const OleDate start = NightOf(stay.startDate);
    const OleDate end = NightOf(stay.endDate);
    if (!start.IsValid() || !end.IsValid() || !stay.checkInDate.IsValid())
        return kDbRowInsertFailed;
    row.Add(QStringLiteral("RoomID"), stay.roomId);
    row.Add(QStringLiteral("UserID"), stay.userId);
    row.Add(QStringLiteral("CheckOutUserID"), stay.checkOutUserId);
    row.Add(QStringLiteral("BookingID"), stay.bookingId);
    for (int n = 0; n < CheckInRecord::kGuests; ++n)
        row.Add(Numbered("GuestID", n + 1), stay.guestIds[static_cast<std::size_t>(n)]);
    row.Add(QStringLiteral("CompanyID"), stay.companyId);
    row.Add(QStringLiteral("CheckInDate"), SqlDateText(stay.checkInDate));
    row.Add(QStringLiteral("StartCheckInDate"), SqlDateText(start));
    row.Add(QStringLiteral("EndCheckInDate"), SqlDateText(end));
    // The caller gives the check-out already as a value: a null for inserts and rewrites of open
    // stays, the SQL date text when closing.
    row.Add(QStringLiteral("CheckOutDate"), checkOut);
    row.Add(QStringLiteral("TipoPernottamento"), StayText(QStringLiteral("TipoPernottamento"), stay.treatment));
    row.Add(QStringLiteral("PrezzoGiornalero"), stay.dailyPrice.Text());
    row.Add(QStringLiteral("IVA"), stay.vat.Text());
    row.Add(QStringLiteral("Notes"), StayText(QStringLiteral("Notes"), stay.notes));
    const StayDocument& first = stay.documents[0];
    row.Add(QStringLiteral("FileDocumento"), StayText(QStringLiteral("FileDocumento"), first.file));
    row.Add(QStringLiteral("TipoPagamento"), StayText(QStringLiteral("TipoPagamento"), first.paymentType));
    row.Add(QStringLiteral("ImportoTotale"), first.total.Text());
    row.Add(QStringLiteral("IsVisible"), 1);
    // Only an insert writes NumServices, as 0; updates leave it out, so the count AddStayService
    // keeps is not overwritten, and no service slot column is ever in this row.
    if (withServiceCount)
        row.Add(QStringLiteral("NumServices"), 0);
    row.Add(QStringLiteral("GroupID"), stay.groupId);
    // Every document's BillID is written here, while the first document's file, payment type and
    // total were added above, so the loop below starts at index 1.
    for (int n = 0; n < CheckInRecord::kDocuments; ++n)
        row.Add(DocumentColumn("BillID", n), stay.documents[static_cast<std::size_t>(n)].billId);
    for (int n = 1; n < CheckInRecord::kDocuments; ++n) {
        const StayDocument& document = stay.documents[static_cast<std::size_t>(n)];
        const QString file = DocumentColumn("FileDocumento", n);
        const QString payment = DocumentColumn("TipoPagamento", n);
        row.Add(file, StayText(file, document.file));
        row.Add(payment, StayText(payment, document.paymentType));
        row.Add(DocumentColumn("ImportoTotale", n), document.total.Text());
    }
    for (int n = 0; n < CheckInRecord::kCards; ++n) {
        const QString column = Numbered("CardID", n + 1);
        row.Add(column, StayText(column, stay.cards[static_cast<std::size_t>(n)]));
    }
    return kNoError;
}

// The name of this hotel's check-in table, as HotelTableName gives it for kRoomCheckIn.
QString StayTable(int hotelId) { return HotelTableName(HotelTable::kRoomCheckIn, hotelId); }

// The services a bill was built from against those stored: a slot added, changed or removed since.
bool SameServices(const CheckInRecord& billed, const CheckInRecord& stored)
{
    // Differing counts mean a slot was added or removed; an out-of-range count is refused before
    // std::equal walks the slots. Only name, price and VAT are compared, so a change of user or
    // date alone still counts as the same: two slots billed against three stored gives false.
    if (billed.serviceCount != stored.serviceCount || !ServiceCountFits(billed.serviceCount))
        return false;
    return std::equal(billed.services.begin(), billed.services.begin() + billed.serviceCount, stored.services.begin(),
                      [](const StayService& a, const StayService& b) {
                          return a.name == b.name && a.price == b.price && a.vat == b.vat;
                      });
}

}  // namespace

// Reads only visible rows. The caller's record is replaced only when a row was found and read
// without error; no matching row gives kDbRecordSelection.
int CHotelDatabase::LoadStay(int hotelId, int checkInId, CheckInRecord& stay)
{
    CheckInRecord loaded;
    bool found = false;
    const int result = ReadRows(QStringLiteral("SELECT * FROM %1 WHERE CheckInID = ? AND IsVisible = 1").arg(StayTable(hotelId)),
                                {checkInId}, [&](FieldReader& row) {
                                    found = true;
                                    return ReadStay(row, loaded);
                                });
    if (result != kNoError)
        return result;
    if (!found)
        return kDbRecordSelection;
    stay = loaded;
    return kNoError;
}

int CHotelDatabase::LoadCheckIns(int hotelId, const OleDate& from, const OleDate& to, int roomId,
                                 std::vector<CheckInRecord>& stays)
{
    // The query covers the stays whose start and end columns meet the range from and to; an
    // invalid query returns kDbRowInsertFailed without reading anything.
    TimelineQuery query(StayTable(hotelId), "StartCheckInDate", "EndCheckInDate", from, to);
    if (!query.IsValid())
        return kDbRowInsertFailed;
    query.AndRoom(roomId);
    return ReadTimeline(query, "CheckInID", ReadStay, stays);
}

int CHotelDatabase::LoadCheckIns(int hotelId, int roomId, std::vector<CheckInRecord>& stays)
{
    // The open stays, those without a check-out date, with no date range, narrowed by room through
    // AndRoom.
    TimelineQuery query(StayTable(hotelId));
    query.And(QStringLiteral("CheckOutDate IS NULL"));
    query.AndRoom(roomId);
    return ReadTimeline(query, "CheckInID", ReadStay, stays);
}

int CHotelDatabase::LoadClosedStays(int hotelId, const OleDate& from, const OleDate& to, int roomId, int guestId,
                                    std::vector<CheckInRecord>& stays)
{
    TimelineQuery query(StayTable(hotelId), "StartCheckInDate", "EndCheckInDate", from, to);
    if (!query.IsValid())
        return kDbRowInsertFailed;
    query.And(QStringLiteral("CheckOutDate IS NOT NULL"));
    // The guest may be in any of the four guest columns, so its id is bound once for each
    // placeholder; kAnyGuest adds no guest condition at all.
    if (guestId != kAnyGuest)
        query.And(QStringLiteral("(GuestID1 = ? OR GuestID2 = ? OR GuestID3 = ? OR GuestID4 = ?)"),
                  {guestId, guestId, guestId, guestId});
    query.AndRoom(roomId);
    return ReadTimeline(query, "CheckInID", ReadStay, stays);
}

namespace {

// The check-in's true moment as stored with it: written once, it tells this check-in from any other.
QString CheckInUtcValue(const CheckInRecord& stay)
{
    // The stay's own moment when it has one, otherwise the earliest moment of its check-in
    // reading; ReadStay turns the latter back into no moment.
    return SqlUtcText(stay.checkInMoment.isValid() ? stay.checkInMoment : EarliestMomentOf(stay.checkInDate));
}

}  // namespace

// Looks for an open, visible stay of the same room and user whose stored check-in UTC equals the
// one this record would write. checkInId is 0 when no row matches, which is still kNoError; a
// failed query or unreadable id gives kDbStatementFailed.
int CHotelDatabase::FindStampedCheckIn(int hotelId, const CheckInRecord& stay, int& checkInId)
{
    checkInId = 0;
    if (OpenRecordset(QStringLiteral("SELECT CheckInID FROM %1 WHERE RoomID = ? AND UserID = ? AND CheckInUtc = ? "
                                     "AND CheckOutDate IS NULL AND IsVisible = 1")
                          .arg(StayTable(hotelId)),
                      {stay.roomId, stay.userId, CheckInUtcValue(stay)}) != kNoError)
        return kDbStatementFailed;
    double id = 0;
    // An empty result counts as success, with id left at 0; the recordset is closed on both paths
    // before the id is returned.
    const int result = IsEof() || GetFieldNumber(QStringLiteral("CheckInID"), id) == kNoError ? kNoError
                                                                                               : kDbStatementFailed;
    CloseRecordset();
    checkInId = static_cast<int>(id);
    return result;
}

// Writes the stay with no check-out date and NumServices 0, adds its check-in UTC, and stores the
// id the database returns into stay.checkInId.
int CHotelDatabase::InsertCheckIn(int hotelId, CheckInRecord& stay)
{
    RowValues row;
    const int result = StayValues(stay, DateValueOrNull(OleDate::Invalid()), true, row);
    if (result != kNoError)
        return result;
    // The true time is written once, with the stay: later writes keep the check-in's moment as stored.
    row.Add(QStringLiteral("CheckInUtc"), CheckInUtcValue(stay));
    return InsertReturning(row.InsertText(StayTable(hotelId)), row.values, "CheckInID", stay.checkInId);
}

int CHotelDatabase::UpdateCheckIn(int hotelId, const CheckInRecord& stay)
{
    RowValues row;
    // The rewrite leaves out NumServices and CheckInUtc, so the stored services count and the
    // check-in moment are kept as they are, and sets the check-out date to null.
    int result = StayValues(stay, DateValueOrNull(OleDate::Invalid()), false, row);
    if (result != kNoError)
        return result;
    // Binds the WHERE's CheckInID after the column values.
    row.values << stay.checkInId;
    // A stay checked out meanwhile (elsewhere) is not reopened.
    int changed = 0;
    result = ExecuteCounting(row.UpdateText(StayTable(hotelId)) +
                                 QStringLiteral(" WHERE CheckInID=? AND CheckOutDate IS NULL"),
                             row.values, changed);
    if (result != kNoError)
        return result;
    // No row changed means the stay is closed or the id matches no row; both give
    // kDbRecordSelection.
    return changed > 0 ? kNoError : kDbRecordSelection;
}

// Compares the stored row with the values StayValues would bind from the copy as read. A match
// gives kNoError and any result other than kRecordChanged is passed on. On a change,
// StoredServiceCount tells whether the stay is still open and visible: kDbRecordSelection if not,
// kRecordChanged for every other result, a failed statement included.
int CHotelDatabase::StayStillAsRead(int hotelId, const CheckInRecord& read)
{
    // The stay as the rewrite binds it, its services aside: the rewrite keeps them as stored.
    RowValues asRead;
    int result = StayValues(read, DateValueOrNull(OleDate::Invalid()), false, asRead);
    if (result != kNoError)
        return result;
    result = StoredRowMatches(HotelTable::kRoomCheckIn, hotelId, "CheckInID", read.checkInId, asRead);
    if (result != kRecordChanged)
        return result;
    // A stay checked out meanwhile is told as no longer open, apart from a change.
    int count = 0;
    return StoredServiceCount(StayTable(hotelId), read.checkInId, count) == kDbRecordSelection
               ? static_cast<int>(kDbRecordSelection)
               : static_cast<int>(kRecordChanged);
}

// Refuses a new copy whose id differs from the one read. Under both locks, the stay is rewritten
// only if the stored row still equals the copy read, and UpdateCheckInWithGroup is given the group
// id as read.
int CHotelDatabase::UpdateReadCheckIn(int hotelId, const CheckInRecord& read, const CheckInRecord& stay)
{
    if (stay.checkInId != read.checkInId)
        return kDbRecordSelection;
    // The groups' lock first, as every writer that takes both does.
    return WithTableLock(HotelTable::kHotelGroups, [&] {
        return WithTableLock(HotelTable::kRoomCheckIn, hotelId, [&] {
            const int result = StayStillAsRead(hotelId, read);
            return result == kNoError ? UpdateCheckInWithGroup(hotelId, read.groupId, stay) : result;
        });
    });
}

// The same id check as UpdateReadCheckIn; CheckedWrite is given the room, the days from from to
// the new end date, the free-day check and the removed bookings, with the write and the
// still-as-read check as callbacks.
int CHotelDatabase::UpdateReadCheckInChecked(int hotelId, const CheckInRecord& read, const CheckInRecord& stay,
                                             const OleDate& from, const DayCheck& isFree,
                                             const std::vector<BookingRecord>& removed)
{
    if (stay.checkInId != read.checkInId)
        return kDbRecordSelection;
    return CheckedWrite(
        hotelId, stay.roomId, from, stay.endDate, isFree,
        [&] { return UpdateCheckInWithGroup(hotelId, read.groupId, stay); },
        [&] { return StayStillAsRead(hotelId, read); }, removed);
}

// Needs a valid check-out date, else kDbRowInsertFailed. Every stay column is rewritten from the
// given record together with the check-out date and UTC; the existence check, the update and the
// deletion of the stay's messages run in one transaction.
int CHotelDatabase::CloseCheckIn(int hotelId, const CheckInRecord& stay)
{
    if (!stay.checkOutDate.IsValid())
        return kDbRowInsertFailed;
    RowValues row;
    const int result = StayValues(stay, SqlDateText(stay.checkOutDate), false, row);
    if (result != kNoError)
        return result;
    // Its true time beside the reading: a check-out in the repeated hour may show a reading earlier than
    // its check-in's. The reading's pass nearest to now, as the bill dated it.
    row.Add(QStringLiteral("CheckOutUtc"),
            SqlUtcText(stay.checkOutMoment.isValid() ? stay.checkOutMoment
                                                     : MomentNearest(stay.checkOutDate, CurrentMoment())));
    row.values << stay.checkInId;
    return InTransaction([&] {
        bool found = false;
        // Checks the row by id alone, whatever its IsVisible or check-out; a missing id gives
        // kDbRecordSelection instead of an update that matches nothing.
        if (Exists(QStringLiteral("SELECT CheckInID FROM %1 WHERE CheckInID = ?").arg(StayTable(hotelId)),
                   {stay.checkInId}, found) != kNoError)
            return static_cast<int>(kDbStatementFailed);
        if (!found)
            return static_cast<int>(kDbRecordSelection);
        const int written = Execute(row.UpdateText(StayTable(hotelId)) + QStringLiteral(" WHERE CheckInID = ?"),
                                    row.values);
        // The stay's messages are deleted only after the update succeeded.
        return written == kNoError ? DeleteStayMessages(hotelId, stay.checkInId) : written;
    });
}

// Checks each copy in turn and stops at the first failure. The row comparison covers everything
// but the services; a change from another workstation is reported as kDbRecordSelection, and other
// errors as they are.
int CHotelDatabase::StaysStillOpenAsRead(int hotelId, const std::vector<CheckInRecord>& asRead)
{
    for (const CheckInRecord& read : asRead) {
        // The bill was built from the stay as read: its price, nights, treatment, guests, notes and
        // services. The close rewrites the row from that copy, so a stay changed since is refused whole, as
        // one checked out or deleted meanwhile.
        const int unchanged = StayStillAsRead(hotelId, read);
        if (unchanged != kNoError)
            return IsOtherWorkstationChange(unchanged) ? static_cast<int>(kDbRecordSelection) : unchanged;
        CheckInRecord stored;
        const int loaded = LoadStay(hotelId, read.checkInId, stored);
        if (loaded != kNoError)
            return loaded;
        // The services are left out of StayStillAsRead's row, so they are compared here against
        // the stored stay.
        if (stored.checkOutDate.IsValid() || !SameServices(read, stored))
            return static_cast<int>(kDbRecordSelection);
    }
    return kNoError;
}

// The two vectors are paired by position, the copy as read beside the one to write, and must be
// the same size. Every pair is checked before issue runs, and issue runs before any stay is
// closed; the first failure ends the work. Two empty vectors check nothing, run issue and return
// kNoError.
int CHotelDatabase::CheckOutStays(int hotelId, const std::vector<CheckInRecord>& asRead,
                                  const std::vector<CheckInRecord>& stays, const std::function<int()>& issue)
{
    if (asRead.size() != stays.size())
        return kDbRecordSelection;
    const auto closeAll = [&] {
        // Every stay is checked before anything is claimed or written; a stay given twice would be closed
        // over its own close.
        std::set<int> seen;
        for (std::size_t n = 0; n < stays.size(); ++n) {
            // Example: ids {5, 5} pass the pairing, but the second insert into seen fails, so the
            // whole call returns kDbRecordSelection.
            if (stays[n].checkInId != asRead[n].checkInId || !seen.insert(asRead[n].checkInId).second)
                return static_cast<int>(kDbRecordSelection);
        }
        if (const int still = StaysStillOpenAsRead(hotelId, asRead); still != kNoError)
            return still;
        // An empty issue function is skipped and the stays are closed without it.
        if (issue) {
            if (const int issued = issue(); issued != kNoError)
                return issued;
        }
        for (const CheckInRecord& closing : stays) {
            const int closed = CheckOutWithGroup(hotelId, closing);
            if (closed != kNoError)
                return closed;
        }
        return static_cast<int>(kNoError);
    };
    // Under the stays' write lock, as services are added and stays rewritten: what the check found is
    // what is closed. The groups' lock first, as every writer that takes both does.
    return WithTableLock(HotelTable::kHotelGroups,
                         [&] { return WithTableLock(HotelTable::kRoomCheckIn, hotelId, closeAll); });
}

// Reconnects first when the connection was lost. Under the check-in table's lock, each id is
// loaded in order; an id with no visible row is left out rather than failing, any other error ends
// the call, and settle gets the stays that were found.
int CHotelDatabase::WithStoredStays(int hotelId, const std::vector<int>& ids,
                                    const std::function<int(const std::vector<CheckInRecord>&)>& settle)
{
    if (IsConnectionLost() && Reconnect() != kNoError)
        return kDbConnectionFailed;
    return WithTableLock(HotelTable::kRoomCheckIn, hotelId, [&] {
        std::vector<CheckInRecord> stored;
        for (const int id : ids) {
            CheckInRecord stay;
            const int loaded = LoadStay(hotelId, id, stay);
            if (loaded == kNoError)
                stored.push_back(stay);
            else if (loaded != kDbRecordSelection)
                return loaded;
        }
        return settle(stored);
    });
}

// Reports kDbRecordSelection both for a stay that is missing, invisible or checked out and for a
// stored count outside 0 to kMaxServices; a field that fails to read returns the reader's result.
// count may be set even when the call fails.
int CHotelDatabase::StoredServiceCount(const QString& table, int checkInId, int& count)
{
    // Only an open stay takes services: a closed one has been billed.
    if (OpenRecordset(QStringLiteral("SELECT NumServices FROM %1 WHERE CheckInID = ? AND CheckOutDate IS NULL "
                                     "AND IsVisible = 1")
                          .arg(table),
                      {checkInId}) != kNoError)
        return kDbStatementFailed;
    if (IsEof()) {
        CloseRecordset();
        return kDbRecordSelection;
    }
    FieldReader row(*this);
    count = row.Int(QStringLiteral("NumServices"));
    CloseRecordset();
    if (!row.Ok())
        return row.Result();
    return ServiceCountFits(count) ? kNoError : kDbRecordSelection;
}

// The slot is zero-based and unchecked here; callers keep it under the stored count or under
// kMaxServices. Name, price, VAT, user and the current date go in one update, and NumServices is
// not touched.
int CHotelDatabase::WriteStayService(int hotelId, int checkInId, int slot, const QString& name, Money price,
                                     VatRate vat, int userId)
{
    const SlotColumns& columns = ServiceSlot(slot);
    RowValues row;
    row.Add(columns.name, StayText(columns.name, name));
    row.Add(columns.price, price.Text());
    row.Add(columns.vat, vat.Text());
    row.Add(columns.user, userId);
    row.Add(columns.date, SqlDateText(Now()));
    return Execute(row.UpdateText(StayTable(hotelId)) + QStringLiteral(" WHERE CheckInID = ?"),
                   row.values << checkInId);
}

// The stored count is the next free slot: with a count of 2 the Service3 columns are written,
// NumServices becomes 3 and *slot is 2. A full stay gives kDbRecordSelection. When the slot write
// fails, NumServices is not raised and *slot is left as it was.
int CHotelDatabase::AddStayService(int hotelId, int checkInId, const QString& name, Money price, VatRate vat,
                                   int userId, int* slot)
{
    // Count and slot are read and written under the table's write lock: two workstations adding at once
    // take two slots.
    return WithTableLock(HotelTable::kRoomCheckIn, hotelId, [&] {
        int count = 0;
        int result = StoredServiceCount(StayTable(hotelId), checkInId, count);
        if (result != kNoError)
            return result;
        if (count >= CheckInRecord::kMaxServices)
            return static_cast<int>(kDbRecordSelection);
        result = WriteStayService(hotelId, checkInId, count, name, price, vat, userId);
        if (result == kNoError)
            result = Execute(QStringLiteral("UPDATE %1 SET NumServices = ? WHERE CheckInID = ?").arg(StayTable(hotelId)),
                             {count + 1, checkInId});
        // slot may be null, for callers that do not need the slot's index.
        if (result == kNoError && slot)
            *slot = count;
        return result;
    });
}

// Only a slot already in use on an open, visible stay can be rewritten: index must be below the
// stored count.
int CHotelDatabase::UpdateStayService(int hotelId, int checkInId, int index, const QString& name, Money price,
                                      VatRate vat, int userId)
{
    return WithTableLock(HotelTable::kRoomCheckIn, hotelId, [&] {
        int count = 0;
        const int result = StoredServiceCount(StayTable(hotelId), checkInId, count);
        if (result != kNoError)
            return result;
        if (index < 0 || index >= count)
            return static_cast<int>(kDbRecordSelection);
        return WriteStayService(hotelId, checkInId, index, name, price, vat, userId);
    });
}

// Checks only the upper bound kMaxServices here; the stored count is checked by the locked variant
// called inside the guarded write. The slot's name, price, VAT and user as the caller read them
// must still be stored, else WriteIfUnchanged refuses the write.
int CHotelDatabase::UpdateStayService(int hotelId, int checkInId, int index, const StayService& read,
                                      const QString& name, Money price, VatRate vat, int userId)
{
    if (index < 0 || index >= CheckInRecord::kMaxServices)
        return kDbRecordSelection;
    // The slot as the caller showed it; its date is not compared, the caller's copy may date it by its
    // own clock.
    const SlotColumns& columns = ServiceSlot(index);
    RowValues asRead;
    asRead.Add(columns.name, StayText(columns.name, read.name));
    asRead.Add(columns.price, read.price.Text());
    asRead.Add(columns.vat, read.vat.Text());
    asRead.Add(columns.user, read.userId);
    return WriteIfUnchanged(HotelTable::kRoomCheckIn, hotelId, "CheckInID", checkInId, asRead, [&] {
        return UpdateStayService(hotelId, checkInId, index, name, price, vat, userId);
    });
}

// Marks the row invisible instead of removing it, and only when it is open and still visible; no
// such row gives kDbRecordSelection, and the messages are deleted in the same transaction only
// after the update.
int CHotelDatabase::DeleteCheckIn(int hotelId, int checkInId)
{
    // Only an open stay is deleted: a closed one has issued its documents.
    return InTransaction([&] {
        int changed = 0;
        const int result = ExecuteCounting(
            QStringLiteral("UPDATE %1 SET IsVisible=0 WHERE CheckInID=? AND CheckOutDate IS NULL AND IsVisible = 1")
                .arg(StayTable(hotelId)),
            {checkInId}, changed);
        if (result != kNoError)
            return result;
        if (changed == 0)
            return static_cast<int>(kDbRecordSelection);
        return DeleteStayMessages(hotelId, checkInId);
    });
}

// document is 1-based: 1 writes ImportoTotale and TipoPagamento, 2 writes ImportoTotale2 and
// TipoPagamento2. The update is made by id alone, with no check of visibility or check-out.
int CHotelDatabase::SetDocumentPayment(int hotelId, int document, int checkInId, Money amount,
                                       const QString& paymentType)
{
    if (document < 1 || document > CheckInRecord::kDocuments)
        return kDbRecordSelection;
    const QString total = DocumentColumn("ImportoTotale", document - 1);
    const QString payment = DocumentColumn("TipoPagamento", document - 1);
    return Execute(QStringLiteral("UPDATE %1 SET %2=?,%3=? WHERE CheckInID=?").arg(StayTable(hotelId), total, payment),
                   {amount.Text(), StayText(payment, paymentType), checkInId});
}

// Finds the first row, by ascending CheckInID, with a document column holding exactly this file
// name, and gives its id, 1-based document number, amount and payment type. Rows are not filtered
// by IsVisible or check-out. No match gives kDbRecordSelection, unless the read itself failed.
int CHotelDatabase::ReadDocumentPayment(int hotelId, const QString& file, DocumentPayment& payment)
{
    const QVariant name = StayText(QStringLiteral("FileDocumento"), file);
    QStringList files;
    QStringList columns;
    for (int n = 0; n < CheckInRecord::kDocuments; ++n) {
        files << DocumentColumn("FileDocumento", n);
        columns << DocumentColumn("ImportoTotale", n) << DocumentColumn("TipoPagamento", n);
    }
    // The database compares without case; the file name must match exactly, so every row is looked at.
    DocumentPayment found;
    // The name is bound once for each placeholder of the WHERE, one per document column.
    const int result =
        ReadRows(QStringLiteral("SELECT CheckInID,%1,%2 FROM %3 WHERE %4 ORDER BY CheckInID")
                     .arg(files.join(u','), columns.join(u','), StayTable(hotelId),
                          files.join(QStringLiteral(" = ? OR ")) + QStringLiteral(" = ?")),
                 {name, name, name, name}, [&](FieldReader& row) {
                     // The found.document test stops at the first matching column, so a name held
                     // twice in one row gives its lower document number.
                     for (int n = 0; n < CheckInRecord::kDocuments && found.document == 0; ++n) {
                         // An exact, case-sensitive QString comparison: the SQL match may also
                         // return rows whose name differs only in case, and those are passed over.
                         if (row.Text(files[n]) == name.toString()) {
                             found.document = n + 1;
                             found.checkInId = row.Int(QStringLiteral("CheckInID"));
                             found.file = name.toString();
                             found.amount = row.Amount(DocumentColumn("ImportoTotale", n));
                             found.paymentType = row.Text(DocumentColumn("TipoPagamento", n));
                         }
                     }
                     if (!row.Ok())
                         return row.Result();
                     // Found: the rows after it are not wanted.
                     return found.document == 0 ? static_cast<int>(kNoError) : -1;
                 });
    // Once a match is found, the result ReadRows returns after the callback stopped it is ignored.
    if (found.document == 0)
        return result == kNoError ? static_cast<int>(kDbRecordSelection) : result;
    payment = found;
    return kNoError;
}

// Looks the document up by file name and then writes the new amount and payment type into that
// slot, with no comparison against what was read.
int CHotelDatabase::FindStayByDocument(int hotelId, const QString& file, Money amount, const QString& paymentType)
{
    DocumentPayment found;
    const int result = ReadDocumentPayment(hotelId, file, found);
    return result != kNoError ? result
                              : SetDocumentPayment(hotelId, found.document, found.checkInId, amount, paymentType);
}

// Writes only while the slot's file name, total and payment type are still stored as the caller
// read them. Inside the guarded write, withFile runs first when given, and its failure stops the
// payment write.
int CHotelDatabase::SetDocumentPaymentIfUnchanged(int hotelId, const DocumentPayment& asRead, Money amount,
                                                  const QString& paymentType, const std::function<int()>& withFile)
{
    if (asRead.document < 1 || asRead.document > CheckInRecord::kDocuments)
        return kDbRecordSelection;
    const int slot = asRead.document - 1;
    const QString file = DocumentColumn("FileDocumento", slot);
    const QString total = DocumentColumn("ImportoTotale", slot);
    const QString payment = DocumentColumn("TipoPagamento", slot);
    RowValues read;
    read.Add(file, StayText(file, asRead.file));
    read.Add(total, asRead.amount.Text());
    read.Add(payment, StayText(payment, asRead.paymentType));
    return WriteIfUnchanged(HotelTable::kRoomCheckIn, hotelId, "CheckInID", asRead.checkInId, read, [&] {
        const int written = withFile ? withFile() : static_cast<int>(kNoError);
        return written != kNoError
                   ? written
                   : SetDocumentPayment(hotelId, asRead.document, asRead.checkInId, amount, paymentType);
    });
}

// Collects the document names of the given year from every document column of every row. On
// success names is replaced by the names found; on failure it is left as it was.
int CHotelDatabase::LoadStayDocumentNames(int hotelId, int year, QSet<QString>& names)
{
    QStringList files;
    QStringList matches;
    for (int n = 0; n < CheckInRecord::kDocuments; ++n) {
        files << DocumentColumn("FileDocumento", n);
        matches << files.constLast() + QStringLiteral(" LIKE ?");
    }
    // The prefix's four letters, then the year: both series of the year.
    constexpr qsizetype kPrefixLength = 4;
    const QString yearText = QStringLiteral("%1").arg(year, 4, 10, QChar(u'0'));
    // Each underscore of LIKE matches any single character: year 5 gives "0005" and the pattern
    // "____0005%", which matches any four characters, then 0005, then anything.
    const QString pattern = QString(kPrefixLength, u'_') + yearText + u'%';
    QSet<QString> found;
    const int result = ReadRows(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                    .arg(files.join(u','), StayTable(hotelId), matches.join(QStringLiteral(" OR "))),
                                {pattern, pattern, pattern, pattern}, [&](FieldReader& row) {
                                    for (const QString& column : files) {
                                        // The row's other places may name another year's.
                                        const QString name = row.Text(column);
                                        // A row matches when any one of its columns matches, so
                                        // each column is checked again; an empty column fails the
                                        // check and is not added.
                                        if (name.mid(kPrefixLength, yearText.size()) == yearText)
                                            found.insert(name);
                                    }
                                    // The reader's result ends the read at the first field that
                                    // fails.
                                    return row.Ok() ? static_cast<int>(kNoError) : row.Result();
                                });
    if (result == kNoError)
        names = std::move(found);
    return result;
}

}  // namespace lodgix
