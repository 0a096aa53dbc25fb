// A list of any cells exported as CSV reads back, with a spreadsheet's eyes, as the same rows and cells,
// with both separators and every kind of column, and none of its cells runs as a formula of its own. The
// input is the cells: rows split at 0x1E, cells at 0x1F; the first row is the headings.
#include "listexport.h"
#include "spreadsheetcsv.h"

#include <QStandardItemModel>

#include <cstdlib>

namespace {

QList<QStringList> ShownRows(const QString& text, QChar separator)
{
    const std::optional<QList<QStringList>> records = spreadsheetcsv::Records(text, separator);
    if (!records)
        std::abort();
    QList<QStringList> rows;
    for (const QStringList& record : *records) {
        QStringList row;
        for (const QString& field : record) {
            const std::optional<QString> value = spreadsheetcsv::Value(field);
            if (!value)
                std::abort();
            row << *value;
        }
        rows << row;
    }
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QList<QStringList> cells;
    qsizetype columns = 1;
    for (const QString& row : input.split(QChar(0x1E))) {
        cells << row.split(QChar(0x1F));
        columns = qMax(columns, cells.back().size());
    }
    for (QStringList& row : cells)
        while (row.size() < columns)
            row << QString();
    QStandardItemModel list(static_cast<int>(cells.size() - 1), static_cast<int>(columns));
    list.setHorizontalHeaderLabels(cells.front());
    QList<QStringList> expected = {cells.front()};
    for (qsizetype row = 1; row < cells.size(); ++row) {
        for (qsizetype column = 0; column < columns; ++column)
            list.setItem(static_cast<int>(row - 1), static_cast<int>(column), new QStandardItem(cells[row][column]));
        expected << cells[row];
    }
    static const QLocale locales[] = {QLocale(QStringLiteral("it_IT")), QLocale(QStringLiteral("en_GB"))};
    for (const QLocale& locale : locales) {
        ListExportFormat format = ListExportFormatFor(true, locale);
        for (const auto kind : {ListColumnKind::kPlain, ListColumnKind::kText}) {
            format.kinds.assign(static_cast<std::size_t>(columns), kind);
            if (ShownRows(ListExportText(list, format), format.separator.front()) != expected)
                std::abort();
        }
    }
    return 0;
}
