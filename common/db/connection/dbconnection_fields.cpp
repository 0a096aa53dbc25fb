// CDbConnection: the columns of the current row, read as numbers, texts and dates.
#include "dbconnection.h"

#include "engineerrorcode.h"
#include "sqldate.h"

#include <QLocale>
#include <QSqlField>

#include <array>

namespace {

// The locale's short date and the time "HH:mm:ss". Lists show thousands of rows whose dates fall on a few
// days (a call's start, its end, and its duration counted from 30/12/1899): the texts of the last few days
// are kept while the locale stays the same, and the time is written directly where the locale writes
// ASCII digits (as the two locales of the suite do).
QString DateText(const OleDate& date)
{
    constexpr std::size_t kDaysKept = 4;
    struct KeptDays {
        QLocale locale = QLocale::c();
        bool asciiDigits = true;
        std::array<QDate, kDaysKept> days{};
        std::array<QString, kDaysKept> texts{};
        std::size_t next = 0;
    };
    thread_local KeptDays kept;
    const QLocale locale;
    const QDate day = date.Date();
    const QTime time = date.Time();
    if (locale != kept.locale) {
        kept = KeptDays{};
        kept.locale = locale;
        kept.asciiDigits = locale.zeroDigit() == QStringLiteral("0");
    }
    const QString* dayText = nullptr;
    for (std::size_t i = 0; i < kDaysKept && !dayText; ++i)
        if (kept.days[i] == day && !kept.texts[i].isNull())
            dayText = &kept.texts[i];
    if (!dayText) {
        const std::size_t slot = kept.next;
        kept.next = (kept.next + 1) % kDaysKept;
        kept.days[slot] = day;
        kept.texts[slot] = locale.toString(day, QLocale::ShortFormat);
        if (kept.texts[slot].isNull())
            kept.texts[slot] = QLatin1String("");
        dayText = &kept.texts[slot];
    }
    if (!kept.asciiDigits || !time.isValid())
        return *dayText + u' ' + locale.toString(time, QStringLiteral("HH:mm:ss"));
    const char16_t clock[] = {u' ',
                              char16_t(u'0' + time.hour() / 10),   char16_t(u'0' + time.hour() % 10), u':',
                              char16_t(u'0' + time.minute() / 10), char16_t(u'0' + time.minute() % 10), u':',
                              char16_t(u'0' + time.second() / 10), char16_t(u'0' + time.second() % 10)};
    QString text;
    text.reserve(dayText->size() + 9);
    text.append(*dayText).append(QStringView(clock, 9));
    return text;
}

}  // namespace

int CDbConnection::FieldIndex(const QString& field) const
{
    if (!m_query || m_eof)
        return -1;
    // Names compare without case; the exact spelling is found without making a lower-case copy.
    const auto exact = m_fieldIndex.constFind(field);
    if (exact != m_fieldIndex.constEnd())
        return exact.value();
    return m_fieldIndex.value(field.toLower(), -1);
}

int CDbConnection::GetFieldValue(const QString& field, QString& text, double& number) const
{
    return GetFieldValueAt(FieldIndex(field), &text, number);
}

int CDbConnection::GetFieldValueAt(int index, QString* text, double& number) const
{
    if (text)
        text->clear();
    number = 0;
    if (!IsColumnOfCurrentRow(index))
        return kDbStatementFailed;
    const QVariant value = Value(index);
    if (value.isNull())
        return kNoError;
    switch (value.metaType().id()) {
    // The drivers' usual types first, read as they are: a conversion through QMetaType costs more than the
    // rest of a field's read.
    case QMetaType::Int: {
        const int stored = value.value<int>();
        number = stored;
        if (text)
            *text = QString::number(stored);
        return kNoError;
    }
    case QMetaType::LongLong: {
        const qlonglong stored = value.value<qlonglong>();
        number = static_cast<double>(stored);
        if (text)
            *text = QString::number(stored);
        return kNoError;
    }
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        number = value.toDouble();
        if (text)
            *text = QString::number(value.toLongLong());
        return kNoError;
    case QMetaType::Float:
    case QMetaType::Double:
        number = value.toDouble();
        if (text)
            *text = QString::asprintf("%f", number);
        return kNoError;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        break;
    default:
        if (!IsDateColumn(index)) {
            if (text)
                *text = value.toString();
            return kNoError;
        }
        break;
    }
    const OleDate date = DateFromStored(value);
    if (!date.IsValid()) {
        if (text)
            *text = value.toString();
        return kNoError;
    }
    if (text)
        *text = DateText(date);
    number = date.Value();
    return kNoError;
}

int CDbConnection::GetFieldNumberAt(int index, double& number) const
{
    number = 0;
    if (!IsColumnOfCurrentRow(index))
        return kDbStatementFailed;
    const QVariant value = Value(index);
    // The drivers give a NULL of a number column as that type's default value, 0, which is what NULL reads
    // as: no separate test for NULL is needed for these.
    switch (value.typeId()) {
    case QMetaType::Int:
        number = *static_cast<const int*>(value.constData());
        return kNoError;
    case QMetaType::LongLong:
        number = static_cast<double>(*static_cast<const qlonglong*>(value.constData()));
        return kNoError;
    case QMetaType::Double:
        number = *static_cast<const double*>(value.constData());
        return kNoError;
    default:
        return GetFieldValueAt(index, nullptr, number);
    }
}

// Asked per value by the readers of many rows: the column count is the size of the per-column cache, with no
// call into the record.
bool CDbConnection::IsColumnOfCurrentRow(int index) const
{
    return index >= 0 && m_query && !m_eof && static_cast<std::size_t>(index) < m_dateColumn.size() &&
           (!m_onRunner || m_rowAt < m_rowsHeld);
}

bool CDbConnection::IsDateColumn(int index) const
{
    signed char& known = m_dateColumn[static_cast<std::size_t>(index)];
    if (known >= 0)
        return known == 1;
    bool date = false;
    const QSqlField field = m_record.field(index);
    // Asked from inside another call's wait, the answer is not kept: the column is asked again later.
    if (!OnRunner([&] { date = m_dialect->IsDateColumn(Database(), field.tableName(), field.name()); }))
        return false;
    known = date ? 1 : 0;
    return date;
}

int CDbConnection::GetFieldNumber(const QString& field, double& number) const
{
    number = 0;
    const int index = FieldIndex(field);
    if (!IsColumnOfCurrentRow(index))
        return kDbStatementFailed;
    const QVariant value = Value(index);
    if (value.isNull() || value.metaType().id() == QMetaType::QString)
        return kNoError;
    bool ok = false;
    const double converted = value.toDouble(&ok);
    number = ok ? converted : 0;
    return kNoError;
}

int CDbConnection::GetFieldDate(const QString& field, OleDate& date) const
{
    return GetFieldDateAt(FieldIndex(field), date);
}

int CDbConnection::GetFieldDateAt(int index, OleDate& date) const
{
    date = OleDate::Invalid();
    if (!IsColumnOfCurrentRow(index))
        return kDbStatementFailed;
    const QVariant value = Value(index);
    if (value.isNull())
        return kNoError;
    date = DateFromStored(value);
    return date.IsValid() ? kNoError : kDbStatementFailed;
}
