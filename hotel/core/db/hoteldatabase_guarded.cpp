// CHotelDatabase: writes of a record that a window read earlier. Several workstations share the catalog;
// a window's copy may be old, so its write first makes sure, in the transaction that writes, that the
// stored row is still the one the window read.
#include "hoteldatabase.h"

#include "engineerrorcode.h"
#include "fieldreader.h"
#include "sqldate.h"
#include "statementtext.h"

#include <QByteArray>

namespace lodgix {

namespace {

enum class ValueKind { kText, kInteger, kAmount, kDate };

ValueKind KindOf(HotelTable table, const QString& column)
{
    for (const ColumnDefinition& definition : HotelColumns(table)) {
        if (column.compare(QLatin1String(definition.name), Qt::CaseInsensitive) != 0)
            continue;
        const QByteArray type(definition.type);
        if (type.startsWith("varchar"))
            return ValueKind::kText;
        if (type == kAmountType)
            return ValueKind::kAmount;
        if (type == kDateType)
            return ValueKind::kDate;
        return ValueKind::kInteger;
    }
    return ValueKind::kText;
}

// Whether the stored field holds the value as read, in the form a write binds it. Texts are compared
// exactly (the database compares them without case, a correction of case is a change all the same),
// amounts to the cent, dates to the second, NULL as 0 or an empty text, as the readers give it.
bool SameValue(FieldReader& row, const QString& column, ValueKind kind, const QVariant& asRead)
{
    switch (kind) {
    case ValueKind::kText: return row.Text(column) == asRead.toString();
    case ValueKind::kInteger: return row.Int(column) == asRead.toLongLong();
    case ValueKind::kDate: return SqlDateText(row.Date(column)) == asRead.toString();
    case ValueKind::kAmount: {
        const QString stored = row.Text(column);
        Money storedAmount;
        Money readAmount;
        if (Money::FromText(stored.isEmpty() ? QStringLiteral("0") : stored, storedAmount) &&
            Money::FromText(asRead.toString().isEmpty() ? QStringLiteral("0") : asRead.toString(), readAmount))
            return storedAmount == readAmount;
        return stored == asRead.toString();
    }
    }
    return false;
}

}  // namespace

int CHotelDatabase::StoredRowMatches(HotelTable table, int hotelId, const char* key, int id, const RowValues& asRead)
{
    const bool hides = HotelColumnPosition(table, "IsVisible") >= 0;
    const int result = LoadRow(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
                                   .arg(HotelTableName(table, hotelId), QLatin1StringView(key)),
                               {id}, [&](FieldReader& row) {
                                   if (hides && row.Int(QStringLiteral("IsVisible")) == 0)
                                       return row.Ok() ? kRecordRemoved : row.Result();
                                   for (qsizetype i = 0; i < asRead.columns.size(); ++i) {
                                       const QString& column = asRead.columns[i];
                                       // Visibility was answered above; a write makes the row visible.
                                       if (column.compare(QLatin1String("IsVisible"), Qt::CaseInsensitive) == 0)
                                           continue;
                                       if (!SameValue(row, column, KindOf(table, column), asRead.values[i]))
                                           return row.Ok() ? kRecordChanged : row.Result();
                                   }
                                   return static_cast<int>(kNoError);
                               });
    return result == kDbRecordSelection ? kRecordRemoved : result;
}

int CHotelDatabase::WriteIfUnchanged(HotelTable table, int hotelId, const char* key, int id, const RowValues& asRead,
                                     const std::function<int()>& write)
{
    return WithTableLock(table, hotelId, [&] {
        const int result = StoredRowMatches(table, hotelId, key, id, asRead);
        return result == kNoError ? write() : result;
    });
}

}  // namespace lodgix
