#pragma once

#include "availabilityrecord.h"
#include "bookingrecord.h"
#include "checkinrecord.h"
#include "commonarearecord.h"
#include "companyrecord.h"
#include "conventionrecord.h"
#include "grouprecord.h"
#include "guestrecord.h"
#include "hotelcolumns.h"
#include "hotelrecord.h"
#include "messagerecord.h"
#include "roomdayrecords.h"
#include "roomrecord.h"
#include "seasontable.h"
#include "servicerecord.h"
#include "sqldatabase.h"

#include <QSet>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

class RowSink;

namespace lodgix {

class FieldReader;
class TimelineQuery;
struct RowValues;

// The hotel program's database object: its tables (created and upgraded here) and the operations on the
// master records. Results are EngineErrorCode values: 0; 44 a statement or field failed, or a duplicate of
// a hotel, guest, operator or service; 46 a duplicate or a missing row of a company, agreement, group,
// period or common area, or a stored count beyond its slots; 53 a table test failed; 55 a table could not be
// created; 56 a column could not be added; 57 an unusable date. Every value is bound. Rows are hidden
// (IsVisible = 0), never deleted. A duplicate test and its write run in one transaction that holds the
// table's write lock, so two workstations saving one name at once cannot both succeed.
class CHotelDatabase : public CSqlDatabase {
public:
    static constexpr int kTestOnly = 0;     // the table-test form: 0 present, 46 missing
    static constexpr int kCreate = 1;       // create the table when it is missing
    // What the list and combo fillers give besides the code of a field that could not be read.
    static constexpr int kFilled = 1;
    static constexpr int kFillFailed = 0;  // the query failed

    CHotelDatabase();
    explicit CHotelDatabase(const DbParameters& parameters);

    // --- Tables ---
    // A global table: test and, unless mode is kTestOnly, create when missing.
    int EnsureGlobalTable(HotelTable table, int mode = kCreate);
    // A per-hotel table of the hotel.
    int EnsureHotelTable(HotelTable table, int hotelId);
    // Adds the missing columns first..last of a table's run (its own table name, or the hotel's).
    int AddMissingColumns(HotelTable table, int hotelId, int first, int last);
    int AddConventionNameColumn();
    int AddRoomBookingColumns(int hotelId);  // TipoTrattamento .. Service32, then GroupID
    int AddCheckInColumns(int hotelId);      // Service40UserID .. CheckOutUtc, in the four steps of old versions
    int CreateHotelGroupsTable();
    int AddBookingGroupColumn();
    int EnsureGuestConventionsTable(int mode);
    int EnsureCommonAreasTable(int mode);
    // Drops and creates the hotel's room table (ids start again).
    int RecreateRoomTable(int hotelId);
    // The room table made anew with these rooms, in one transaction: on failure the old rooms stay.
    int ReplaceRooms(int hotelId, const std::vector<RoomRecord>& rooms);

    // --- Hotels and seasons ---
    int LoadHotelList(std::vector<HotelListEntry>& hotels);  // ordered by name
    int InsertHotel(const HotelRecord& hotel, int roomCount, int& id);
    // A new hotel row and its room table with these rooms, in one transaction: on any failure nothing is
    // stored, so the same hotel can be saved again. The new id comes back in `id`.
    int CreateHotel(const HotelRecord& hotel, const std::vector<RoomRecord>& rooms, int& id);
    int UpdateHotel(int id, const HotelRecord& hotel, int roomCount);
    // The hotel as the window read it (asRead's texts, readRoomCount its stored room count) rewritten:
    // kRecordChanged or kRecordRemoved, nothing written, when the stored hotel's texts or count are no
    // longer those; else as UpdateHotel.
    int UpdateHotelIfUnchanged(int id, const HotelRecord& asRead, int readRoomCount, const HotelRecord& hotel,
                               int roomCount);
    int LoadHotel(HotelRecord& hotel, int& roomCount, int id);
    int LoadHotelPeriods(int hotelId, SeasonTable& seasons);  // 46 when the hotel has no row
    int SaveHotelPeriods(int hotelId, const SeasonTable& seasons);
    // The hotel's periods as a window read them (asRead; none when no row was stored) rewritten with
    // seasons: kRecordChanged or kRecordRemoved, nothing written, when the stored periods are no longer
    // asRead (stored now where none were is a change); else as SaveHotelPeriods.
    int SaveHotelPeriodsIfUnchanged(int hotelId, const std::optional<SeasonTable>& asRead, const SeasonTable& seasons);
    int UpdateHotelPeriods(int hotelId, const SeasonTable& seasons);

    // --- Rooms ---
    int InsertRoom(int hotelId, const RoomRecord& room, int* id = nullptr);
    int UpdateRoom(int hotelId, const RoomRecord& room);
    // The room as the window read it rewritten with room (its id): as UpdateHotelIfUnchanged.
    // A room given another telephone ends the word of a wake-up missed on the old and the new one.
    int UpdateRoomIfUnchanged(int hotelId, const RoomRecord& asRead, const RoomRecord& room);
    // In the transaction of a room's change of telephone: the words of the wake-ups missed on both end.
    int ForgetMissedWakeUps(const RoomRecord& before, const RoomRecord& after);
    // Hides the room only while it has no open stay (kRoomHasOpenStay) and no booking whose last night is
    // today or later (kRoomHasBookings, those bookings into `ahead` when given; with no valid today every
    // visible booking counts): nothing is changed then. Checked in the transaction that hides it, under the
    // write locks every booking and check-in takes, so none can be stored between the look and the hiding.
    static constexpr int kRoomHasOpenStay = 203;
    static constexpr int kRoomHasBookings = 205;
    int DeleteRoom(int hotelId, const RoomRecord& room, const OleDate& today = OleDate::Invalid(),
                   std::vector<BookingRecord>* ahead = nullptr);
    // The room's visible bookings whose last night is `today` or later, by first night.
    int LoadBookingsAhead(int hotelId, int roomId, const OleDate& today, std::vector<BookingRecord>& bookings);
    // A booking, period or stay goes only into a room that is still there: the checked writes and the group
    // booking give kRoomDeleted, writing nothing, for a room deleted (at another workstation) meanwhile.
    static constexpr int kRoomDeleted = 204;
    // kRoomDeleted when the room's row is hidden (deleted), else 0; 44 when that cannot be read.
    int RoomStillThere(int hotelId, int roomId);
    int LoadRooms(int hotelId, std::vector<RoomRecord>& rooms);  // visible rooms by label, as text

    // --- Guests and companies ---
    int InsertGuest(const GuestRecord& guest, int& id);
    int UpdateGuest(int id, const GuestRecord& guest);
    // The guest as the window read it (asRead) rewritten with guest: kRecordChanged or kRecordRemoved, and
    // nothing written, when the stored guest is no longer asRead; else as UpdateGuest.
    int UpdateGuestIfUnchanged(int id, const GuestRecord& asRead, const GuestRecord& guest);
    int DeleteGuest(int id);
    bool LoadGuest(int id, GuestRecord& guest);
    bool GetGuestConvention(int id, QString& conventionName);
    // The names of the guests with these ids (deleted ones too), added to `names` by id; ids not found are
    // left out. 0 or 44.
    int LoadGuestNames(const std::vector<int>& ids, std::unordered_map<int, QString>& names);
    // On a duplicate tax code (46) the record's name becomes the company that has it.
    int InsertCompany(CompanyRecord& company, int& id);
    int UpdateCompany(int id, CompanyRecord& company);
    int UpdateCompanyIfUnchanged(int id, const CompanyRecord& asRead, CompanyRecord& company);  // as for guests
    int DeleteCompany(int id);
    bool LoadCompany(int id, CompanyRecord& company);

    // Lists of the visible guests and companies by name: every text (a guest's date of birth as the date
    // alone, in the user's locale), the key as item data. Combos: one text per row.
    int FillGuestList(RowSink& rows);
    int FillGuestCombo(RowSink& rows);
    int FillCompanyList(RowSink& rows);
    int FillCompanyCombo(RowSink& rows);

    // --- Operators ---
    int InsertOperator(const QString& userName, const QString& password, bool administrator, int& id);
    // The password is compared exactly; the user name as the database compares texts (without case).
    bool CheckOperatorLogin(const QString& userName, const QString& password, bool& administrator, int& id);
    QString GetOperatorName(int id);  // deleted operators too; empty when there is none
    // The stored form of a current operator's password (for OperatorPasswordMatches, which may run on
    // another thread); false when there is no such operator or the read fails.
    bool LoadOperatorPassword(int id, QString& stored);
    int ChangeOperatorPassword(int id, const QString& password);
    int DeleteOperator(int id);
    int FillOperatorList(RowSink& rows);  // name, "X" for an administrator

    // --- Room services (features cost 0) and client services ---
    int InsertRoomService(const QString& name, Money price, VatRate vat, int& id);
    int UpdateRoomService(int id, const QString& name, Money price, VatRate vat);
    bool LoadRoomServices(std::vector<ServiceRecord>& services);  // the optional ones, by name
    QString GetRoomServiceName(int id);
    Money GetRoomServicePrice(int id);
    int InsertClientService(const QString& name, Money price, VatRate vat, int& id);
    int UpdateClientService(int id, const QString& name, Money price, VatRate vat);
    int DeleteClientService(const QString& name);
    Money GetClientServicePrice(int id);
    VatRate GetClientServiceVat(int id);
    // A service as its list showed it (name, price; a client service's VAT too) rewritten: kRecordChanged or
    // kRecordRemoved, nothing written, when the stored service is no longer that; else as the update.
    int UpdateRoomServiceIfUnchanged(int id, const QString& readName, Money readPrice, const QString& name,
                                     Money price, VatRate vat);
    int UpdateClientServiceIfUnchanged(int id, const QString& readName, Money readPrice, VatRate readVat,
                                       const QString& name, Money price, VatRate vat);
    int FillRoomFeatureList(RowSink& rows);      // name, price
    int FillOptionalServiceList(RowSink& rows);  // name, price
    int FillClientServiceList(RowSink& rows);    // name, price, VAT
    // Adds the names after the caller's first row, which it keeps.
    bool FillClientServiceCombo(RowSink& rows);

    // --- Groups and agreements ---
    int InsertGroup(int bookingGroup, GroupRecord& group);  // stores the new id in the record
    int UpdateGroup(const GroupRecord& group);
    int DeleteGroup(int id);
    int LoadGroup(int id, GroupRecord& group);
    // The hotel's visible groups of that booking-group value, and those written before the value existed.
    int LoadGroups(int hotelId, int bookingGroup, std::vector<GroupListEntry>& groups);
    // A booking group and one booking per room, written together or not at all: the group (booking-group
    // flag 1) gets the rooms, each booking the group's id and its room; the new keys come back in the
    // records. More rooms than a group holds are refused (46) before anything is written.
    int InsertGroupBooking(int hotelId, GroupRecord& group, const std::vector<int>& roomIds,
                           BookingRecord& booking, std::vector<int>* bookingIds = nullptr);
    int InsertConvention(const ConventionRecord& convention, int* id = nullptr);
    int UpdateConvention(int id, const ConventionRecord& convention);
    int UpdateConventionIfUnchanged(int id, const ConventionRecord& asRead, const ConventionRecord& convention);
    int DeleteConvention(int id);
    int LoadConvention(int id, ConventionRecord& convention);
    // Deleted agreements too, so that a guest keeps its agreement's prices.
    bool LoadConventionByLabel(const QString& label, ConventionRecord& convention);
    int FillConventionList(RowSink& rows);  // label, the twelve prices in column order, VAT
    // The caller's text as row 0 with item data 0 (no agreement), then the labels.
    int FillConventionCombo(RowSink& rows, const QString& firstText);

    // --- Common areas ---
    int InsertCommonArea(const CommonAreaRecord& area, int* id = nullptr);
    int UpdateCommonArea(int id, const CommonAreaRecord& area);
    // The area as the window read it (label, code, free) rewritten: as UpdateGuestIfUnchanged.
    int UpdateCommonAreaIfUnchanged(int id, const CommonAreaRecord& asRead, const CommonAreaRecord& area);
    int DeleteCommonArea(int id);
    int LoadCommonArea(int id, CommonAreaRecord& area);
    int LoadCommonAreas(std::vector<CommonAreaRecord>& areas);
    int LoadChargeableAreas(std::vector<CommonAreaRecord>& areas);

    // --- Bookings, unavailability periods and stays of a hotel ---
    // The range loaders return the visible rows whose [start, end] shares an instant with [from, to] (both
    // bounds included), of one room or of all (kAllRooms). A failure leaves the caller's vector as it was.
    static constexpr int kAllRooms = 0xFFFF;
    static constexpr int kAnyGuest = 0xFFFF;
    int LoadBookings(int hotelId, const OleDate& from, const OleDate& to, int roomId,
                     std::vector<BookingRecord>& bookings);
    int LoadBookings(int hotelId, int roomId, std::vector<BookingRecord>& bookings);  // every visible one
    int LoadBooking(int hotelId, int bookingId, BookingRecord& booking);  // hidden ones too
    // The start and end are written cut to their day; the new key comes back in the record.
    int InsertBooking(int hotelId, BookingRecord& booking);
    int UpdateBooking(int hotelId, const BookingRecord& booking);  // also makes a hidden booking visible
    int DeleteBooking(int hotelId, int bookingId);
    // Empty when the booking cannot be read.
    QString GetBookingClientName(int hotelId, int bookingId);
    QString GetBookingNameAndPhone(int hotelId, int bookingId);  // "name (phone)"
    QString GetBookingNameAndNotes(int hotelId, int bookingId);  // "name - annotation"

    int LoadUnavailability(int hotelId, const OleDate& from, const OleDate& to, int roomId,
                           std::vector<AvailabilityRecord>& periods);
    int InsertUnavailability(int hotelId, AvailabilityRecord& period);  // the new key comes back in the record
    int UpdateUnavailability(int hotelId, const AvailabilityRecord& period);
    int DeleteUnavailability(int hotelId, int periodId);

    // With dates the stays of the range, open and closed; without, every open stay.
    int LoadCheckIns(int hotelId, const OleDate& from, const OleDate& to, int roomId,
                     std::vector<CheckInRecord>& stays);
    int LoadCheckIns(int hotelId, int roomId, std::vector<CheckInRecord>& stays);
    // One visible stay, open or closed, as stored now (46 when hidden or missing).
    int LoadStay(int hotelId, int checkInId, CheckInRecord& stay);
    // The closed stays of the range, of a guest in any of the four places (or kAnyGuest).
    int LoadClosedStays(int hotelId, const OleDate& from, const OleDate& to, int roomId, int guestId,
                        std::vector<CheckInRecord>& stays);
    // A new open stay, without services; the new key comes back in the record.
    int InsertCheckIn(int hotelId, CheckInRecord& stay);
    // Rewrites a stay that is still open (46 otherwise); its services stay as stored.
    int UpdateCheckIn(int hotelId, const CheckInRecord& stay);
    // Rewrites, as UpdateCheckInWithGroup does from the group read, a stay that the caller read earlier,
    // only while the stored stay is still the one read (its services aside, which the rewrite keeps):
    // kRecordChanged when another workstation changed it meanwhile, 46 when it was checked out there,
    // kRecordRemoved when it was deleted. Checked and written in one transaction under the groups' and the
    // stays' write locks.
    int UpdateReadCheckIn(int hotelId, const CheckInRecord& read, const CheckInRecord& stay);
    // Writes the check-out (the record's check-out date and operator, documents) and makes the stay
    // visible; the stay's messages are hidden in the same transaction.
    int CloseCheckIn(int hotelId, const CheckInRecord& stay);
    // Appends a service dated now in the next free slot (46 when all 40 are used, or the stay is no
    // longer open). The slot it took (from 0) comes back in `slot`: another workstation may have added
    // services since the caller read the stay, so the slot is the stored count, not the caller's.
    int AddStayService(int hotelId, int checkInId, const QString& name, Money price, VatRate vat, int userId,
                       int* slot = nullptr);
    // Rewrites a used slot (index from 0) of an open stay, dated now (46 otherwise).
    int UpdateStayService(int hotelId, int checkInId, int index, const QString& name, Money price, VatRate vat,
                          int userId);
    // The same, for a slot that the caller read earlier: written only when the stored slot still holds
    // `read` (name, price, VAT and operator), checked under the stays' write lock: kRecordChanged when
    // another workstation changed or deleted the service meanwhile, kRecordRemoved when it deleted the
    // check-in, 46 for a stay checked out.
    int UpdateStayService(int hotelId, int checkInId, int index, const StayService& read, const QString& name,
                          Money price, VatRate vat, int userId);
    // Hides an open stay and its messages (46 for a closed, hidden or missing stay).
    int DeleteCheckIn(int hotelId, int checkInId);

    // --- Guest messages of a hotel; written dated now ---
    int LoadMessages(int hotelId, std::vector<MessageRecord>& messages);  // every visible one
    int InsertMessage(int hotelId, MessageRecord& message);  // the new key comes back in the record
    int UpdateMessage(int hotelId, const MessageRecord& message);  // also makes it visible again
    // The message as the window read it rewritten (its key): as UpdateGuestIfUnchanged, so a message hidden
    // at another workstation is not shown again.
    int UpdateMessageIfUnchanged(int hotelId, const MessageRecord& asRead, const MessageRecord& message);
    int DeleteMessage(int hotelId, int messageId);
    // Hides the messages, all or none, in one transaction that has ended when this returns: a window tells
    // a refusal only once no row is held.
    int DeleteMessages(int hotelId, const std::vector<int>& messageIds);
    int DeleteStayMessages(int hotelId, int checkInId);

    // --- Group membership of bookings and stays ---
    // Moves the room from the old group to the new one, under the groups' write lock: a group left without
    // rooms is hidden, a group that cannot be loaded is passed over. Nothing when the two are the same.
    int UpdateGroupMembership(int oldGroupId, int newGroupId, int roomId);
    // The table operation with the membership change, in one transaction: either both or neither.
    int InsertBookingWithGroup(int hotelId, BookingRecord& booking);
    int UpdateBookingWithGroup(int hotelId, int oldGroupId, const BookingRecord& booking);
    int DeleteBookingWithGroup(int hotelId, const BookingRecord& booking);
    int UpdateCheckInWithGroup(int hotelId, int oldGroupId, const CheckInRecord& stay);
    int DeleteCheckInWithGroup(int hotelId, const CheckInRecord& stay);
    int CheckOutWithGroup(int hotelId, const CheckInRecord& stay);
    // Closes every stay given (each as CheckOutWithGroup does) in one transaction: all or none. asRead holds
    // each stay as it was read when its bill was built, in the same order. A stay that is no longer stored
    // as read (changed, checked out or deleted elsewhere meanwhile, its services among the rest) refuses
    // the whole (46), and nothing is written. issue, when given, runs once every stay passed that check,
    // in the same transaction and before any stay is written, so that what it claims (a document number)
    // is claimed only by a check-out that can no longer be refused for its stays; it may still change the
    // stays (their documents) and its code other than 0 writes nothing and is the result.
    int CheckOutStays(int hotelId, const std::vector<CheckInRecord>& asRead, const std::vector<CheckInRecord>& stays,
                      const std::function<int()>& issue = {});
    // CheckOutStays' check of each stay as read, alone: 0 while each is stored as read and open, 46 when
    // one is not, or the read's code. Its result may change before the close; the close checks again.
    int StaysStillOpenAsRead(int hotelId, const std::vector<CheckInRecord>& asRead);
    // After a close whose outcome this connection did not learn (its reply lost with the connection): the
    // stays of these keys as stored now, read under the stays' write lock, which the close held to its end,
    // so that it has been committed or given up by then; a stay no longer stored is left out. `settle` is
    // given them under the same lock, so that documents it gives back are gone before another workstation
    // claims a number. A lost connection is opened again first. 0, or the read's code, or settle's.
    int WithStoredStays(int hotelId, const std::vector<int>& ids,
                        const std::function<int(const std::vector<CheckInRecord>&)>& settle);
    // The names of the documents of the year ("Recv" or "Fatt" and the year) that the hotel's stays name, in
    // any of their four places: the documents of the folder issued for a stay and named by none are the ones
    // a check-out kept for its repeat. 0 or the read's code.
    int LoadStayDocumentNames(int hotelId, int year, QSet<QString>& names);

    // --- Writes of a record that a window read earlier ---
    // Several workstations share the catalog. Such a write compares, in the transaction that writes, the
    // stored row with the record as the window read it, and writes nothing when it differs or is gone:
    static constexpr int kRecordChanged = 201;  // changed at another workstation meanwhile
    static constexpr int kRecordRemoved = 202;  // removed (hidden) at another workstation meanwhile
    static bool IsOtherWorkstationChange(int result) { return result == kRecordChanged || result == kRecordRemoved; }

    // --- Checked writes of a room's period (front desk) ---
    // Each loads the room's bookings, unavailable periods and stays of the period inside the transaction
    // that writes, holding the write locks of the groups and of those three tables, and writes only when
    // the check finds the period free: two workstations taking one room for one night cannot both pass.
    // The result is 0, a database code, or kDayTaken when the check refused (nothing is written then).
    // `removed` are the bookings, as read, that the clerk agreed to remove to make room: they are hidden
    // (each taken out of its group) in the same transaction, before the check, so a refused write keeps
    // them. One changed at another workstation since it was read refuses the write (kDayTaken); one
    // removed there is passed over.
    using DayCheck = std::function<bool(const RoomDayRecords& rows)>;
    static constexpr int kDayTaken = 200;  // none of the EngineErrorCode values
    int InsertBookingChecked(int hotelId, BookingRecord& booking, const DayCheck& isFree);
    int InsertUnavailabilityChecked(int hotelId, AvailabilityRecord& period, const DayCheck& isFree,
                                    const std::vector<BookingRecord>& removed = {});
    // A booking or period that the window read (asRead) rewritten: besides the day check, the stored row
    // must still be asRead (kRecordChanged, kRecordRemoved otherwise, nothing written). The booking leaves
    // asRead's group for its own.
    int UpdateBookingChecked(int hotelId, const BookingRecord& asRead, const BookingRecord& booking,
                             const DayCheck& isFree);
    int UpdateUnavailabilityChecked(int hotelId, const AvailabilityRecord& asRead, const AvailabilityRecord& period,
                                    const DayCheck& isFree, const std::vector<BookingRecord>& removed = {});
    // A booking or period that the window read, deleted (the booking taken out of its group) only while it
    // is still stored as read: kRecordChanged or kRecordRemoved otherwise, nothing changed.
    int DeleteBookingIfUnchanged(int hotelId, const BookingRecord& asRead);
    int DeleteUnavailabilityIfUnchanged(int hotelId, const AvailabilityRecord& asRead);
    // A new stay, checked from `from` to its last night. Its booking (when it has one) is hidden first in
    // the same transaction, so the check sees that booking gone and a refusal leaves it as it was. A
    // failure that lost the connection (the commit's answer may be what went) is settled by reading the
    // stay back: stored, it is the result 0; kSaveOutcomeUnknown when it cannot be read back.
    int InsertCheckInChecked(int hotelId, CheckInRecord& stay, const OleDate& from, const DayCheck& isFree,
                             const std::vector<BookingRecord>& removed = {});
    static constexpr int kSaveOutcomeUnknown = 206;
    // The stored stay of the room that this check-in stamped (its operator and true moment): its id, or 0.
    int FindStampedCheckIn(int hotelId, const CheckInRecord& stay, int& checkInId);
    // A stored stay rewritten with UpdateCheckInWithGroup, checked from `from` to its last night.
    int UpdateCheckInChecked(int hotelId, int oldGroupId, const CheckInRecord& stay, const OleDate& from,
                             const DayCheck& isFree);
    // The same for a stay read earlier, written only while the stored stay is still the one read (as
    // UpdateReadCheckIn): kRecordChanged, 46 or kRecordRemoved otherwise, tested before the days.
    int UpdateReadCheckInChecked(int hotelId, const CheckInRecord& read, const CheckInRecord& stay,
                                 const OleDate& from, const DayCheck& isFree,
                                 const std::vector<BookingRecord>& removed = {});

    // --- Payment of an issued document ---
    // Finds the stay that holds the document file (compared exactly) and sets that document's amount and
    // payment type; 46 when no stay holds it.
    int FindStayByDocument(int hotelId, const QString& file, Money amount, const QString& paymentType);
    // An issued document as its stay holds it: the stay, the document's slot (1 to 4), its file name, amount
    // and payment type. 46 when no stay holds the file (compared exactly).
    struct DocumentPayment {
        int checkInId = 0;
        int document = 0;
        QString file;
        Money amount;
        QString paymentType;
    };
    int ReadDocumentPayment(int hotelId, const QString& file, DocumentPayment& payment);
    // Sets the amount and payment type of a document read with ReadDocumentPayment only while its stay
    // still holds it as read: kRecordChanged or kRecordRemoved otherwise, nothing written. withFile runs
    // in the same transaction, holding the stays' write lock, after that check and before the row is
    // written; a result other than 0 writes nothing and is the result. So two workstations rewriting one
    // document's file through here take turns, each seeing the other's file.
    int SetDocumentPaymentIfUnchanged(int hotelId, const DocumentPayment& asRead, Money amount,
                                      const QString& paymentType, const std::function<int()>& withFile);
    // Document 1 to 4 of the stay (46 for another number).
    int SetDocumentPayment(int hotelId, int document, int checkInId, Money amount, const QString& paymentType);

protected:
    // Runs a statement and forgets its rows: 0 or 44.
    int Execute(const QString& sql, const QVariantList& values = {});
    // Whether a query returns a row: 0 or 44.
    int Exists(const QString& sql, const QVariantList& values, bool& found);
    // An INSERT with "RETURNING key" added, giving the new key.
    int InsertReturning(const QString& sql, const QVariantList& values, const char* key, int& id);
    // Runs a query for one row and hands it to read: 0; 44 when the query fails; 46 without a row; or
    // read's code, else the code of a field that could not be read.
    int LoadRow(const QString& sql, const QVariantList& values, const std::function<int(FieldReader&)>& read);
    // Rewrites the row whose key column holds id with the row's columns: 0 or 44.
    int UpdateRow(const QString& table, const RowValues& row, const char* key, int id);
    // Hides the row whose key column holds id (rows are kept, with IsVisible 0): 0 or 44.
    int HideRow(const QString& table, const char* key, int id);
    // Runs a query and hands its first row to read: true when there was a row and it was read whole.
    bool ReadFirstRow(const QString& sql, const QVariantList& values, const std::function<void(FieldReader&)>& read);
    // Runs the body in one transaction holding the table's write lock; it commits when the body gives 0.
    int WithTableLock(HotelTable table, const std::function<int()>& body);
    int WithTableLock(HotelTable table, int hotelId, const std::function<int()>& body);
    // Runs the body in one transaction; it commits when the body gives 0.
    int InTransaction(const std::function<int()>& body);
    // Runs a statement: 0 and the rows it changed, or 44.
    int ExecuteCounting(const QString& sql, const QVariantList& values, int& rows);
    // Whether the stored row of the table whose key column holds id is still the one a window read:
    // asRead holds the record as read, in the form its write binds (built by the same value builder),
    // and each of its columns is compared with the stored value (texts exactly, amounts to the cent, dates
    // to the second; IsVisible is not compared). 0; kRecordRemoved when the row is missing or hidden;
    // kRecordChanged when a column differs; 44 when the read failed. The caller holds the table's write
    // lock in the transaction that then writes (CheckedWrite's `before`, or WriteIfUnchanged).
    int StoredRowMatches(HotelTable table, int hotelId, const char* key, int id, const RowValues& asRead);
    // One transaction holding the table's write lock: StoredRowMatches, then write when it gave 0. The
    // result is the first code that is not 0. hotelId is 0 for a table of every hotel.
    int WriteIfUnchanged(HotelTable table, int hotelId, const char* key, int id, const RowValues& asRead,
                         const std::function<int()>& write);

private:
    int TableTest(const QString& name, int mode, ColumnRun columns);
    // 46, with the record's name set to the visible company (other than exceptId) that has the tax code.
    int RefuseDuplicateCompany(const QVariant& taxCode, int exceptId, CompanyRecord& company);
    // Reads every row of the query into the sink (after emptying it when asked): kFilled, kFillFailed, or
    // the code of a field that could not be read, the rows added so far kept.
    int FillRows(const QString& sql, RowSink& rows, bool clear, const char* idColumn,
                 const std::function<QStringList(FieldReader&)>& texts);
    int InsertHotelPeriods(int hotelId, const SeasonTable& seasons);
    int InsertService(HotelTable table, const QString& name, Money price, VatRate vat, int& id);
    int UpdateService(HotelTable table, int id, const QString& name, Money price, VatRate vat);
    int LoadAreas(const QString& sql, std::vector<CommonAreaRecord>& areas);
    // Hands every row of a query to readRow: 0, 44 for a failed statement or field, or readRow's code.
    int ReadRows(const QString& sql, const QVariantList& values, const std::function<int(FieldReader&)>& readRow);
    // The records of a timeline query in key order, each read by read(row, record); `records` is replaced
    // only when every row was read (timelinerecords.h).
    template <class Record, class Read>
    int ReadTimeline(const TimelineQuery& query, const char* key, Read read, std::vector<Record>& records);
    // 0 while the stay is stored open as it was read (its services aside), kRecordChanged when it differs,
    // 46 when it was checked out, kRecordRemoved when it was deleted, 44 when it cannot be read.
    int StayStillAsRead(int hotelId, const CheckInRecord& read);
    // The open stay's stored service count, or 44/46 (46 also for a closed or hidden stay).
    int StoredServiceCount(const QString& table, int checkInId, int& count);
    // Takes, in the transaction the caller opened, the write locks of the room timeline tables (the groups
    // first when asked), always in the same order so that two workstations never wait for each other's
    // second lock: 0 or 44.
    int LockRoomTimeline(int hotelId, bool withGroups);
    // Runs write in one transaction holding the locks of the checked writes, after the check passed over
    // the room's rows of [from, to] loaded there; a room deleted meanwhile gives kRoomDeleted.
    int CheckedWrite(int hotelId, int roomId, const OleDate& from, const OleDate& to, const DayCheck& isFree,
                     const std::function<int()>& write, const std::function<int()>& before = {},
                     const std::vector<BookingRecord>& removed = {});
    // Hides the bookings as read, each only while it is still stored so: 0, kDayTaken for one changed
    // since, or a database code. Inside CheckedWrite's transaction.
    int RemoveBookingsAsRead(int hotelId, const std::vector<BookingRecord>& removed);
    // StoredRowMatches for a booking or period as read (the write's own key: the row it rewrites).
    int BookingUnchanged(int hotelId, int bookingId, const BookingRecord& asRead);
    int PeriodUnchanged(int hotelId, int periodId, const AvailabilityRecord& asRead);
    int WriteStayService(int hotelId, int checkInId, int slot, const QString& name, Money price, VatRate vat,
                         int userId);
};

}  // namespace lodgix
