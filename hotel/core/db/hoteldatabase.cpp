// CHotelDatabase: the hotel's tables, their creation and upgrades, and the statement helpers of the
// record operations.
#include "hoteldatabase.h"

#include "dbtransaction.h"
#include "engineerrorcode.h"
#include "fieldreader.h"
#include "statementtext.h"

namespace lodgix {

namespace {

// Columns that tables made by older versions lack, as positions in their runs.
constexpr int kFirstLaterBookingColumn = 9;   // TipoTrattamento
// With the first bound, AddRoomBookingColumns adds positions 9 through 42 inclusive, which is
// thirty-four columns, in one pass.
constexpr int kLastLaterBookingColumn = 42;   // Service32
// GroupID sits right after 42, yet AddRoomBookingColumns adds it in a second pass, which runs only
// when the first pass succeeded.
constexpr int kBookingGroupIdColumn = 43;     // GroupID
constexpr int kFirstLaterCheckInColumn = 221;  // Service40UserID
// From 221 through 243 inclusive, AddCheckInColumns adds twenty-three columns in order.
constexpr int kLastLaterCheckInColumn = 243;   // CheckOutUtc

}  // namespace

CHotelDatabase::CHotelDatabase() = default;

CHotelDatabase::CHotelDatabase(const DbParameters& parameters) : CSqlDatabase(parameters) {}

// An existing table is accepted as it stands, with no check of its columns. In kTestOnly mode a
// missing table gives kDbRecordSelection; otherwise it is created. A failed existence query
// returns its own code unchanged.
int CHotelDatabase::TableTest(const QString& name, int mode, ColumnRun columns)
{
    bool exists = false;
    const int result = TableExists(name, exists);
    if (result != kNoError)
        return result;
    if (exists)
        return kNoError;
    if (mode == kTestOnly)
        return kDbRecordSelection;
    return CreateTable(kSharedTable, name, columns);
}

int CHotelDatabase::EnsureGlobalTable(HotelTable table, int mode)
{
    if (IsPerHotelTable(table))
        return kDbTableCreationFailed;
    ColumnRun columns = HotelColumns(table);
    // The last entry of the run is dropped, so a run of five columns creates only the first four.
    if (table == HotelTable::kHotelGroups)
        columns = columns.first(columns.size() - 1);  // BookingGroup comes by its own upgrade
    return TableTest(HotelTableName(table), mode, columns);
}

int CHotelDatabase::EnsureHotelTable(HotelTable table, int hotelId)
{
    // A per-hotel table needs a positive hotel id. A global table, or an id of 0 or below, is
    // refused before any query runs.
    if (!IsPerHotelTable(table) || hotelId <= 0)
        return kDbTableCreationFailed;
    return TableTest(HotelTableName(table, hotelId), kCreate, HotelColumns(table));
}

int CHotelDatabase::AddMissingColumns(HotelTable table, int hotelId, int first, int last)
{
    const QString name = HotelTableName(table, hotelId);
    const ColumnRun columns = HotelColumns(table);
    // The range is inclusive, so first greater than last adds nothing and returns 0. The loop
    // stops at the first failing column, and the columns added before it stay, because no
    // transaction wraps the loop.
    for (int position = first; position <= last; ++position) {
        const int result = AddColumn(name, position, columns);
        if (result != kNoError)
            return result;
    }
    return kNoError;
}

int CHotelDatabase::AddConventionNameColumn()
{
    const int position = HotelColumnPosition(HotelTable::kGuestConfiguration, "ConventionName");
    // This passes hotelId 0, as the global-table calls here do. With first equal to last, exactly
    // one column is added.
    return AddMissingColumns(HotelTable::kGuestConfiguration, 0, position, position);
}

int CHotelDatabase::AddRoomBookingColumns(int hotelId)
{
    const int result =
        AddMissingColumns(HotelTable::kRoomBooking, hotelId, kFirstLaterBookingColumn, kLastLaterBookingColumn);
    if (result != kNoError)
        return result;
    return AddMissingColumns(HotelTable::kRoomBooking, hotelId, kBookingGroupIdColumn, kBookingGroupIdColumn);
}

int CHotelDatabase::AddCheckInColumns(int hotelId)
{
    return AddMissingColumns(HotelTable::kRoomCheckIn, hotelId, kFirstLaterCheckInColumn, kLastLaterCheckInColumn);
}

int CHotelDatabase::CreateHotelGroupsTable() { return EnsureGlobalTable(HotelTable::kHotelGroups, kCreate); }

int CHotelDatabase::AddBookingGroupColumn()
{
    const int position = HotelColumnPosition(HotelTable::kHotelGroups, "BookingGroup");
    return AddMissingColumns(HotelTable::kHotelGroups, 0, position, position);
}

int CHotelDatabase::EnsureGuestConventionsTable(int mode)
{
    return EnsureGlobalTable(HotelTable::kGuestConventions, mode);
}

int CHotelDatabase::EnsureCommonAreasTable(int mode) { return EnsureGlobalTable(HotelTable::kCommonAreas, mode); }

int CHotelDatabase::RecreateRoomTable(int hotelId)
{
    if (hotelId <= 0)
        return kDbTableCreationFailed;
    const QString name = HotelTableName(HotelTable::kRoomConfiguration, hotelId);
    bool exists = false;
    int result = TableExists(name, exists);
    if (result != kNoError)
        return result;
    // A failed DROP is reported as kDbTableDropFailed, and no table is created.
    if (exists && Execute(QStringLiteral("DROP TABLE ") + name) != kNoError)
        return kDbTableDropFailed;
    return CreateTable(kSharedTable, name, HotelColumns(HotelTable::kRoomConfiguration));
}

int CHotelDatabase::ReplaceRooms(int hotelId, const std::vector<RoomRecord>& rooms)
{
    // The drop, the create and every insert run inside this transaction. Any early return leaves
    // it uncommitted.
    DbTransaction transaction(*this);
    if (transaction.BeginResult() != kNoError)
        return transaction.BeginResult();
    int result = RecreateRoomTable(hotelId);
    // The loop stops at the first failing insert. An empty vector leaves a fresh empty table and
    // still commits.
    for (std::size_t i = 0; i < rooms.size() && result == kNoError; ++i)
        result = InsertRoom(hotelId, rooms[i]);
    return result == kNoError ? transaction.Commit() : result;
}

int CHotelDatabase::Execute(const QString& sql, const QVariantList& values)
{
    // The recordset is closed even when the statement failed. Every failure becomes
    // kDbStatementFailed, so the opener's own code is lost.
    const int result = OpenRecordset(sql, values);
    CloseRecordset();
    return result == kNoError ? kNoError : kDbStatementFailed;
}

int CHotelDatabase::Exists(const QString& sql, const QVariantList& values, bool& found)
{
    found = false;
    if (OpenRecordset(sql, values) != kNoError)
        return kDbStatementFailed;
    // A row counts as found only when the recordset is not at its end right after opening.
    found = !IsEof();
    CloseRecordset();
    return kNoError;
}

int CHotelDatabase::InsertReturning(const QString& sql, const QVariantList& values, const char* key, int& id)
{
    // The key is written into the statement text as a column name, while the values are bound.
    if (OpenRecordset(sql + QStringLiteral(" RETURNING ") + QLatin1String(key), values) != kNoError)
        return kDbStatementFailed;
    FieldReader row(*this);
    // With no returned row, the id stays 0 and read is false. The result is then 44 and the
    // caller's id is left untouched; id is written only after the recordset is closed and the read
    // succeeded.
    const int newId = IsEof() ? 0 : row.Int(QLatin1String(key));
    const bool read = !IsEof() && row.Ok();
    CloseRecordset();
    if (!read)
        return kDbStatementFailed;
    id = newId;
    return kNoError;
}

int CHotelDatabase::LoadRow(const QString& sql, const QVariantList& values,
                            const std::function<int(FieldReader&)>& read)
{
    if (OpenRecordset(sql, values) != kNoError)
        return kDbStatementFailed;
    // An empty result gives kDbRecordSelection, which is distinct from the 44 of a failed query.
    if (IsEof()) {
        CloseRecordset();
        return kDbRecordSelection;
    }
    FieldReader row(*this);
    const int result = read(row);
    CloseRecordset();
    if (result != kNoError)
        return result;
    // read's own code wins. A field failure recorded by the reader surfaces only when read itself
    // gave 0.
    return row.Ok() ? kNoError : row.Result();
}

int CHotelDatabase::UpdateRow(const QString& table, const RowValues& row, const char* key, int id)
{
    QVariantList values = row.values;
    // The id goes last, to fill the trailing WHERE placeholder after the row's values in
    // UpdateText's order.
    values << id;
    return Execute(row.UpdateText(table) + QStringLiteral(" WHERE %1=?").arg(QLatin1StringView(key)), values);
}

int CHotelDatabase::HideRow(const QString& table, const char* key, int id)
{
    // The table and key names are written into the text; only the id is bound.
    return Execute(QStringLiteral("UPDATE %1 SET IsVisible = 0 WHERE %2 = ?").arg(table, QLatin1StringView(key)), {id});
}

bool CHotelDatabase::ReadFirstRow(const QString& sql, const QVariantList& values,
                                  const std::function<void(FieldReader&)>& read)
{
    if (OpenRecordset(sql, values) != kNoError)
        return false;
    if (IsEof()) {
        CloseRecordset();
        return false;
    }
    FieldReader row(*this);
    read(row);
    CloseRecordset();
    // Unlike LoadRow, every failure becomes false, so a caller cannot tell a missing row from a
    // failed query.
    return row.Ok();
}

int CHotelDatabase::WithTableLock(HotelTable table, const std::function<int()>& body)
{
    return WithTableLock(table, 0, body);
}

int CHotelDatabase::WithTableLock(HotelTable table, int hotelId, const std::function<int()>& body)
{
    // The lock statement runs inside the transaction, so the lock lasts until the transaction
    // ends. When the dialect gives no lock text, the body runs without a lock.
    return InTransaction([&] {
        const QString lock = Dialect().LockTableForWrite(HotelTableName(table, hotelId));
        // The cast makes both returns of the lambda int, so its return type can be deduced.
        if (!lock.isEmpty() && Execute(lock) != kNoError)
            return static_cast<int>(kDbStatementFailed);
        return body();
    });
}

int CHotelDatabase::InTransaction(const std::function<int()>& body)
{
    DbTransaction transaction(*this);
    if (transaction.BeginResult() != kNoError)
        return transaction.BeginResult();
    const int result = body();
    // A nonzero result from the body is returned without Commit. A failed Commit returns its own
    // code.
    return result == kNoError ? transaction.Commit() : result;
}

int CHotelDatabase::ExecuteCounting(const QString& sql, const QVariantList& values, int& rows)
{
    rows = 0;
    const int result = OpenRecordset(sql, values);
    // The count is read while the recordset is still open. On failure, rows stays 0.
    if (result == kNoError)
        rows = RowsAffected();
    CloseRecordset();
    return result == kNoError ? kNoError : kDbStatementFailed;
}

int CHotelDatabase::ReadRows(const QString& sql, const QVariantList& values,
                             const std::function<int(FieldReader&)>& readRow)
{
    if (OpenRecordset(sql, values) != kNoError)
        return kDbStatementFailed;
    FieldReader row(*this);
    int result = kNoError;
    // One FieldReader serves every row. The cursor advances only after readRow and the reader both
    // succeed. A failed MoveNext also ends the walk with its code, and the first failure stops it.
    while (!IsEof() && result == kNoError) {
        result = readRow(row);
        if (result == kNoError)
            result = row.Ok() ? MoveNext() : row.Result();
    }
    CloseRecordset();
    return result == kNoError ? kNoError : result;
}

}  // namespace lodgix
