/*
 * Implements CSqlDatabase's connection part: opening a workstation's connection, refusing a
 * catalog of a newer layout, recording the layout, loading the PBX list from EngineConfiguration,
 * and the generic table helpers. Connect resets the per-connection state, opens, runs
 * RefuseNewerCatalog, then LoadEngineConfiguration; the layout check reads the CatalogLayout table
 * that StoreCatalogLayout writes. Each helper opens a statement on the connection's recordset,
 * reads what it needs and closes it before the next one. Failures of the connection are reported
 * as the code of the failing step.
 */
#include "sqldatabase.h"

#include "engineclaimfile.h"
#include "engineerrorcode.h"
#include "pbxrecord.h"
#include "sqlname.h"
#include "stringtable.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr char kCatalogLayoutTable[] = "CatalogLayout";
constexpr unsigned kNewerCatalogString = 19320;
constexpr unsigned kUpdateWorkstationString = 19321;

}  // namespace

CSqlDatabase::CSqlDatabase() : CSqlDatabase(DefaultDbParameters()) {}

CSqlDatabase::CSqlDatabase(const DbParameters& parameters) : CDbConnection(parameters) {}

// An engine that ends in order leaves its catalog free at once, not after its heartbeat goes stale.
CSqlDatabase::~CSqlDatabase() { LetClaimGo(); }

void CSqlDatabase::SetClock(std::function<OleDate()> clock) { m_clock = std::move(clock); }

OleDate CSqlDatabase::Now() const { return m_clock ? m_clock() : OleDate::Now(); }

void CSqlDatabase::SetMomentClock(std::function<QDateTime()> clock) { m_momentClock = std::move(clock); }

QDateTime CSqlDatabase::CurrentMoment() const
{
    // The moment clock comes first, then the OleDate clock converted, then the local clock, so a
    // test that sets only SetClock also dates what the PBX reports.
    if (m_momentClock)
        return m_momentClock();
    return m_clock ? m_clock().ToDateTime() : QDateTime::currentDateTime();
}

int CSqlDatabase::Connect(const QString& serverName)
{
    LetClaimGo();  // a client's connection serves no engine
    Close();
    // State of the previous connection goes before the open: the list count, the
    // once-per-connection table flags and the refusal text, so a failed open leaves no stale PBX
    // list.
    m_pbxCount = 0;
    m_owedTableMade = false;
    m_seenTableMade = false;
    SetRefusalText({});
    SetTarget(serverName, true);
    // Any open failure is reported as kDbNotConnected, whatever the connection gave.
    if (Open() != kNoError)
        return kDbNotConnected;
    if (const int result = RefuseNewerCatalog(); result != kNoError) {
        // Only a newer-layout refusal closes the connection; a layout that cannot be read (53)
        // returns with it still open.
        if (Refusal() == ServerRefusal::kNewerCatalog)
            Close();
        return result;
    }
    // The PBX list's load gives the connection's result.
    return LoadEngineConfiguration();
}

int CSqlDatabase::RefuseNewerCatalog()
{
    int layout = 0;
    if (const int result = ReadCatalogLayout(layout); result != kNoError)
        return result;
    if (layout <= kCatalogLayout) {
        // Only a refusal this check set is cleared; a refusal of another kind, such as
        // kServedElsewhere, stays.
        if (m_refusal == ServerRefusal::kNewerCatalog) {
            m_refusal = ServerRefusal::kNone;
            SetRefusalText({});
        }
        return kNoError;
    }
    // Written by a newer version, it may hold what this one would misread or drop: this computer's
    // programs are to be updated first, the engine's as a workstation's.
    const QString reason = LoadResString(kNewerCatalogString).arg(layout).arg(kCatalogLayout) + u'\n' +
                           LoadResString(kUpdateWorkstationString);
    m_refusal = ServerRefusal::kNewerCatalog;
    SetRefusalText(reason);
    SetLastError(reason);
    return kDbNotConnected;
}

int CSqlDatabase::ReadCatalogLayout(int& layout)
{
    // A catalog without a CatalogLayout table, or whose table holds no row, reads as layout 1.
    layout = 1;
    bool exists = false;
    if (TableExists(QString::fromLatin1(kCatalogLayoutTable), exists) != kNoError)
        return kDbTableCheckFailed;
    if (!exists)
        return kNoError;
    if (OpenRecordset(QStringLiteral("SELECT MAX(Layout) AS Layout FROM CatalogLayout")) != kNoError)
        return kDbTableCheckFailed;
    double value = 0;
    // With no row, value stays 0, which the max below turns into 1.
    const int result = IsEof() ? kNoError : GetFieldNumber(QStringLiteral("Layout"), value);
    CloseRecordset();
    if (result != kNoError)
        return kDbTableCheckFailed;
    // A stored value below 1 counts as 1; a fraction is cut toward zero, so 3.7 reads as 3.
    layout = std::max(1, static_cast<int>(value));
    return kNoError;
}

int CSqlDatabase::StoreCatalogLayout()
{
    // IF NOT EXISTS keeps an existing table and its rows.
    int result = Run(QStringLiteral("CREATE TABLE IF NOT EXISTS CatalogLayout (Layout integer)"), {},
                     kDbTableCreationFailed);
    int layout = 0;
    if (result == kNoError)
        result = ReadCatalogLayout(layout);
    // The layout is never lowered: one recorded at or above kCatalogLayout writes nothing.
    // Recorded 2 with this version's 4: a row 4 is added, and the MAX read then gives 4.
    if (result != kNoError || layout >= kCatalogLayout)
        return result;
    return Run(QStringLiteral("INSERT INTO CatalogLayout (Layout) VALUES (?)"), {kCatalogLayout}, kDbTableCreationFailed);
}

int CSqlDatabase::LoadEngineConfiguration()
{
    // Read into a list of its own: a read that fails half way leaves the list as it was last read.
    PbxEntry read[kMaxPbxCount];
    int count = 0;
    if (!IsOpen())
        return kDbNotConnected;
    if (OpenRecordset(QStringLiteral("SELECT * FROM EngineConfiguration ORDER BY ComID")) != kNoError)
        return kDbTableCheckFailed;
    while (!IsEof()) {
        // Rows beyond the list's length are not kept.
        if (count < kMaxPbxCount) {
            QString text;
            double comId = 0;
            double comNumber = 0;
            QString identifier;
            // ComID and ComNumber are read as numbers and cut to int, DeviceName as text.
            if (GetFieldValue(QStringLiteral("ComID"), text, comId) != kNoError ||
                GetFieldValue(QStringLiteral("ComNumber"), text, comNumber) != kNoError ||
                FieldText(QStringLiteral("DeviceName"), identifier) != kNoError)
                return kDbTableCheckFailed;
            PbxEntry& entry = read[count++];
            entry.comId = static_cast<int>(comId);
            entry.comNumber = static_cast<int>(comNumber);
            // A longer identifier is cut to kMaxPbxIdentifierLength characters before it names any
            // table.
            entry.identifier = identifier.left(kMaxPbxIdentifierLength);
        }
        if (MoveNext() != kNoError)
            return kDbTableCheckFailed;
    }
    CloseRecordset();
    // The whole array is copied, its default entries past count too, so entries of an earlier,
    // longer list are overwritten.
    std::copy(std::begin(read), std::end(read), std::begin(m_pbxList));
    m_pbxCount = count;
    return kNoError;
}

// An index outside 0 to count - 1 gives -1 here and an empty identifier below.
int CSqlDatabase::PbxComId(int pbx) const { return pbx >= 0 && pbx < m_pbxCount ? m_pbxList[pbx].comId : -1; }

int CSqlDatabase::PbxComNumber(int pbx) const
{
    return pbx >= 0 && pbx < m_pbxCount ? m_pbxList[pbx].comNumber : -1;
}

QString CSqlDatabase::PbxIdentifier(int pbx) const
{
    return pbx >= 0 && pbx < m_pbxCount ? m_pbxList[pbx].identifier : QString();
}

QString CSqlDatabase::PbxTableName(EngineTable table, int pbx) const
{
    const QString identifier = PbxIdentifier(pbx);
    // Empty for a table that is not per PBX or an identifier that cannot be a suffix; otherwise,
    // for example, DerivedStatus with PBX1 gives DerivedStatus_PBX1.
    if (!Table(table).perPbx || !IsValidPbxIdentifier(identifier))
        return {};
    return TableName(table) + u'_' + identifier;
}

int CSqlDatabase::CreateTable(int pbx, const QString& name, ColumnRun columns)
{
    if (!IsOpen())
        return kDbNotConnected;
    if (columns.empty())
        return kDbTableCreationFailed;
    QString table = name;
    // kSharedTable (255) keeps the name as given; any other index appends the PBX's identifier and
    // fails for an index outside the list.
    if (pbx != kSharedTable) {
        const QString identifier = PbxIdentifier(pbx);
        if (!IsValidPbxIdentifier(identifier))
            return kDbTableCreationFailed;
        table += u'_' + identifier;
    }
    // The whole name, suffix included, is checked, since names go into the statement as text and
    // cannot be bound.
    if (!IsValidSqlName(table))
        return kDbTableCreationFailed;
    QStringList definitions;
    for (const ColumnDefinition& column : columns) {
        const QString columnName = QString::fromLatin1(column.name);
        if (!IsValidSqlName(columnName))
            return kDbTableCreationFailed;
        definitions << columnName + u' ' + Dialect().ColumnType(QString::fromLatin1(column.type));
    }
    return Run(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, definitions.join(u',')), {}, kDbTableCreationFailed);
}

int CSqlDatabase::TableExists(const QString& name, bool& exists)
{
    exists = false;
    if (!IsOpen())
        return kDbNotConnected;
    const SqlStatement presence = Dialect().TablePresence(name);
    if (OpenRecordset(presence.sql, presence.values) != kNoError)
        return kDbTableCheckFailed;
    exists = !IsEof();
    CloseRecordset();
    return kNoError;
}

int CSqlDatabase::EnsureTable(const QString& name, ColumnRun columns)
{
    bool exists = false;
    const int result = TableExists(name, exists);
    if (result != kNoError)
        return result;
    // Only a missing table is made; an existing one is not compared with the columns.
    return exists ? kNoError : CreateTable(kSharedTable, name, columns);
}

int CSqlDatabase::AddColumn(const QString& table, int position, ColumnRun columns)
{
    if (!IsOpen())
        return kDbNotConnected;
    // A position outside the run, or an invalid table name, fails before any statement runs.
    if (position < 0 || position >= static_cast<int>(columns.size()) || !IsValidSqlName(table))
        return kDbTableUpdateFailed;
    const ColumnDefinition& column = columns[static_cast<std::size_t>(position)];
    const QString columnName = QString::fromLatin1(column.name);
    // Only a missing column is added: a failed ALTER would also end an open transaction on PostgreSQL.
    const SqlStatement presence = Dialect().ColumnPresence(table, columnName);
    if (OpenRecordset(presence.sql, presence.values) != kNoError)
        return kDbTableCheckFailed;
    const bool present = !IsEof();
    CloseRecordset();
    if (present)
        return kNoError;
    return Run(Dialect().AddColumn(table, columnName, QString::fromLatin1(column.type)), {}, kDbTableUpdateFailed);
}

int CSqlDatabase::ListTables(QStringList& names)
{
    names.clear();
    if (!IsOpen())
        return kDbNotConnected;
    const SqlStatement list = Dialect().TableList();
    if (OpenRecordset(list.sql, list.values) != kNoError)
        return kDbTableCheckFailed;
    while (!IsEof()) {
        QString name;
        // The dialect's list statement must give the table's name in a column called name.
        if (FieldText(QStringLiteral("name"), name) != kNoError || MoveNext() != kNoError)
            return kDbTableCheckFailed;
        names << name;
    }
    CloseRecordset();
    return kNoError;
}

int CSqlDatabase::Run(const QString& sql, const QVariantList& values, int failure)
{
    // The rows are discarded; a failure comes back as the caller's code for the step, not the
    // driver's.
    const int result = OpenRecordset(sql, values);
    CloseRecordset();
    return result == kNoError ? kNoError : failure;
}

int CSqlDatabase::FieldByte(const QString& field, quint8& value)
{
    QString text;
    double number = 0;
    if (GetFieldValue(field, text, number) != kNoError)
        return kDbTableCheckFailed;
    // Floored, low byte kept: 300.7 becomes 300, stored as 44; -1.5 becomes -2, stored as 254.
    value = PbxRecord::FlooredLowByte(number);
    return kNoError;
}

int CSqlDatabase::FieldText(const QString& field, QString& value)
{
    double number = 0;
    return GetFieldValue(field, value, number) == kNoError ? kNoError : kDbTableCheckFailed;
}

QString FitColumn(const QString& text, const ColumnDefinition& column)
{
    const int width = VarcharWidth(column);
    // A null text is stored as an empty one; a width that is not positive leaves the text whole,
    // and width 50 cuts a 60-character text to its first 50.
    if (text.isNull())
        return QStringLiteral("");  // an empty text, never NULL
    return width > 0 && text.size() > width ? text.left(width) : text;
}

QString ColumnList(ColumnRun columns)
{
    // Names in run order, joined by commas without spaces.
    QStringList names;
    for (const ColumnDefinition& column : columns)
        names << QString::fromLatin1(column.name);
    return names.join(u',');
}
