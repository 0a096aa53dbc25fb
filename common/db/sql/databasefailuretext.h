#pragma once

#include <QString>

class CDbConnection;

// The lines a start's error box adds when the catalog could not be opened: the server's own reason (the
// connection's last error) and what to change. Empty when there is no reason to give.
QString DatabaseFailureText(const QString& lastError);

// What failed at the connection's last failure, and what to do, for the lines a message adds under its
// own text: the database server not answering, the SQLite catalog's file or folder not writable, the
// credentials refused. Empty when the failure names none of them (a refused statement says nothing more).
QString DatabaseFailureCause(const CDbConnection& connection);

// The cause of a save that writes the catalog and files of a folder (a bill's documents): the folder out
// of reach or not writable, else the database's cause. Empty when neither names one.
QString SaveFailureCause(const CDbConnection& connection, const QString& folder = {});
