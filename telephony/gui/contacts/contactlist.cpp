/*
 * Shared helpers for the contact lists: they add headed columns, size them, read a row's texts and
 * the selected row indices, and fill the search combos. They also turn database save results and
 * search failures into message boxes. Headings come from one table in column order, so a column
 * count passed in may not exceed ContactList::kColumns.
 */
#include "contactlist.h"

#include "errorbox.h"
#include "sortlistctrl.h"
#include "sqldatabase.h"
#include "stringtable.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMessageBox>

namespace {

// Headings in column order: Nome ... Fax ufficio, Utente, Condiviso, Modificabile.
constexpr unsigned kHeadings[ContactList::kColumns] = {10069, 10070, 10071, 10072, 10073, 10074, 10075,
                                                       1227,  10076, 10077, 10082, 10083, 10080, 10081,
                                                       10078, 10079, 10107, 10105, 10106};
constexpr int kSearchFields = 8;  // the columns a search may take; the ninth item searches the numbers
constexpr unsigned kSearchBy = 10100;
constexpr unsigned kNumbersItem = 10108;
constexpr unsigned kBooks[] = {10101, 10102, 10103};
constexpr int kColumnMargin = 4;
constexpr int kColumnShare = 10;
constexpr unsigned kCannotChange = 10089;
constexpr unsigned kNumberBelongsTo = 10090;
constexpr unsigned kMadeReadOnlyBy = 10091;
constexpr unsigned kQueryError = 15044;
constexpr unsigned kContactChangedElsewhere = 60742;
constexpr unsigned kContactRemovedElsewhere = 60743;
constexpr unsigned kFirstErrorString = 15000;
constexpr unsigned kErrorCodeLabel = 10013;
const QString kClosingQuote = QStringLiteral("\"");

}  // namespace

namespace ContactList {

void AddColumns(CSortListCtrl& list, int count)
{
    for (int column = 0; column < count; ++column)
        list.InsertColumn(column, LoadResString(kHeadings[column]), CSortListCtrl::kText);
}

void FitColumns(CSortListCtrl& list)
{
    // Every column gets a tenth of the viewport width less a margin; a 1000-pixel viewport gives
    // 1000 / 10 - 4 = 96 pixels each.
    const int width = list.viewport()->width() / kColumnShare - kColumnMargin;
    for (int column = 0; column < list.columnCount(); ++column)
        list.setColumnWidth(column, width);
}

QStringList RowTexts(const CSortListCtrl& list, int row, int count)
{
    QStringList texts;
    for (int column = 0; column < count; ++column)
        texts << list.ItemText(row, column);
    return texts;
}

QList<int> SelectedRows(const CSortListCtrl& list)
{
    QList<int> rows;
    // Every top-level row is checked, so the indices come out in ascending order.
    for (int row = 0; row < list.ItemCount(); ++row)
        if (list.topLevelItem(row)->isSelected())
            rows << row;
    return rows;
}

void FillSearchCombos(QComboBox& field, QComboBox& book, int selectedBook)
{
    const QString searchBy = LoadResString(kSearchBy);
    for (int column = 0; column < kSearchFields; ++column)
        field.addItem(searchBy + LoadResString(kHeadings[column]));
    // The numbers item sits at index 8, after the eight field items.
    field.addItem(searchBy + LoadResString(kNumbersItem));
    field.setCurrentIndex(0);
    for (unsigned text : kBooks)
        book.addItem(LoadResString(text));
    // selectedBook indexes the three book entries just added.
    book.setCurrentIndex(selectedBook);
}

void ShowRefusal(QWidget* parent, int result, const QString& name, const QString& other)
{
    QString text;
    // other is the contact owning the number or the one who made the contact read-only, depending
    // on the result. Any result not listed gets the generic query error.
    if (result == kNumberTaken)
        text = LoadResString(kCannotChange) + name + LoadResString(kNumberBelongsTo) + other + kClosingQuote;
    else if (result == kContactClosed || result == kContactKept)
        text = LoadResString(kCannotChange) + name + LoadResString(kMadeReadOnlyBy) + other + kClosingQuote;
    else if (result == CSqlDatabase::kRecordChanged)
        text = LoadResString(kCannotChange) + name + LoadResString(kContactChangedElsewhere);
    else if (result == CSqlDatabase::kRecordRemoved)
        text = LoadResString(kCannotChange) + name + LoadResString(kContactRemovedElsewhere);
    else
        text = LoadResString(kQueryError);
    QMessageBox::critical(parent, LoadResString(kProgramNameString), text);
}

void ShowSearchFailure(int result)
{
    // Only the low byte of the result picks the error string, offset from kFirstErrorString; for
    // example, 258 becomes 2 and selects string 15002.
    const auto code = static_cast<std::uint8_t>(result);
    ShowErrorBox(LoadResString(kProgramNameString), LoadResString(kFirstErrorString + code), code, QString(),
                 kErrorCodeLabel);
}

}  // namespace ContactList
