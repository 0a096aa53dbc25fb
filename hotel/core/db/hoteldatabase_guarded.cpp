// CHotelDatabase: writes of a record that a window read earlier. Several workstations share the catalog;
// a window's copy may be old, so its write first makes sure, in the transaction that writes, that the
// stored row is still the one the window read.
#include "hoteldatabase.h"

#include "engineerrorcode.h"
#include "statementtext.h"

#include <QByteArray>

namespace lodgix {

static_assert(CHotelDatabase::kRecordChanged == CSqlDatabase::kRecordChanged &&
                  CHotelDatabase::kRecordRemoved == CSqlDatabase::kRecordRemoved,
              "the hotel's windows name the results of the shared check");

namespace {

StoredKind KindOf(HotelTable table, const QString& column)
{
    for (const ColumnDefinition& definition : HotelColumns(table)) {
        if (column.compare(QLatin1String(definition.name), Qt::CaseInsensitive) != 0)
            continue;
        const QByteArray type(definition.type);
        if (type.startsWith("varchar"))
            return StoredKind::kText;
        if (type == kAmountType)
            return StoredKind::kAmount;
        if (type == kDateType)
            return StoredKind::kDate;
        return StoredKind::kInteger;
    }
    return StoredKind::kText;
}

// The hotel's record as read, in the shared check's terms. Visibility is answered by the check itself;
// a write makes the row visible, so IsVisible is not compared as a value.
GuardedRow HotelRowAsRead(HotelTable table, int hotelId, const char* key, int id, const RowValues& asRead)
{
    GuardedRow row;
    row.table = HotelTableName(table, hotelId);
    row.AddKey(QLatin1String(key), id);
    if (HotelColumnPosition(table, "IsVisible") >= 0)
        row.visibleColumn = QStringLiteral("IsVisible");
    for (qsizetype i = 0; i < asRead.columns.size(); ++i) {
        const QString& column = asRead.columns[i];
        if (column.compare(QLatin1String("IsVisible"), Qt::CaseInsensitive) != 0)
            row.Add(column, KindOf(table, column), asRead.values[i]);
    }
    return row;
}

}  // namespace

int CHotelDatabase::StoredRowMatches(HotelTable table, int hotelId, const char* key, int id, const RowValues& asRead)
{
    return CSqlDatabase::StoredRowMatches(HotelRowAsRead(table, hotelId, key, id, asRead));
}

int CHotelDatabase::WriteIfUnchanged(HotelTable table, int hotelId, const char* key, int id, const RowValues& asRead,
                                     const std::function<int()>& write)
{
    return CSqlDatabase::WriteIfUnchanged(HotelRowAsRead(table, hotelId, key, id, asRead), write);
}

}  // namespace lodgix
