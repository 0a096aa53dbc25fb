#pragma once

class QSqlDatabase;
struct sqlite3;

// The SQLite handle under an open Qt connection; null for a closed connection or another driver's.
sqlite3* SqliteHandle(const QSqlDatabase& database);
