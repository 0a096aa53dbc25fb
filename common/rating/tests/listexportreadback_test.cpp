// Exported lists read back, with a spreadsheet's eyes, as the same rows and cell texts, whatever the cells
// hold, with both separators, and with no cell that a spreadsheet would run as a formula of its own.
#include "defaultlocale.h"
#include "listexport.h"
#include "spreadsheetcsv.h"

#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each cell tests one trap. There are both separators, each kind of line break, texts a
// spreadsheet would start as a formula (=, +, -, @, a tab before =), lone and paired quotes,
// leading zeros, empty and blank text, and non-Latin characters. Two long cells close the list,
// one ending in a character of two UTF-16 units after 254 others.
const QStringList kHostileCells = {
    QStringLiteral("Rossi, Mario"),
    QStringLiteral("richiamare; urgente"),
    QStringLiteral("prima riga\r\nseconda riga"),
    QStringLiteral("a capo\nsolo\rritorno"),
    QStringLiteral("Bianchi;=2+5;"),
    QStringLiteral("=2+5"),
    QStringLiteral("+39 06 1234"),
    QStringLiteral("-1+1"),
    QStringLiteral("@SUM(A1)"),
    QStringLiteral("\t=1"),
    QStringLiteral("\"citato\""),
    QStringLiteral("\""),
    QStringLiteral("=\"x\""),
    QStringLiteral("0039"),
    QStringLiteral(""),
    QStringLiteral("   "),
    QStringLiteral("Forlì € 😀"),
    QString(300, u'x') + QStringLiteral("\"fine"),
    QString(254, u'y') + QStringLiteral("😀"),
};

// Cell (row, column) is kHostileCells[(row + column) % size], so every column holds each trap
// once, shifted one row per column. For example, row 0 of column 1 is "richiamare; urgente".
std::unique_ptr<QStandardItemModel> HostileList(const QStringList& headings)
{
    auto list = std::make_unique<QStandardItemModel>(static_cast<int>(kHostileCells.size()), static_cast<int>(headings.size()));
    list->setHorizontalHeaderLabels(headings);
    for (int row = 0; row < kHostileCells.size(); ++row)
        for (int column = 0; column < headings.size(); ++column)
            list->setItem(row, column, new QStandardItem(kHostileCells[(row + column) % kHostileCells.size()]));
    return list;
}

// The rows as a spreadsheet shows them; a failure for a row it would split or a cell it would run.
QList<QStringList> ShownRows(const QString& text, QChar separator)
{
    // With no records, the failed EXPECT is logged and the function returns no rows, so the
    // caller's comparison fails too.
    const std::optional<QList<QStringList>> records = spreadsheetcsv::Records(text, separator);
    EXPECT_TRUE(records) << text.toStdString();
    QList<QStringList> rows;
    for (const QStringList& record : records.value_or(QList<QStringList>())) {
        QStringList row;
        for (const QString& field : record) {
            // Nothing here means a spreadsheet would evaluate the cell rather than show its text.
            const std::optional<QString> value = spreadsheetcsv::Value(field);
            EXPECT_TRUE(value) << "a cell a spreadsheet would run: " << field.toStdString();
            row << value.value_or(QString());
        }
        rows << row;
    }
    return rows;
}

// The rows a reader should see: the title row when asked for, the headings, then each cell's
// display text unchanged.
QList<QStringList> ExpectedRows(const QAbstractItemModel& list, bool withTitle, const QString& title)
{
    QList<QStringList> rows;
    if (withTitle)
        rows << QStringList{title};
    QStringList headings;
    for (int column = 0; column < list.columnCount(); ++column)
        headings << list.headerData(column, Qt::Horizontal).toString();
    rows << headings;
    for (int row = 0; row < list.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < list.columnCount(); ++column)
            cells << list.index(row, column).data().toString();
        rows << cells;
    }
    return rows;
}

struct SeparatorCase {
    const char* locale;
    QChar separator;
};
// For each locale, the separator ListSeparator must give, asserted before that separator is used
// to read the export back.
const SeparatorCase kSeparators[] = {{"it_IT", u';'}, {"en_GB", u','}};

TEST(ListExportReadBack, EveryCellAsItIsWithBothSeparators)
{
    // The title also holds a formula, both separators, quotes and a line break, so the title line
    // must read back whole as well.
    const QString title = QStringLiteral("=HYPERLINK(\"x\"); lista, \"chiamate\"\r\n2");
    const std::unique_ptr<QStandardItemModel> list =
        HostileList({QStringLiteral("Nome, cognome"), QStringLiteral("=Note"), QStringLiteral("Numero\r\n2"), QStringLiteral("Costo")});
    for (const SeparatorCase& c : kSeparators) {
        SCOPED_TRACE(c.locale);
        const QLocale locale{QString::fromLatin1(c.locale)};
        ASSERT_EQ(ListSeparator(locale), QString(c.separator));

        // The form every kind of column takes: plain, text and numeric cells alike.
        ListExportFormat format = ListExportFormatFor(true, locale);
        format.title = title;
        for (const auto kind : {ListColumnKind::kPlain, ListColumnKind::kText, ListColumnKind::kNumeric}) {
            // All four columns get the same kind, so even a numeric column filled with non-numbers
            // must read back unchanged and never run.
            format.kinds.assign(4, kind);
            EXPECT_EQ(ShownRows(ListExportText(*list, format), c.separator), ExpectedRows(*list, true, title))
                << static_cast<int>(kind);
        }
        // The form of the rating program's lists, as a file.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("lista.csv"));
        {
            // The CSV file takes the separator of the default locale, set here for the export
            // only. The file is read back as UTF-8 after the guard has restored the previous
            // default.
            const DefaultLocale guard(locale);
            ASSERT_TRUE(ExportListToTextFile(*list, title, path, true));
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(ShownRows(QString::fromUtf8(file.readAll()), c.separator), ExpectedRows(*list, true, title));
    }
}

TEST(ListExportReadBack, NumbersStayNumbers)
{
    const std::unique_ptr<QStandardItemModel> list(new QStandardItemModel(3, 1));
    list->setHorizontalHeaderLabels({QStringLiteral("Costo")});
    const QStringList numbers = {QStringLiteral("1.50"), QStringLiteral("-0.25"), QStringLiteral("12")};
    for (int row = 0; row < numbers.size(); ++row)
        list->setItem(row, 0, new QStandardItem(numbers[row]));
    ListExportFormat format = ListExportFormatFor(true, QLocale(QStringLiteral("it_IT")));
    format.kinds = {ListColumnKind::kNumeric};
    // Numeric cells stay bare, apart from taking it_IT's comma as decimal sign, so a spreadsheet
    // reads them as numbers. The leading minus of -0.25 is kept without quoting or wrapping.
    EXPECT_EQ(ListExportText(*list, format), QStringLiteral("Costo\r\n1,50\r\n-0,25\r\n12\r\n"));
}

TEST(ListExportReadBack, TabFilesKeepRowsAndColumns)
{
    const std::unique_ptr<QStandardItemModel> list = HostileList({QStringLiteral("A\tB"), QStringLiteral("C")});
    const QString text = ListExportText(*list, QStringLiteral("Titolo\r\n"), false, QStringLiteral("\t"));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // The count is the title line, the headings, one line per row, and the empty piece after the
    // last CRLF. The title's own trailing CRLF and the line breaks inside cells must therefore add
    // no lines.
    ASSERT_EQ(lines.size(), kHostileCells.size() + 3);  // title, headings, rows, and the last line's end
    // Every line after the title must hold exactly one tab for its two columns, so the tab in the
    // heading "A\tB" and the tabs in cells must not come through as separators.
    for (qsizetype i = 1; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].count(u'\t'), 1) << lines[i].toStdString();
}

}  // namespace
