/*
 * Holds the column definitions of the operator console's shared tables as constant arrays and
 * hands each out as a ColumnRun, the form that CSqlDatabase::CreateTable and AddColumn take to
 * build or extend a table. The order of each array is the order of the table's columns.
 */
#include "operatorconsoletables.h"

namespace {

// Types are written in a generic form; CreateTable passes each through the dialect's ColumnType
// before it goes into the statement.
constexpr ColumnDefinition kAlarmEventsNew[] = {
    {"PbxIdentifier", "smallint"}, {"TipoOggetto", "smallint"}, {"IndiceOggetto", "smallint"},
    {"TipoAllarme", "smallint"},   {"Ora", "datetime"},         {"OraRisposta", "datetime"},
    {"Esito", "smallint"},         {"IndiceDerivato", "smallint"},
};

constexpr ColumnDefinition kInternalMessage[] = {
    {"IDMessage", "integer not null identity"}, {"PbxIdentifier", "smallint"}, {"Source", "smallint"},
    {"Dest", "smallint"}, {"MessageDate", "datetime"}, {"MessageText", "varchar(512)"}, {"IsRead", "smallint"},
    {"DestPbxIdentifier", "smallint"},
};

// A run of one column, AddColumn's position 0; NOT NULL DEFAULT 0 gives the rows already stored
// the value 0.
constexpr ColumnDefinition kInternalMessageUpgrade[] = {
    {"DestPbxIdentifier", "smallint NOT NULL DEFAULT 0"},
};

constexpr ColumnDefinition kNewNotes[] = {
    {"IDNote", "integer not null identity"}, {"PbxIdentifier", "smallint"}, {"IndiceDerivato", "smallint"},
    {"DataNota", "datetime"}, {"Link", "smallint"}, {"Numero", "varchar(50)"}, {"Nota", "varchar(512)"},
};

}  // namespace

namespace OperatorConsoleTables {
// Each run covers the whole array, so a column added to an array here is also in every table made
// from it afterwards.
ColumnRun AlarmEventsNew() { return kAlarmEventsNew; }
ColumnRun InternalMessage() { return kInternalMessage; }
ColumnRun NewNotes() { return kNewNotes; }
ColumnRun InternalMessageUpgrade() { return kInternalMessageUpgrade; }
}  // namespace OperatorConsoleTables
