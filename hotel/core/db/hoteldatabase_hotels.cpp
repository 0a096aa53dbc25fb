// CHotelDatabase: hotels, their seasons and their rooms.
#include "hoteldatabase.h"

#include "engineerrorcode.h"
#include "fieldreader.h"
#include "statementtext.h"

#include <QStringList>

#include <algorithm>

namespace lodgix {

namespace {

constexpr int kPeriodValues = 2 * 2 * SeasonTable::kRanges;  // start and end of five low and five high periods

// The period columns' values in column order: each low-season pair, then each high-season pair.
std::array<quint16, kPeriodValues> PeriodValues(const SeasonTable& seasons)
{
    std::array<quint16, kPeriodValues> values{};
    for (int i = 0; i < SeasonTable::kRanges; ++i) {
        values[2 * i] = seasons.low[i].start;
        values[2 * i + 1] = seasons.low[i].end;
        values[2 * SeasonTable::kRanges + 2 * i] = seasons.high[i].start;
        values[2 * SeasonTable::kRanges + 2 * i + 1] = seasons.high[i].end;
    }
    return values;
}

const char* PeriodColumn(int index)
{
    return HotelColumns(HotelTable::kHotelPeriod)[static_cast<std::size_t>(index) + 1].name;  // after IDHotel
}

// The period columns and their values, as a write binds them and a guarded write compares them.
RowValues PeriodRow(const SeasonTable& seasons)
{
    RowValues row;
    const auto periods = PeriodValues(seasons);
    for (int i = 0; i < kPeriodValues; ++i)
        row.Add(QLatin1String(PeriodColumn(i)), periods[static_cast<std::size_t>(i)]);
    return row;
}

QString RoomServiceColumn(int slot) { return QStringLiteral("service%1").arg(slot + 1); }

// The room's columns in the order of RoomValues.
QStringList RoomColumns()
{
    QStringList columns = {QStringLiteral("Label"), QStringLiteral("Bedrooms"), QStringLiteral("PBX"),
                           QStringLiteral("Interno")};
    for (int i = 0; i < PriceTable::kCount; ++i)
        columns << QLatin1String(PriceTable::Column(i));
    columns << QStringLiteral("IVA") << QStringLiteral("Quality") << QStringLiteral("IsVisible")
            << QStringLiteral("NumServices");
    for (int slot = 0; slot < kRoomServiceSlots; ++slot)
        columns << RoomServiceColumn(slot);
    return columns;
}

QVariantList RoomValues(const RoomRecord& room, const QVariant& label)
{
    QVariantList values = {label, room.bedrooms, room.pbx, room.extension};
    for (const Money& price : room.prices.prices)
        values << price.Text();
    values << room.vat.Text() << room.quality << 1 << static_cast<int>(room.services.size());
    for (int slot = 0; slot < kRoomServiceSlots; ++slot)
        values << (slot < static_cast<int>(room.services.size()) ? room.services[static_cast<std::size_t>(slot)] : 0);
    return values;
}

QStringList HotelColumnNames()
{
    QStringList columns;
    for (const TextColumn<HotelRecord>& text : HotelRecord::Columns())
        columns << QLatin1String(text.column);
    return columns << QStringLiteral("NumeroCamere");
}

// The hotel's texts as read, as a write binds them.
RowValues HotelTextsAsRead(const HotelRecord& hotel)
{
    RowValues row;
    for (const TextColumn<HotelRecord>& text : HotelRecord::Columns())
        row.Add(QLatin1String(text.column), HotelTextValue(HotelTable::kHotelConfiguration, text.column, hotel.*text.field));
    return row;
}

// A room as read: its columns as a write binds them, service slots beyond its count left out (what a
// room holds there means nothing).
RowValues RoomAsRead(const RoomRecord& room)
{
    constexpr qsizetype kColumnsBeforeServices = 4 + PriceTable::kCount + 4;  // Label .. NumServices
    RowValues row{RoomColumns(), RoomValues(room, HotelTextValue(HotelTable::kRoomConfiguration, "Label", room.label))};
    const qsizetype kept = kColumnsBeforeServices + static_cast<qsizetype>(room.services.size());
    row.columns.resize(std::min(kept, row.columns.size()));
    row.values.resize(row.columns.size());
    return row;
}

}  // namespace

int CHotelDatabase::LoadHotelList(std::vector<HotelListEntry>& hotels)
{
    if (OpenRecordset(QStringLiteral("SELECT IDHotel,Nome FROM HotelConfiguration ORDER BY Nome")) != kNoError)
        return kDbStatementFailed;
    std::vector<HotelListEntry> list;
    FieldReader row(*this);
    while (!IsEof()) {
        list.push_back({row.Text("Nome"), row.Int("IDHotel")});
        if (!row.Ok() || MoveNext() != kNoError) {
            CloseRecordset();
            return kDbStatementFailed;
        }
    }
    CloseRecordset();
    hotels = std::move(list);
    return kNoError;
}

int CHotelDatabase::InsertHotel(const HotelRecord& hotel, int roomCount, int& id)
{
    const QStringList columns = HotelColumnNames();
    QVariantList values;
    for (const TextColumn<HotelRecord>& text : HotelRecord::Columns())
        values << HotelTextValue(HotelTable::kHotelConfiguration, text.column, hotel.*text.field);
    values << roomCount;
    return WithTableLock(HotelTable::kHotelConfiguration, [&] {
        bool found = false;
        if (Exists(QStringLiteral("SELECT IDHotel FROM HotelConfiguration WHERE Nome = ?"), {values.first()}, found) !=
                kNoError ||
            found)
            return static_cast<int>(kDbStatementFailed);
        return InsertReturning(QStringLiteral("INSERT INTO HotelConfiguration (%1) VALUES (%2)")
                                   .arg(columns.join(u','), Placeholders(columns.size())),
                               values, "IDHotel", id);
    });
}

int CHotelDatabase::CreateHotel(const HotelRecord& hotel, const std::vector<RoomRecord>& rooms, int& id)
{
    int newId = 0;
    const int result = InTransaction([&] {
        const int inserted = InsertHotel(hotel, static_cast<int>(rooms.size()), newId);
        return inserted == kNoError ? ReplaceRooms(newId, rooms) : inserted;
    });
    if (result == kNoError)
        id = newId;
    return result;
}

int CHotelDatabase::UpdateHotel(int id, const HotelRecord& hotel, int roomCount)
{
    QVariantList values;
    for (const TextColumn<HotelRecord>& text : HotelRecord::Columns())
        values << HotelTextValue(HotelTable::kHotelConfiguration, text.column, hotel.*text.field);
    values << roomCount << id;
    return WithTableLock(HotelTable::kHotelConfiguration, [&] {
        bool found = false;
        if (Exists(QStringLiteral("SELECT IDHotel FROM HotelConfiguration WHERE Nome = ? AND IDHotel <> ?"),
                   {values.first(), id}, found) != kNoError ||
            found)
            return static_cast<int>(kDbStatementFailed);
        return Execute(QStringLiteral("UPDATE HotelConfiguration SET %1 WHERE IDHotel = ?")
                           .arg(Assignments(HotelColumnNames())),
                       values);
    });
}

int CHotelDatabase::UpdateHotelIfUnchanged(int id, const HotelRecord& asRead, int readRoomCount,
                                           const HotelRecord& hotel, int roomCount)
{
    // The row as read: its texts and the count column as it was read with them (the count the window
    // writes is the room table's, which that column need not match).
    RowValues row = HotelTextsAsRead(asRead);
    row.Add(QStringLiteral("NumeroCamere"), readRoomCount);
    return WriteIfUnchanged(HotelTable::kHotelConfiguration, 0, "IDHotel", id, row,
                            [&] { return UpdateHotel(id, hotel, roomCount); });
}

int CHotelDatabase::LoadHotel(HotelRecord& hotel, int& roomCount, int id)
{
    if (OpenRecordset(QStringLiteral("SELECT * FROM HotelConfiguration WHERE IDHotel = ?"), {id}) != kNoError)
        return kDbStatementFailed;
    if (IsEof())
        return kDbStatementFailed;
    HotelRecord loaded;
    FieldReader row(*this);
    for (const TextColumn<HotelRecord>& text : HotelRecord::Columns())
        loaded.*text.field = row.Text(text.column);
    const int count = row.Int("NumeroCamere");
    CloseRecordset();
    if (!row.Ok())
        return row.Result();
    hotel = loaded;
    roomCount = count;
    return kNoError;
}

int CHotelDatabase::LoadHotelPeriods(int hotelId, SeasonTable& seasons)
{
    if (OpenRecordset(QStringLiteral("SELECT * FROM HotelPeriod WHERE IDHotel = ?"), {hotelId}) != kNoError)
        return kDbStatementFailed;
    if (IsEof())
        return kDbRecordSelection;
    std::array<quint16, kPeriodValues> values{};
    FieldReader row(*this);
    for (int i = 0; i < kPeriodValues; ++i)
        values[static_cast<std::size_t>(i)] = static_cast<quint16>(row.Int(PeriodColumn(i)));
    CloseRecordset();
    if (!row.Ok())
        return row.Result();
    for (int i = 0; i < SeasonTable::kRanges; ++i) {
        seasons.low[i] = {values[2 * i], values[2 * i + 1]};
        seasons.high[i] = {values[2 * SeasonTable::kRanges + 2 * i], values[2 * SeasonTable::kRanges + 2 * i + 1]};
    }
    return kNoError;
}

int CHotelDatabase::SaveHotelPeriods(int hotelId, const SeasonTable& seasons)
{
    return WithTableLock(HotelTable::kHotelPeriod, [&] {
        bool found = false;
        if (Exists(QStringLiteral("SELECT IDHotel FROM HotelPeriod WHERE IDHotel = ?"), {hotelId}, found) != kNoError)
            return static_cast<int>(kDbStatementFailed);
        return found ? UpdateHotelPeriods(hotelId, seasons) : InsertHotelPeriods(hotelId, seasons);
    });
}

int CHotelDatabase::SaveHotelPeriodsIfUnchanged(int hotelId, const std::optional<SeasonTable>& asRead,
                                                const SeasonTable& seasons)
{
    if (asRead)
        return WriteIfUnchanged(HotelTable::kHotelPeriod, 0, "IDHotel", hotelId, PeriodRow(*asRead),
                                [&] { return UpdateHotelPeriods(hotelId, seasons); });
    // None were stored when read: periods stored since are another workstation's.
    return WithTableLock(HotelTable::kHotelPeriod, [&] {
        bool found = false;
        if (Exists(QStringLiteral("SELECT IDHotel FROM HotelPeriod WHERE IDHotel = ?"), {hotelId}, found) != kNoError)
            return static_cast<int>(kDbStatementFailed);
        return found ? kRecordChanged : InsertHotelPeriods(hotelId, seasons);
    });
}

int CHotelDatabase::InsertHotelPeriods(int hotelId, const SeasonTable& seasons)
{
    RowValues row;
    row.Add(QStringLiteral("IDHotel"), hotelId);
    const RowValues periods = PeriodRow(seasons);
    row.columns << periods.columns;
    row.values << periods.values;
    return Execute(row.InsertText(QStringLiteral("HotelPeriod")), row.values);
}

int CHotelDatabase::UpdateHotelPeriods(int hotelId, const SeasonTable& seasons)
{
    RowValues row = PeriodRow(seasons);
    row.values << hotelId;
    return Execute(row.UpdateText(QStringLiteral("HotelPeriod")) + QStringLiteral(" WHERE IDHotel=?"), row.values);
}

int CHotelDatabase::InsertRoom(int hotelId, const RoomRecord& room, int* id)
{
    if (room.services.size() > static_cast<std::size_t>(kRoomServiceSlots))
        return kDbRecordSelection;
    const QStringList columns = RoomColumns();
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(HotelTableName(HotelTable::kRoomConfiguration, hotelId), columns.join(u','),
                                 Placeholders(columns.size()));
    const QVariantList values = RoomValues(room, HotelTextValue(HotelTable::kRoomConfiguration, "Label", room.label));
    int newId = 0;
    const int result = InsertReturning(sql, values, "IDRoom", newId);
    if (result == kNoError && id)
        *id = newId;
    return result;
}

int CHotelDatabase::UpdateRoom(int hotelId, const RoomRecord& room)
{
    if (room.services.size() > static_cast<std::size_t>(kRoomServiceSlots))
        return kDbRecordSelection;
    QVariantList values = RoomValues(room, HotelTextValue(HotelTable::kRoomConfiguration, "Label", room.label));
    values << room.id;
    return Execute(QStringLiteral("UPDATE %1 SET %2 WHERE IDRoom=?")
                       .arg(HotelTableName(HotelTable::kRoomConfiguration, hotelId), Assignments(RoomColumns())),
                   values);
}

int CHotelDatabase::UpdateRoomIfUnchanged(int hotelId, const RoomRecord& asRead, const RoomRecord& room)
{
    if (asRead.services.size() > static_cast<std::size_t>(kRoomServiceSlots))
        return kDbRecordSelection;
    const bool phoneMoved = asRead.pbx != room.pbx || asRead.extension != room.extension;
    // Made before the transaction: a schema statement drops the connection's prepared statements.
    if (phoneMoved)
        if (const int made = EnsureOwedChanges(); made != kNoError)
            return made;
    return WriteIfUnchanged(HotelTable::kRoomConfiguration, hotelId, "IDRoom", room.id, RoomAsRead(asRead), [&] {
        const int updated = UpdateRoom(hotelId, room);
        return updated != kNoError || !phoneMoved ? updated : ForgetMissedWakeUps(asRead, room);
    });
}

int CHotelDatabase::ForgetMissedWakeUps(const RoomRecord& before, const RoomRecord& after)
{
    // A word of a wake-up missed belongs to the guest of the room that telephone rang in: a telephone moved
    // to another room, or a room given another, ends it on both.
    for (const RoomRecord* phone : {&before, &after}) {
        if (PbxIdentifier(phone->pbx).isEmpty())
            continue;  // a PBX the catalog does not list owes nothing
        if (const int settled = SettleOwed(phone->pbx, phone->extension, OwedKind::kMissedWakeUp); settled != kNoError)
            return settled;
    }
    return kNoError;
}

int CHotelDatabase::DeleteRoom(int hotelId, const RoomRecord& room, const OleDate& today,
                               std::vector<BookingRecord>* ahead)
{
    // Under the write locks every booking and check-in takes: a stay or booking stored while the question
    // was shown is found here, and none can be stored between the look and the hiding.
    return InTransaction([&] {
        if (const int locked = LockRoomTimeline(hotelId, false); locked != kNoError)
            return locked;
        bool open = false;
        if (Exists(QStringLiteral("SELECT CheckInID FROM %1 WHERE RoomID = ? AND CheckOutDate IS NULL AND IsVisible = 1")
                       .arg(HotelTableName(HotelTable::kRoomCheckIn, hotelId)),
                   {room.id}, open) != kNoError)
            return static_cast<int>(kDbStatementFailed);
        if (open)
            return kRoomHasOpenStay;
        // A guest's booking would vanish from every desk with its room.
        std::vector<BookingRecord> bookings;
        if (const int read = LoadBookingsAhead(hotelId, room.id, today, bookings); read != kNoError)
            return read;
        if (!bookings.empty()) {
            if (ahead)
                *ahead = std::move(bookings);
            return kRoomHasBookings;
        }
        return Execute(QStringLiteral("UPDATE %1 SET IsVisible=0 WHERE IDRoom=?")
                           .arg(HotelTableName(HotelTable::kRoomConfiguration, hotelId)),
                       {room.id});
    });
}

int CHotelDatabase::LoadBookingsAhead(int hotelId, int roomId, const OleDate& today,
                                      std::vector<BookingRecord>& bookings)
{
    std::vector<BookingRecord> all;
    if (const int read = LoadBookings(hotelId, roomId, all); read != kNoError)
        return read;
    const OleDate day = today.IsValid() ? OleDate(today.Year(), today.Month(), today.Day()) : OleDate::Invalid();
    std::erase_if(all, [&](const BookingRecord& booking) {
        return booking.roomId != roomId || (day.IsValid() && booking.endDate < day);
    });
    std::stable_sort(all.begin(), all.end(),
                     [](const BookingRecord& a, const BookingRecord& b) { return a.startDate < b.startDate; });
    bookings = std::move(all);
    return kNoError;
}

int CHotelDatabase::RoomStillThere(int hotelId, int roomId)
{
    // Deleting hides the room's row: a hidden row is a deleted room.
    bool hidden = false;
    if (Exists(QStringLiteral("SELECT IDRoom FROM %1 WHERE IDRoom = ? AND IsVisible = 0")
                   .arg(HotelTableName(HotelTable::kRoomConfiguration, hotelId)),
               {roomId}, hidden) != kNoError)
        return kDbStatementFailed;
    return hidden ? kRoomDeleted : static_cast<int>(kNoError);
}

int CHotelDatabase::LoadRooms(int hotelId, std::vector<RoomRecord>& rooms)
{
    if (OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE IsVisible = 1 ORDER BY Label")
                          .arg(HotelTableName(HotelTable::kRoomConfiguration, hotelId))) != kNoError)
        return kDbStatementFailed;
    static const QStringList kServiceColumns = [] {
        QStringList columns;
        for (int slot = 0; slot < kRoomServiceSlots; ++slot)
            columns << RoomServiceColumn(slot);
        return columns;
    }();
    std::vector<RoomRecord> list;
    FieldReader row(*this);
    int result = kNoError;
    while (!IsEof() && result == kNoError) {
        RoomRecord& room = list.emplace_back();
        room.id = row.Int("IDRoom");
        room.label = row.Text("Label");
        room.bedrooms = row.Int("Bedrooms");
        room.pbx = row.Int("PBX");
        room.extension = row.Int("Interno");
        for (int i = 0; i < PriceTable::kCount; ++i)
            room.prices.prices[static_cast<std::size_t>(i)] = row.Amount(PriceTable::Column(i));
        room.vat = row.Rate("IVA");
        room.quality = row.Int("Quality");
        const int count = row.Int("NumServices");
        if (count < 0 || count > kRoomServiceSlots) {
            result = kDbRecordSelection;  // more services than the room has slots for
            break;
        }
        for (int slot = 0; slot < count; ++slot)
            room.services.push_back(row.Int(kServiceColumns[slot]));
        if (!row.Ok() || MoveNext() != kNoError)
            result = kDbStatementFailed;
    }
    CloseRecordset();
    if (result != kNoError)
        return result;
    rooms = std::move(list);
    return kNoError;
}

}  // namespace lodgix
