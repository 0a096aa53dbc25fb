// CDbConnection: statements run (prepared and kept, run once more on a new connection, tried again while
// another workstation's lock keeps them out) and the connection's own statements.
#include "dbconnection.h"

#include "engineerrorcode.h"
#include "postgreslockwait.h"
#include "sqlitebusywait.h"
#include "sqlitefilefollow.h"

#include <QSqlError>

#include <utility>

namespace {

// Prepared statements kept per connection; the engine uses a few dozen texts per PBX.
constexpr qsizetype kMaxPreparedStatements = 256;

// A statement that changes nothing stored: run again on a new connection it does no harm.
bool OnlyReads(const QString& sql)
{
    const QString head = sql.trimmed().left(7).toUpper();
    return head.startsWith(QStringLiteral("SELECT ")) || head.startsWith(QStringLiteral("SHOW "));
}

bool ChangesSchema(const QString& sql)
{
    const QString head = sql.trimmed().left(6).toUpper();
    return head.startsWith(QStringLiteral("CREATE")) || head.startsWith(QStringLiteral("DROP")) ||
           head.startsWith(QStringLiteral("ALTER"));
}

}  // namespace

int CDbConnection::OpenRecordset(const QString& sql, const QVariantList& values)
{
    // Whatever runs while a statement waits for the catalog (the window's events) must leave the connection
    // alone: SQLite cannot take a second statement from inside its wait.
    if (IsInBusyWait()) {
        m_lastError = QStringLiteral("the connection is waiting for the catalog");
        return kDbStatementFailed;
    }
    if (m_statementsHeld) {
        m_lastError = QStringLiteral("the window waits for another statement");
        return kDbStatementFailed;
    }
    const int result = RunStatement(sql, values);
    EndBusyWait();
    return result;
}

int CDbConnection::RunStatement(const QString& sql, const QVariantList& values)
{
    CloseRecordset();
    m_abandoned = false;
    // The rollback that ends a transaction a lock kept out keeps whose lock it was, for the message built
    // after it.
    if (sql != QLatin1String("ROLLBACK"))
        m_lockHolder.clear();
    const bool outsideTransaction = m_transactionDepth == 0;
    const bool endsTransaction = sql == QLatin1String("COMMIT") || sql == QLatin1String("ROLLBACK");
    if (m_lost) {
        // A transaction that the loss broke ends failed: none of it runs on the new connection.
        if (!outsideTransaction || endsTransaction || m_reopening) {
            m_lastError = LostText();
            return kDbStatementFailed;
        }
        if (Reopen() != kNoError)
            return kDbStatementFailed;  // the server is still away; Reopen kept the reason
    }
    // A session the server ended while the connection was idle (a restart, an administrator, a session
    // whose workstation was out of reach): found before the statement is sent, so that it runs on a new one.
    if (outsideTransaction && !m_reopening && PeerClosed()) {
        m_lost = true;
        m_lostReason = QStringLiteral("the server had closed the connection");
        if (Reopen() != kNoError)
            return kDbStatementFailed;
    }
    // An SQLite catalog file replaced under the connection: nothing more is written or committed into the
    // file no path leads to. A transaction begun there fails; anything else runs on the path's file.
    if (const QString moved = m_open && !m_reopening && outsideTransaction && sql != QLatin1String("ROLLBACK") &&
                                      m_dialect->Backend() == DbBackend::kSqlite
                                  ? SqliteFileFollow::Departure(Database())
                                  : QString();
        !moved.isEmpty()) {
        DropAsLost(moved);
        if (endsTransaction || Reopen() != kNoError)
            return kDbStatementFailed;
    }
    const int result = RunStatementOnce(sql, values);
    // A statement whose answer was given up is not sent again now: whoever gave it up wants it over.
    if (result == kNoError || !outsideTransaction || m_abandoned || !ServerGone())
        return result;
    // The server went away. A statement of no transaction runs once more on a new connection only when it
    // cannot have changed anything: it never reached the server, or it only reads. A change whose answer
    // was lost may have been stored: sent again it would be stored twice, so it fails, saying so, and the
    // next statement opens the connection again. The end of a transaction is never run again: the
    // transaction was the old connection's.
    m_lost = true;
    m_lostReason = m_lastError.trimmed();
    if (endsTransaction)
        return result;
    if (m_statementSent && !OnlyReads(sql)) {
        m_lastError = LostText() + QStringLiteral("; the change may have been stored, it is not sent again");
        return result;
    }
    if (Reopen() != kNoError)
        return result;
    return RunStatementOnce(sql, values);
}

int CDbConnection::RunStatementOnce(const QString& sql, const QVariantList& values)
{
    m_statementSent = false;
    if (!m_open) {
        m_lastError = QStringLiteral("not connected");
        return kDbStatementFailed;
    }
    // A schema that another program changed is looked for before each statement outside a transaction;
    // inside one BeginTransaction looked once, and the transaction keeps such changes out until it ends (its
    // write lock, or on SQLite in WAL mode the snapshot it reads). Beginning and ending one read no table.
    const bool transactionControl =
        sql == m_dialect->BeginTransaction() || sql == QLatin1String("COMMIT") || sql == QLatin1String("ROLLBACK");
    if (m_transactionDepth == 0 && !transactionControl)
        OnRunner([this] { m_dialect->BeforeStatement(Database()); });
    // One try of the statement: true when it ran, its failure in `error`; `query` stays null when it could not
    // even be made.
    std::shared_ptr<QSqlQuery> query;
    QSqlError error;
    const auto tryStatement = [&] {
        query.reset();
        if (values.isEmpty()) {
            m_statementSent = true;
            const bool ran = Awaited([&] {
                query = NewQuery();
                query->setForwardOnly(true);
                const bool done = query->exec(sql);
                error = query->lastError();
                return done;
            });
            if (ChangesSchema(sql)) {
                // Statements prepared against the old schema may no longer fit it.
                ForgetPrepared();
                m_dialect->ForgetSchema();
            }
            return ran;
        }
        // A statement kept from an earlier use is tried once more freshly prepared when it fails: another
        // program may have changed the table since (PostgreSQL refuses a plan whose columns changed). A lock
        // that did not come is no such failure: the wait below decides.
        // Where statements are not kept, they are still kept for the rest of a transaction, which keeps other
        // programs' changes to the tables out until it ends.
        if (!m_dialect->KeepsPreparedStatements() && m_transactionDepth == 0)
            ForgetPrepared();
        const bool reused = m_prepared.contains(sql);
        for (int attempt = reused ? 0 : 1; attempt < 2; ++attempt) {
            query = attempt == 0 ? m_prepared.value(sql) : PrepareStatement(sql, error);
            if (!m_prepared.contains(sql))
                return false;  // not even prepared (PostgreSQL's parse takes the table's lock too)
            m_statementSent = true;
            const bool ran = Awaited([&] {
                for (qsizetype i = 0; i < values.size(); ++i)
                    query->bindValue(static_cast<int>(i), values.at(i));
                const bool done = query->exec();
                error = query->lastError();
                return done;
            });
            if (ran)
                return true;
            if (m_abandoned)
                return false;
            if (PostgresLockWait::IsLockTimeout(error))
                return false;
            m_prepared.remove(sql);
        }
        return false;
    };
    const auto finish = [&] {
        if (query)
            OnRunner([&] { query->finish(); });
    };
    // An observed PostgreSQL statement that another workstation's lock keeps out is tried again, as SQLite's
    // busy handler tries again, so that the window is painted and the wait can be given up meanwhile. Inside
    // a transaction each try starts from a savepoint: a refused try then costs the transaction nothing.
    SqliteBusyWait* lockWait = m_dialect->Backend() == DbBackend::kPostgres ? m_busyWait.get() : nullptr;
    const bool fromSavepoint = lockWait && m_transactionDepth > 0;
    const QString savepoint = QString::fromLatin1(PostgresLockWait::kSavepoint);
    if (lockWait) {
        if (m_transactionDepth == 0)
            lockWait->SetSavepointKept(false);  // gone with its transaction
        lockWait->StatementStarted();
    }
    bool ran = false;
    for (;;) {
        if (fromSavepoint) {
            const bool released =
                !lockWait->SavepointKept() || RunOwnStatement(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
            if (!released || !RunOwnStatement(QStringLiteral("SAVEPOINT ") + savepoint)) {
                lockWait->SetSavepointKept(false);
                KeepStatementError(QStringLiteral("the transaction cannot go on"));
                return kDbStatementFailed;
            }
            lockWait->SetSavepointKept(true);
        }
        ran = tryStatement();
        if (ran || !lockWait || !PostgresLockWait::IsLockTimeout(error) || !lockWait->KeepTrying())
            break;
        finish();
        if (fromSavepoint && !RunOwnStatement(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint)) {
            KeepStatementError(QStringLiteral("the transaction cannot go on"));
            return kDbStatementFailed;
        }
    }
    if (!ran) {
        KeepStatementError(error.text());
        // A lock that never came, or a statement the server's time-out ended: whose unfinished work held it.
        const bool heldOut = (lockWait && PostgresLockWait::IsLockTimeout(error)) ||
                             (m_transactionDepth == 0 && PostgresLockWait::IsStatementTimeout(error));
        finish();
        if (heldOut && !m_abandoned && m_dialect->Backend() == DbBackend::kPostgres)
            NameLockHolder(fromSavepoint);
        return kDbStatementFailed;
    }
    // What the statement gives: its columns, and its first rows (copied on the runner, where the driver may
    // wait for them).
    bool selected = false;
    QSqlRecord record;
    std::vector<QVariant> rows;
    std::size_t rowCount = 0;
    bool moreRows = false;
    int rowsAffected = -1;
    const bool read = Awaited([&] {
        selected = query->isSelect();
        rowsAffected = query->numRowsAffected();
        if (selected) {
            record = query->record();
            if (m_onRunner)
                moreRows = FetchRows(*query, static_cast<int>(record.count()), rows, rowCount);
            else
                rowCount = query->next() ? 1 : 0;
        }
        return true;
    });
    if (!read || m_abandoned)
        return kDbStatementFailed;
    m_eof = rowCount == 0;
    m_rowsAffected = rowsAffected;
    m_rows = std::move(rows);
    m_rowsHeld = rowCount;
    m_rowAt = 0;
    m_moreRows = moreRows;
    m_query = std::move(query);
    if (selected) {
        m_record = record;
        for (int i = m_record.count() - 1; i >= 0; --i) {
            // The first of two equal names wins, as QSqlRecord::indexOf has it.
            m_fieldIndex.insert(m_record.fieldName(i), i);
            m_fieldIndex.insert(m_record.fieldName(i).toLower(), i);
        }
        m_dateColumn.assign(static_cast<std::size_t>(m_record.count()), -1);
    }
    return kNoError;
}

// The statement prepared and kept for its next use; one the server refused is given back with its error,
// and not kept.
std::shared_ptr<QSqlQuery> CDbConnection::PrepareStatement(const QString& sql, QSqlError& error)
{
    if (m_prepared.size() >= kMaxPreparedStatements)
        ForgetPrepared();
    std::shared_ptr<QSqlQuery> query;
    if (Awaited([&] {
            query = NewQuery();
            query->setForwardOnly(true);
            const bool prepared = query->prepare(sql);
            error = query->lastError();
            return prepared;
        }))
        m_prepared.insert(sql, query);
    return query;
}

// A statement of the connection's own (a setting, a savepoint) beside the current one: true when it ran.
bool CDbConnection::RunOwnStatement(const QString& sql)
{
    return Awaited([&] {
        QSqlQuery query(Database());
        return query.exec(sql);
    });
}

void CDbConnection::ForgetPrepared()
{
    if (m_prepared.isEmpty())
        return;
    Awaited([this] {
        m_prepared.clear();
        return true;
    });
}

// A statement's own error, unless the answer was given up: the loss of the connection, said already, is the
// cause then.
void CDbConnection::KeepStatementError(const QString& text)
{
    if (!m_abandoned)
        m_lastError = text;
}

int CDbConnection::HasColumn(const QString& table, const QString& column, bool& present)
{
    const QString key = (table + u'.' + column).toLower();
    present = m_presentColumns.contains(key);
    if (present)
        return kNoError;
    const SqlStatement presence = Dialect().ColumnPresence(table, column);
    const int result = OpenRecordset(presence.sql, presence.values);
    present = result == kNoError && !IsEof();
    CloseRecordset();
    if (result != kNoError)
        return result;
    if (present)
        m_presentColumns.insert(key);
    return kNoError;
}
