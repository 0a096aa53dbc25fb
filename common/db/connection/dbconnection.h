#pragma once

#include "dbparameters.h"
#include "oledate.h"
#include "sqldialect.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// The database connection of every program: one QtSql connection and the current statement, read row by
// row. Failures become result codes (43 connection, 44 statement, field or row); nothing throws, and a
// failed statement leaves the connection usable. Used from one thread. A connection whose server answers
// over a socket (PostgreSQL) makes every call of QtSql on a thread of its own (its runner), which made
// the QtSql connection: the caller's thread waits for each call a step at a time and reads the rows from
// copies the runner hands over a batch at a time.
class BusyWaitObserver;
class QSqlError;
class SqliteBusyWait;
class StatementRunner;

class CDbConnection {
public:
    CDbConnection();
    explicit CDbConnection(const DbParameters& parameters);
    virtual ~CDbConnection();
    CDbConnection(const CDbConnection&) = delete;
    CDbConnection& operator=(const CDbConnection&) = delete;

    // What the next Open connects to. The server name stands for the PostgreSQL host unless the
    // parameters name one; without the catalog the connection reaches the server alone.
    void SetParameters(const DbParameters& parameters);
    const DbParameters& Parameters() const { return m_parameters; }
    void SetTarget(const QString& serverName, bool withCatalog);
    QString ServerName() const { return m_serverName; }

    int Open();   // 0 or 43; a previous connection is closed first
    int Close();  // 0 (also when nothing was open)
    // Open, or lost and to be opened again by the next statement (below).
    bool IsOpen() const;

    // A connection whose server went away (a statement failed and a trivial one fails after it) is opened
    // again by the next statement outside a transaction, and a statement that found it lost outside a
    // transaction runs once more on the new connection: the next command after the server is back works.
    // A transaction the loss broke fails as a whole; its statements never run on the new connection.
    bool IsConnectionLost() const { return m_lost; }
    // Opens a lost connection again at once: 0 when it is open now, 43 when the server is still away.
    // An attempt that waited on a server whose host did not answer is not made again before
    // kReopenSpacing has passed (a refused one may be made again at once): the statements meanwhile fail
    // at once. While the server's answer is awaited the busy-wait observer is told (a window shows the
    // wait notice; Cancel gives the attempt up).
    int Reconnect();
    static constexpr std::chrono::seconds kReopenSpacing{15};
    // The same for a connection opened and then refused in its set-up (OnReopened).
    static constexpr std::chrono::seconds kRefusedReopenSpacing{2};
    // Whether the connection waits out that spacing now.
    bool SetUpRefusedRecently() const { return m_setUpRefused && std::chrono::steady_clock::now() < m_nextReopen; }
    // A call that waits for a connected server's answer (its host may have stopped answering, which the
    // system finds out within seconds on TCP) is given up after this: longer than the server's own limit
    // on a statement, which a working server answers first. The observer may give it up earlier, and so
    // does a request to end the program, after a short grace that lets a working server answer.
    static constexpr std::chrono::milliseconds kAnswerLimit{20000};
    static constexpr std::chrono::milliseconds kEndingGrace{200};
    // Whether the connection was opened again since the last call: what was written meanwhile failed.
    bool TakeReopened();

    // Runs any statement; every value is bound, never written into the text. 0 or 44.
    int OpenRecordset(const QString& sql, const QVariantList& values = {});
    int CloseRecordset();
    // True after the last row, for a statement that returns none, and after a failure.
    bool IsEof() const { return m_eof; }
    int MoveNext();  // 0 or 44
    int RowsAffected() const;

    // A column of the current row, found by name without regard to case. Numbers give their decimal text
    // and value; texts their text and 0; date-times the locale's short date and time and the date's
    // value; NULL an empty text and 0. 0 or 44.
    int GetFieldValue(const QString& field, QString& text, double& number) const;
    // The same by the column's position in the current row (FieldPosition), for readers of many rows
    // that find their columns once; `text` may be null when only the value is wanted.
    int FieldPosition(const QString& field) const { return FieldIndex(field); }
    int GetFieldValueAt(int position, QString* text, double& number) const;
    // A numeric column's value alone (no text made); NULL and texts give 0. 0 or 44.
    int GetFieldNumber(const QString& field, double& number) const;
    // The value GetFieldValueAt gives, without its text: the readers of whole tables of numbers take
    // thousands of them per statement.
    int GetFieldNumberAt(int position, double& number) const;
    // A date-time column as stored; NULL gives an invalid date. 0 or 44.
    int GetFieldDate(const QString& field, OleDate& date) const;
    int GetFieldDateAt(int position, OleDate& date) const;

    // Several statements that stand or fall together. An inner pair joins the outer transaction; an inner
    // rollback makes the outer commit roll back. 0 or 44.
    int BeginTransaction();
    int CommitTransaction();
    int RollbackTransaction();

    // Who is told while a statement waits for a lock another program holds on the catalog (a window shows
    // the wait and may give it up); null: nobody, the plain time-out. Kept across Open; the observer must
    // outlive the connection or be taken off first; set it outside a transaction (PostgreSQL's setting).
    void SetBusyWaitObserver(BusyWaitObserver* observer);
    // While held, statements are refused at once (44), as inside the connection's own wait: work that runs
    // inside another connection's wait on this thread (a window's events) must neither start a wait of its
    // own nor disturb the rows a caller further out still reads.
    void HoldStatements(bool held) { m_statementsHeld = held; }
    bool StatementsHeld() const { return m_statementsHeld; }

    // The address of a server's host (as numeric text; an address or a socket folder as it is), its name
    // looked up as the connection's own open looks it up: under the busy-wait observer, given up by its
    // Cancel, the connect time-out or a request to end the program. False with the reason in `why`, and
    // `gaveUp` (when given) set when the wait ended before the name server answered.
    bool LookUpAddress(const QString& host, QString& address, QString& why, bool* gaveUp = nullptr);

    const SqlDialect& Dialect() const { return *m_dialect; }
    QString LastError() const { return m_lastError; }
    // After a statement that another session's unfinished work kept out (PostgreSQL): that session's
    // program and computer, as the server knows them ("?" for a program that did not say); else empty.
    QString LockHolder() const { return m_lockHolder; }

    // Why the connection was refused although the server answered (a catalog this program cannot read),
    // in the user's words; empty otherwise.
    QString RefusalText() const { return m_refusalText; }

    // Whether the catalog's `table` has `column`: a catalog that the engine has not yet upgraded lacks the
    // columns a newer version adds, and a program newer than it reads what is there. A column found is
    // remembered (columns are never dropped). 0 or 44; runs a statement, so never while a row set is read.
    int HasColumn(const QString& table, const QString& column, bool& present);

protected:
    void SetLastError(const QString& text) { m_lastError = text; }
    // Runs a wait that asks `keepWaiting` after each step without its answer, with the observer told
    // (dbconnection_waits.cpp).
    bool AwaitedStep(const std::function<bool(const std::function<bool()>&)>& wait);
    void SetRefusalText(const QString& text) { m_refusalText = text; }
    // After the connection was opened again on its own, the session's state is set up anew here. A
    // failure (with its reason as LastError) leaves the connection closed and lost: no statement runs on
    // a session that could not be set up.
    virtual int OnReopened() { return 0; }
    // Closes the connection as lost for that reason: the next statement opens it again, set up anew
    // (dbconnection_reconnect.cpp).
    void DropAsLost(const QString& reason);

private:
    // dbconnection.cpp
    QSqlDatabase Database() const;
    int OpenSession();

    // dbconnection_runner.cpp: the runner thread.
    // A call of QtSql that waits for nothing but the driver: made on the runner, waited for however long,
    // or directly without one. False, without the call, when asked from inside another call's wait.
    bool OnRunner(const std::function<void()>& call) const;
    // A new statement of the connection, made on the thread that uses the connection; it is destroyed there.
    std::shared_ptr<QSqlQuery> NewQuery() const;

    // dbconnection_waits.cpp: the waits for the server's answer and their give-up; the busy-wait observer.
    // A call of the driver that may wait for the server's answer: made on the connection's runner while
    // this thread waits a step at a time, telling the observer; given up (the connection lost) when the
    // observer, the limit or a request to end the program says so. Made directly without a runner.
    // False, without the call, when asked from inside another call's wait.
    bool Awaited(const std::function<bool()>& call);
    void InstallBusyWait();
    bool IsInBusyWait() const;
    void EndBusyWait();

    // dbconnection_reconnect.cpp: a server gone away, and the connection opened again.
    int Reopen();
    // Whether the server answers now, asked step by step (PostgreSQL), with the observer told.
    bool ServerAnswers(QString& why);
    // After a failed statement: whether the server is gone (a trivial statement fails too).
    bool ServerGone();
    // Whether the server closed the connection while it was idle (seen without waiting).
    bool PeerClosed() const;
    QString LostText() const;

    // dbconnection_statements.cpp: statements, prepared ones kept, the connection's own.
    int RunStatement(const QString& sql, const QVariantList& values);
    int RunStatementOnce(const QString& sql, const QVariantList& values);
    std::shared_ptr<QSqlQuery> PrepareStatement(const QString& sql, QSqlError& error);
    // Drops the statements kept prepared (the server is told of each).
    void ForgetPrepared();
    bool RunOwnStatement(const QString& sql);
    void KeepStatementError(const QString& text);

    // dbconnection_lockholder.cpp
    // After a statement kept out by a lock: finds whose work holds it (LockHolder).
    void NameLockHolder(bool fromSavepoint);

    // dbconnection_rows.cpp: the current statement's rows.
    // Reads up to kRowsPerBatch rows of `query` after its current one into `rows` (their values, row after
    // row), on the runner: whether more may follow.
    static bool FetchRows(QSqlQuery& query, int columns, std::vector<QVariant>& rows, std::size_t& count);
    // The column `index` of the current row: a copy handed over by the runner, or the driver's own.
    QVariant Value(int index) const;

    // dbconnection_fields.cpp: the columns of the current row.
    int FieldIndex(const QString& field) const;
    bool IsColumnOfCurrentRow(int index) const;
    bool IsDateColumn(int index) const;

    // dbconnection_transactions.cpp
    int RunControl(const QString& sql);

    DbParameters m_parameters;
    std::unique_ptr<SqlDialect> m_dialect;
    QString m_serverName;
    bool m_withCatalog = true;
    QString m_connectionName;
    bool m_open = false;
    std::shared_ptr<QSqlQuery> m_query;  // the current statement
    // The current statement's columns, learnt once per statement: rows are read column by column by name.
    QSqlRecord m_record;
    QHash<QString, int> m_fieldIndex;  // by the name as the statement gives it, and in lower case
    mutable std::vector<signed char> m_dateColumn;  // per column: -1 not yet asked, 0 no, 1 a stored date-time
    // Statements with bound values stay prepared for their next use, by their text.
    QHash<QString, std::shared_ptr<QSqlQuery>> m_prepared;
    bool m_eof = true;
    int m_transactionDepth = 0;
    bool m_rollbackOnly = false;
    QString m_lastError;
    QString m_refusalText;
    QSet<QString> m_presentColumns;  // "table.column" in lower case, found by HasColumn
    std::unique_ptr<SqliteBusyWait> m_busyWait;
    bool m_lost = false;        // the server went away: the next statement opens the connection again
    bool m_reopening = false;   // opening, or opening again: a failure there is no loss to mend
    bool m_reopened = false;    // opened again since TakeReopened last asked
    QString m_lostReason;       // what the server said when it went away
    std::chrono::steady_clock::time_point m_nextReopen;  // no attempt to open it again before
    bool m_setUpRefused = false;  // the last attempt was refused in its set-up: m_nextReopen spaces the next
    // Rows handed over to this thread per call of the runner: few calls per statement, and a large
    // statement's rows never copied at once.
    static constexpr std::size_t kRowsPerBatch = 256;
    std::unique_ptr<StatementRunner> m_runner;  // made at the first connection to a server over a socket
    bool m_onRunner = false;  // the QtSql connection (and every statement of it) lives on the runner
    // The current statement's rows handed over by the runner (m_onRunner): m_rowsHeld rows of
    // m_record.count() values, the current one m_rowAt; m_moreRows while the statement may have more.
    std::vector<QVariant> m_rows;
    std::size_t m_rowsHeld = 0;
    std::size_t m_rowAt = 0;
    bool m_moreRows = false;
    int m_rowsAffected = -1;
    bool m_abandoned = false;  // the last call's answer was given up: the connection is lost
    bool m_statementSent = false;  // the last statement went to the server (it may have run)
    QString m_lockHolder;  // whose work kept the last statement out
    bool m_statementsHeld = false;  // HoldStatements
    int m_socket = -1;  // the socket the server's answers come over, shut down to give a wait up
};
