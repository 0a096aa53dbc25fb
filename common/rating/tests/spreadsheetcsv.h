#pragma once

// Reads a CSV file back as a spreadsheet would, to check what the list export writes: the records as
// RFC 4180 has them (strict: a quote only opens a field, and a quoted field ends at a separator or a line
// end), then each field's value, where a formula may only be a text made of literals and CHAR(n)
// joined by "&": anything else that a spreadsheet would run counts as a fault.

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

namespace spreadsheetcsv {

// The records of the text; nothing when its quoting is broken. Lines end in CR LF; a CR or LF alone also
// ends one, as spreadsheets take it.
inline std::optional<QList<QStringList>> Records(const QString& text, QChar separator)
{
    QList<QStringList> records;
    QStringList fields;
    QString field;
    qsizetype i = 0;
    bool quotedField = false;
    const auto endField = [&] {
        fields << field;
        field.clear();
        quotedField = false;
    };
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == u'"' && field.isEmpty() && !quotedField) {
            quotedField = true;
            ++i;
            for (;;) {
                if (i >= text.size())
                    return std::nullopt;  // a quoted field never closed
                if (text.at(i) == u'"') {
                    if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text.at(i++);
            }
            if (i < text.size() && text.at(i) != separator && text.at(i) != u'\r' && text.at(i) != u'\n')
                return std::nullopt;  // text after the closing quote
            continue;
        }
        if (c == u'"')
            return std::nullopt;  // a quote inside an unquoted field
        if (c == separator) {
            endField();
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            endField();
            records << fields;
            fields.clear();
            i += (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ? 2 : 1;
        } else {
            field += c;
            ++i;
        }
    }
    if (!field.isEmpty() || !fields.isEmpty() || quotedField) {
        endField();
        records << fields;
    }
    return records;
}

// What a spreadsheet shows for a field: a text formula's value, a number or a text as it is; nothing for a
// field that it would run as any other formula.
inline std::optional<QString> Value(const QString& field)
{
    if (field.isEmpty())
        return field;
    if (field.front() == u'=') {
        static const QRegularExpression piece(QStringLiteral(R"re(\G(?:"((?:[^"]|"")*)"|CHAR\((10|13)\))(&|$))re"));
        QString value;
        qsizetype at = 1;
        while (at < field.size()) {
            const QRegularExpressionMatch match = piece.match(field, at);
            if (!match.hasMatch())
                return std::nullopt;
            constexpr qsizetype kMaxLiteral = 255;  // the longest text literal of a formula
            if (match.capturedLength(2) > 0) {
                value += QChar(char16_t(match.captured(2).toInt()));
            } else {
                const QString literal = match.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\""));
                if (literal.size() > kMaxLiteral)
                    return std::nullopt;
                value += literal;
            }
            at = match.capturedEnd(0);
            if (match.capturedLength(3) == 0 && at < field.size())
                return std::nullopt;
        }
        return at == field.size() && at > 1 ? std::optional<QString>(value) : std::nullopt;
    }
    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9]+([.,][0-9]+)?$"));
    if (QStringLiteral("+-@\t\r").contains(field.front()) && !number.match(field).hasMatch())
        return std::nullopt;
    return field;
}

}  // namespace spreadsheetcsv
