// CSqlDatabase: updates of the state tables as the PBX's events arrive.
#include "sqldatabase.h"

#include "engineerrorcode.h"
#include "pbxrecord.h"
#include "sqldate.h"

using namespace PbxRecord;

namespace {

// The state table of an object type: extensions, lines and entry phones have one.
bool StateTable(int objectType, EngineTable& table)
{
    // Only these three types map to a state table; any other type, a relay among them, returns
    // false, and the update fails with kDbTableUpdateFailed before any SQL is built.
    switch (objectType) {
    case kObjectExtension:
        table = EngineTable::kDerivedStatus;
        return true;
    case kObjectLine:
        table = EngineTable::kLineStatus;
        return true;
    case kObjectEntryPhone:
        table = EngineTable::kEntryPhoneStatus;
        return true;
    default:
        return false;
    }
}

// Finds a column's definition by name for FitColumn and VarcharWidth; a name the table lacks gives
// its first column.
const ColumnDefinition& Column(EngineTable table, const char* name)
{
    for (const ColumnDefinition& column : Table(table).columns)
        if (qstrcmp(column.name, name) == 0)
            return column;
    return Table(table).columns.front();
}

}  // namespace

// The shared path of the single-object updates: assignments is a run of Col=? pieces, the values
// are bound in their order, and the index is appended last for IndiceOggetto=?. For example,
// SetObjectState(pbx, kObjectLine, 5, 3) runs UPDATE on the line status table with SET Stato=?
// WHERE IndiceOggetto=?, binding 3 and then 5.
int CSqlDatabase::UpdateObjectColumns(int pbx, int objectType, int index, const QString& assignments,
                                      const QVariantList& values)
{
    if (!IsOpen())
        return kDbNotConnected;
    EngineTable table;
    if (!StateTable(objectType, table))
        return kDbTableUpdateFailed;
    // An empty name means this PBX has no such table, so no statement is built with it.
    const QString name = PbxTableName(table, pbx);
    if (name.isEmpty())
        return kDbTableUpdateFailed;
    return Run(QStringLiteral("UPDATE %1 SET %2 WHERE IndiceOggetto=?").arg(name, assignments),
               QVariantList(values) << index, kDbTableUpdateFailed);
}

int CSqlDatabase::UpdateObjectLink(int pbx, int objectType, int index, int linkType, int linkIndex)
{
    return UpdateObjectColumns(pbx, objectType, index, QStringLiteral("Link=?,IndiceLink=?"), {linkType, linkIndex});
}

int CSqlDatabase::SetObjectState(int pbx, int objectType, int index, int state)
{
    return UpdateObjectColumns(pbx, objectType, index, QStringLiteral("Stato=?"), {state});
}

// Takes a three-byte event of type, index and state; bytes past the third are ignored, and a
// shorter array fails before any byte is read.
int CSqlDatabase::UpdateObjectState(int pbx, const QByteArray& typeIndexState)
{
    if (!IsOpen())
        return kDbNotConnected;
    if (typeIndexState.size() < 3)
        return kDbTableUpdateFailed;
    // Read through quint8 so that a byte such as 0xC8 gives 200, not a negative number.
    const auto byte = [&typeIndexState](int i) { return static_cast<int>(static_cast<quint8>(typeIndexState.at(i))); };
    return SetObjectState(pbx, byte(0), byte(1), byte(2));
}

int CSqlDatabase::ClearDialledDigits(int pbx, int extension)
{
    return UpdateObjectColumns(pbx, kObjectExtension, extension, QStringLiteral("Digits=?"), {QStringLiteral("")});
}

int CSqlDatabase::AppendDialledDigits(int pbx, int extension, const QString& digits)
{
    return AddDialledDigits(pbx, extension, digits, false);
}

int CSqlDatabase::PrependDialledDigits(int pbx, int extension, const QString& digits)
{
    return AddDialledDigits(pbx, extension, digits, true);
}

int CSqlDatabase::AddDialledDigits(int pbx, int extension, const QString& digits, bool first)
{
    if (!IsOpen())
        return kDbNotConnected;
    const QString name = PbxTableName(EngineTable::kDerivedStatus, pbx);
    if (name.isEmpty())
        return kDbTableUpdateFailed;
    // One statement: the engine clears the digits at a call's end while the operator console appends
    // those it dials, each on its own connection, and a read before the write would undo the clear.
    // FitColumn also makes a null text empty: a NULL bound here would make the whole column NULL.
    const ColumnDefinition& column = Column(EngineTable::kDerivedStatus, "Digits");
    // The stored digits join the new ones on the side chosen by first, and COALESCE reads a NULL
    // column as empty. With Digits "12" and digits "3", an append gives "123" and a prepend gives
    // "312".
    const QString joined = first ? QStringLiteral("? || COALESCE(Digits,'')") : QStringLiteral("COALESCE(Digits,'') || ?");
    // SUBSTR cuts the joined text to the column's width: with a width of 4, appending "5" to
    // "1234" keeps "1234". The placeholder inside joined comes first, then the extension.
    const int result =
        OpenRecordset(QStringLiteral("UPDATE %1 SET Digits=SUBSTR(%2, 1, %3) WHERE IndiceOggetto=?")
                          .arg(name, joined)
                          .arg(VarcharWidth(column)),
                      {FitColumn(digits, column), extension});
    // A statement that changed no row, as for an extension the table lacks, counts as a failure.
    const int rows = result == kNoError ? RowsAffected() : 0;
    CloseRecordset();
    return rows > 0 ? kNoError : kDbTableUpdateFailed;
}

int CSqlDatabase::ClearLineCallerId(int pbx, int line)
{
    return UpdateObjectColumns(pbx, kObjectLine, line, QStringLiteral("CallerID=?"), {QStringLiteral("")});
}

int CSqlDatabase::SetLineCallerId(int pbx, int line, const QString& callerId)
{
    // The caller ID is cut to the CallerID column's width before it is bound.
    return UpdateObjectColumns(pbx, kObjectLine, line, QStringLiteral("CallerID=?"),
                               {FitColumn(callerId, Column(EngineTable::kLineStatus, "CallerID"))});
}

int CSqlDatabase::UpdateRing(int pbx, int extension, int ringType, int linkType, int linkIndex)
{
    return UpdateObjectColumns(pbx, kObjectExtension, extension, QStringLiteral("TipoRing=?,Link=?,IndiceLink=?"),
                               {ringType, linkType, linkIndex});
}

int CSqlDatabase::UpdateHandset(int pbx, int extension, int state)
{
    return UpdateObjectColumns(pbx, kObjectExtension, extension, QStringLiteral("MicroTelefono=?"), {state});
}

// The wake-up record holds the extension's index at byte 0, the enabled flag at byte 1, and hour,
// minute and second at bytes 2 to 4.
int CSqlDatabase::UpdateWakeUp(int pbx, const QByteArray& wakeUp, WakeUpSeen seen)
{
    if (!IsOpen())
        return kDbNotConnected;
    if (wakeUp.size() < kWakeUpSize)
        return kDbRowInsertFailed;
    const auto byte = [&wakeUp](int i) { return static_cast<int>(static_cast<quint8>(wakeUp.at(i))); };
    // The wake-up time is kept on 1 January 2000.
    const OleDate time(2000, 1, 1, byte(2), byte(3), byte(4));
    // An impossible time, such as hour 25, is refused before anything is written.
    if (!time.IsValid())
        return kDbRowInsertFailed;
    const int updated = UpdateObjectColumns(pbx, kObjectExtension, byte(0), QStringLiteral("SvegliaAbilita=?,OraSveglia=?"),
                                            {byte(1), SqlDateText(time)});
    // NoteWakeUpsSeen runs only after a successful update when seen is not kNotOnPbx, and its
    // result is then returned; otherwise the update's own result is.
    return updated != kNoError || seen == WakeUpSeen::kNotOnPbx ? updated : NoteWakeUpsSeen(pbx);
}
