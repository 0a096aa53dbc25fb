#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <vector>

// How a stored column is compared with its value as read: texts exactly (the database compares them
// without case, a correction of case is a change all the same), numbers as whole numbers, amounts to the
// hundredth from their decimal text, date-times to the second as ISO text. NULL reads as 0 or an empty text.
enum class StoredKind { kText, kInteger, kAmount, kDate };

// A record as a window or command read it: the row of `table` that its key columns name, and the columns
// its write would change, with their values as read (in the form the write binds them).
struct GuardedRow {
    struct Column {
        QString name;
        StoredKind kind = StoredKind::kText;
        QVariant asRead;
    };

    QString table;
    QStringList keyColumns;
    QVariantList keyValues;
    // A column that hides a row when it holds 0 (rows kept, hidden); empty when the table hides none.
    QString visibleColumn;
    std::vector<Column> columns;
    // Rows the record hangs on, as read with it (the room whose telephone an extension's record is): the
    // write checks them in its transaction too, and one no longer as read refuses it.
    std::vector<GuardedRow> hangsOn;
    // Rows that must not be there when the record is written (an open stay in the room whose telephone a
    // change switches off): each names its table, its key and a further condition; the write checks in its
    // transaction that none is there, and one that is refuses it.
    std::vector<GuardedRow> absent;
    // The further condition on the rows the key names, for a row of `absent` ("CheckOutDate IS NULL").
    QString condition;

    void AddKey(const QString& column, const QVariant& value)
    {
        keyColumns << column;
        keyValues << value;
    }
    void Add(const QString& column, StoredKind kind, const QVariant& asRead) { columns.push_back({column, kind, asRead}); }
};
