#include "listexport.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

namespace {

constexpr QStringView kLineEnd = u"\r\n";
constexpr QStringView kTab = u"\t";

// The first characters by which a spreadsheet takes a cell for a formula (tab and carriage return are
// dropped before it looks).
bool StartsLikeFormula(const QString& text)
{
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && kFormulaStarts.contains(text.front());
}

// A field as RFC 4180 has it: quoted, quotes doubled, when it holds the separator, a quote or a line break.
QString QuotedField(const QString& text, const QString& separator)
{
    const bool needsQuotes = text.contains(separator) || text.contains(u'"') || text.contains(u'\n') ||
                             text.contains(u'\r');
    if (!needsQuotes)
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// A formula whose value is the text: a spreadsheet shows it as it is, never as a number, a date or a
// formula of the text's own. A text literal of a formula holds at most 255 characters and no line break,
// so a longer text is joined from pieces ("a"&"b") and a line break is CHAR(13) or CHAR(10).
QString TextFormula(const QString& text)
{
    constexpr qsizetype kMaxLiteral = 255;
    QStringList parts;
    QString literal;
    qsizetype length = 0;
    const auto endLiteral = [&] {
        if (length > 0)
            parts << u'"' + literal + u'"';
        literal.clear();
        length = 0;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            endLiteral();
            parts << (c == u'\r' ? QStringLiteral("CHAR(13)") : QStringLiteral("CHAR(10)"));
            continue;
        }
        // A pair of surrogates stays in one piece.
        if (length == kMaxLiteral || (length == kMaxLiteral - 1 && c.isHighSurrogate()))
            endLiteral();
        literal += c;
        if (c == u'"')
            literal += c;
        ++length;
    }
    endLiteral();
    return u'=' + (parts.isEmpty() ? QStringLiteral("\"\"") : parts.join(u'&'));
}

// A cell as text for spreadsheets: the formula of the text, as one field.
QString CsvCell(const QString& text, const QString& separator) { return QuotedField(TextFormula(text), separator); }

// A cell of a CSV file as it is, unless a spreadsheet would run it: then as text.
QString PlainCsvCell(const QString& text, const QString& separator)
{
    return StartsLikeFormula(text) ? CsvCell(text, separator) : QuotedField(text, separator);
}

// A number as it is (a sign in front is no formula); anything else in the column as a plain cell.
QString NumericCsvCell(const QString& text, const QString& separator)
{
    static const QRegularExpression kNumber(QStringLiteral("^[-+]?[0-9]+([.,][0-9]+)?$"));
    return kNumber.match(text).hasMatch() && !text.contains(separator) ? text : PlainCsvCell(text, separator);
}

// A cell of a tab file: a tab or a line break inside it would move the columns or the rows.
QString TabCell(QString text)
{
    for (const QChar c : {QChar(u'\t'), QChar(u'\r'), QChar(u'\n')})
        text.replace(c, u' ');
    return text;
}

QString FormattedCell(const QString& text, ListColumnKind kind, const ListExportFormat& format)
{
    if (!format.csv)
        return TabCell(text);
    switch (kind) {
    case ListColumnKind::kText:
        return CsvCell(text, format.separator);
    case ListColumnKind::kNumeric: {
        QString number = text;
        return NumericCsvCell(number.replace(u'.', format.decimalSign), format.separator);
    }
    case ListColumnKind::kPlain:
        break;
    }
    return PlainCsvCell(text, format.separator);
}

QStringList Headings(const QAbstractItemModel& list)
{
    QStringList headings;
    for (int column = 0; column < list.columnCount(); ++column)
        headings << list.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    return headings;
}

QString CellText(const QAbstractItemModel& list, int row, int column)
{
    return list.data(list.index(row, column), Qt::DisplayRole).toString();
}

}  // namespace

QString ListSeparator(const QLocale& locale)
{
    return locale.decimalPoint() == QStringLiteral(",") ? QStringLiteral(";") : QStringLiteral(",");
}

QString ListExportText(const QAbstractItemModel& list, const QString& title, bool csv, const QString& separator)
{
    const int columns = list.columnCount();
    QString text = csv ? PlainCsvCell(title, separator) : TabCell(title);
    text += kLineEnd;
    QStringList headings;
    for (const QString& heading : Headings(list))
        headings << (csv ? PlainCsvCell(heading, separator) : TabCell(heading));
    text += headings.join(separator);
    text += kLineEnd;
    for (int row = 0; row < list.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < columns; ++column) {
            const QString cell = CellText(list, row, column);
            cells << (csv ? CsvCell(cell, separator) : TabCell(cell));
        }
        text += cells.join(separator);
        text += kLineEnd;
    }
    return text;
}

QString ListExportText(const QAbstractItemModel& list, const ListExportFormat& format)
{
    const auto kindOf = [&](int column) {
        const auto index = static_cast<std::size_t>(column);
        return index < format.kinds.size() ? format.kinds[index] : ListColumnKind::kPlain;
    };
    QString text;
    if (format.title) {
        text += format.csv ? PlainCsvCell(*format.title, format.separator) : TabCell(*format.title);
        text += kLineEnd;
    }
    // Headings are names, never numbers or texts to keep as typed.
    QStringList headings;
    for (const QString& heading : Headings(list))
        headings << (format.csv ? PlainCsvCell(heading, format.separator) : TabCell(heading));
    text += headings.join(format.separator);
    text += kLineEnd;
    for (int row = 0; row < list.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < list.columnCount(); ++column)
            cells << FormattedCell(CellText(list, row, column), kindOf(column), format);
        text += cells.join(format.separator);
        text += kLineEnd;
    }
    return text;
}

ListExportFormat ListExportFormatFor(bool csv, const QLocale& locale)
{
    ListExportFormat format;
    format.csv = csv;
    if (csv) {
        format.separator = ListSeparator(locale);
        format.decimalSign = locale.decimalPoint();
    }
    return format;
}

ListFileWrite WriteListFile(const QString& text, const QString& path)
{
    const QByteArray bytes = text.toUtf8();
    // Unbuffered: a short write shows in write()'s count, where a buffer flushed by commit() may lose its
    // tail with commit() still reporting success.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return ListFileWrite::kNotCreated;
    return file.write(bytes) == bytes.size() && file.commit() ? ListFileWrite::kWritten : ListFileWrite::kNotWritten;
}

bool WriteListExportFile(const QString& text, const QString& path)
{
    return WriteListFile(text, path) == ListFileWrite::kWritten;
}

bool ExportListToTextFile(const QAbstractItemModel& list, const QString& title, const QString& path, bool csv)
{
    const QString separator = csv ? ListSeparator() : kTab.toString();
    return WriteListExportFile(ListExportText(list, title, csv, separator), path);
}
