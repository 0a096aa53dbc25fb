#include "dbconnection.h"

#include "engineerrorcode.h"
#include "hostlookup.h"
#include "sqldate.h"
#include "postgreslockwait.h"
#include "sqlitebusywait.h"
#include "sqlitefilefollow.h"
#include "statementrunner.h"
#include "terminationrequest.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <utility>

namespace {

std::atomic<int> g_connectionCounter{0};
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

// How often a thread that waits for the server's answer looks at the observer and at a request to end.
constexpr std::chrono::milliseconds kAnswerStep{20};

// Whether the program was asked to end at least kEndingGrace ago, as first seen by this wait (`seen`).
bool EndingGracePassed(std::chrono::steady_clock::time_point& seen)
{
    if (!TerminationRequest::IsRequested())
        return false;
    const auto now = std::chrono::steady_clock::now();
    if (seen == std::chrono::steady_clock::time_point{})
        seen = now;
    return now - seen >= CDbConnection::kEndingGrace;
}

}  // namespace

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

bool CDbConnection::OnRunner(const std::function<void()>& call) const
{
    if (!m_onRunner) {
        call();
        return true;
    }
    return m_runner->Run(call);
}

std::shared_ptr<QSqlQuery> CDbConnection::NewQuery() const
{
    StatementRunner* runner = m_onRunner ? m_runner.get() : nullptr;
    return std::shared_ptr<QSqlQuery>(new QSqlQuery(Database()), [runner](QSqlQuery* query) {
        // Made from inside another call's wait (which never drops a statement), it goes where it is.
        if (!runner || !runner->Run([query] { delete query; }))
            delete query;
    });
}

bool CDbConnection::FetchRows(QSqlQuery& query, int columns, std::vector<QVariant>& rows, std::size_t& count)
{
    rows.clear();
    rows.reserve(kRowsPerBatch * static_cast<std::size_t>(columns));
    count = 0;
    while (count < kRowsPerBatch) {
        if (!query.next())
            return false;
        for (int i = 0; i < columns; ++i)
            rows.push_back(query.value(i));
        ++count;
    }
    return true;
}

QVariant CDbConnection::Value(int index) const
{
    return m_onRunner ? m_rows[m_rowAt * static_cast<std::size_t>(m_record.count()) + static_cast<std::size_t>(index)]
                      : m_query->value(index);
}

bool CDbConnection::Awaited(const std::function<bool()>& call)
{
    if (!m_onRunner || m_runner->OnItsThread())
        return call();
    bool result = false;
    if (!m_open) {
        // Nothing of the server's is awaited (the connection is being opened or closed).
        return OnRunner([&] { result = call(); }) && result;
    }
    if (!m_runner->Start([&] { result = call(); }))
        return false;
    const auto started = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point endingSeen{};
    for (;;) {
        if (m_runner->WaitEnded(kAnswerStep))
            return result;
        if (EndingGracePassed(endingSeen))
            break;
        const auto waited = std::chrono::steady_clock::now() - started;
        if (m_busyWait ? !m_busyWait->KeepAwaitingAnswer(waited, kAnswerLimit) : waited >= kAnswerLimit)
            break;
    }
    // Given up: the call wakes with the connection closed under it. The session is gone; the connection is
    // opened again by a later statement, under the notice while the server does not answer.
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
    m_runner->WaitEnded();
    // An ending program does not try a host that just went silent again: its later statements fail at once.
    if (endingSeen != std::chrono::steady_clock::time_point{})
        m_nextReopen = std::chrono::steady_clock::now() + kReopenSpacing;
    m_abandoned = true;
    m_lost = true;
    m_lostReason = QStringLiteral("the database server did not answer");
    m_lastError = LostText();
    return false;
}

CDbConnection::CDbConnection() : CDbConnection(DbParameters{}) {}

CDbConnection::CDbConnection(const DbParameters& parameters)
    : m_parameters(parameters),
      m_dialect(SqlDialect::For(parameters.backend)),
      m_connectionName(QStringLiteral("CDbConnection-%1").arg(++g_connectionCounter))
{
}

CDbConnection::~CDbConnection()
{
    Close();
    // Dropped on the runner, which goes after them.
    m_query.reset();
    m_prepared.clear();
}

void CDbConnection::SetBusyWaitObserver(BusyWaitObserver* observer)
{
    if (IsInBusyWait())
        return;  // the observer is being asked right now
    if (m_open && m_busyWait && !observer) {
        if (m_dialect->Backend() == DbBackend::kSqlite)
            SqliteBusyWait::Uninstall(Database());
        else
            RunOwnStatement(PostgresLockWait::PlainSetting());
    }
    m_busyWait = observer ? std::make_unique<SqliteBusyWait>(*observer) : nullptr;
    InstallBusyWait();
}

void CDbConnection::InstallBusyWait()
{
    if (!m_open || !m_busyWait)
        return;
    if (m_dialect->Backend() == DbBackend::kSqlite)
        m_busyWait->Install(Database());
    else
        RunOwnStatement(PostgresLockWait::ObservedSetting());
}

bool CDbConnection::IsInBusyWait() const { return m_busyWait && m_busyWait->IsObserving(); }

void CDbConnection::EndBusyWait()
{
    if (m_busyWait)
        m_busyWait->StatementEnded();
}

void CDbConnection::SetParameters(const DbParameters& parameters)
{
    m_parameters = parameters;
    if (m_dialect->Backend() != parameters.backend)
        m_dialect = SqlDialect::For(parameters.backend);
}

void CDbConnection::SetTarget(const QString& serverName, bool withCatalog)
{
    m_serverName = serverName;
    m_withCatalog = withCatalog;
}

QSqlDatabase CDbConnection::Database() const { return QSqlDatabase::database(m_connectionName, false); }

int CDbConnection::Open()
{
    Close();
    const bool reopening = m_reopening;
    // The server is asked first without blocking (its name looked up the same way), under the observer and
    // given up when the program is asked to end: the driver's open blocks its thread for the whole connect
    // time-out when the server's host does not answer, and for the name server's when that does not.
    // Opening again, Reopen has asked already.
    if (!reopening && m_dialect->AnswersOverSocket()) {
        QString why;
        if (!ServerAnswers(why)) {
            m_lastError = why;
            return kDbConnectionFailed;
        }
    }
    m_reopening = true;  // the session statements below are no statements to mend
    const int result = OpenSession();
    m_reopening = reopening;
    return result;
}

int CDbConnection::OpenSession()
{
    bool opened = false;
    // The QtSql connection is made on the thread that is to use it.
    m_onRunner = m_dialect->AnswersOverSocket();
    if (m_onRunner && !m_runner)
        m_runner = std::make_unique<StatementRunner>();
    int socket = -1;
    OnRunner([&] {
        {
            QSqlDatabase database = QSqlDatabase::addDatabase(m_dialect->DriverName(), m_connectionName);
            m_dialect->Configure(database, m_parameters, m_serverName, m_withCatalog);
            opened = database.open();
            if (!opened)
                m_lastError = database.lastError().text();
            else
                socket = m_dialect->AnswerSocket(database);
        }
        if (!opened)
            QSqlDatabase::removeDatabase(m_connectionName);
    });
    if (!opened) {
        m_onRunner = false;
        return kDbConnectionFailed;
    }
    m_open = true;
    m_socket = socket;
    if (m_dialect->Backend() == DbBackend::kSqlite)
        SqliteFileFollow::Opened(Database());
    m_dialect->ForgetSchema();
    for (const QString& statement : m_dialect->SessionStatements(m_withCatalog)) {
        if (OpenRecordset(statement) != kNoError) {
            Close();
            return kDbConnectionFailed;
        }
    }
    CloseRecordset();
    InstallBusyWait();
    return kNoError;
}

int CDbConnection::Close()
{
    if (IsInBusyWait())
        return kDbStatementFailed;  // a statement of this connection is under way
    // Rows not yet read, and the statements the server keeps prepared (each dropped by a statement of its
    // own), go while the connection is open, waited for as every call is: a silent host holds nothing up.
    CloseRecordset();
    ForgetPrepared();
    m_lost = false;  // closed on purpose: nothing to open again
    m_setUpRefused = false;
    m_abandoned = false;
    m_eof = true;
    m_transactionDepth = 0;
    m_rollbackOnly = false;
    if (m_busyWait)
        m_busyWait->SetSavepointKept(false);
    if (!m_open)
        return kNoError;
    OnRunner([this] {
        {
            QSqlDatabase database = Database();
            SqliteFileFollow::Closing(database);
            database.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    });
    m_open = false;
    m_onRunner = false;
    m_socket = -1;
    return kNoError;
}

bool CDbConnection::IsOpen() const { return m_lost || (m_open && (m_onRunner || Database().isOpen())); }

int CDbConnection::Reconnect() { return m_lost ? Reopen() : (IsOpen() ? kNoError : kDbConnectionFailed); }

bool CDbConnection::TakeReopened() { return std::exchange(m_reopened, false); }

int CDbConnection::Reopen()
{
    const auto started = std::chrono::steady_clock::now();
    if (started < m_nextReopen && m_setUpRefused)
        return kDbConnectionFailed;  // the refusal's reason stays the error
    m_setUpRefused = false;
    if (started < m_nextReopen) {
        m_lastError = LostText() + QStringLiteral("; the server did not answer, it is asked again in %1 s")
                                       .arg(std::chrono::ceil<std::chrono::seconds>(m_nextReopen - started).count());
        return kDbConnectionFailed;
    }
    m_reopening = true;
    QString why;
    // Close forgets the loss: it is set again below while the server is away.
    const int result = ServerAnswers(why) ? Open() : kDbConnectionFailed;
    m_reopening = false;
    if (result != kNoError) {
        m_lost = true;
        if (!why.isEmpty())
            m_lastError = why;
        m_lastError = LostText() + QStringLiteral("; opening it again failed: ") + m_lastError.trimmed();
        // A server that refuses at once costs nothing to ask again; one whose host kept the window waiting
        // is not asked by every statement after it.
        const auto ended = std::chrono::steady_clock::now();
        // While the program ends, the statements left fail at once rather than each waiting in turn.
        if (ended - started >= SqliteBusyWait::kMoment || TerminationRequest::IsRequested())
            m_nextReopen = ended + kReopenSpacing;
        return result;
    }
    m_nextReopen = {};
    m_reopening = true;
    const int setUp = OnReopened();
    m_reopening = false;
    if (setUp != kNoError) {
        const QString reason = m_lastError;
        Close();
        m_lost = true;
        m_lastError = reason;
        // A session set up and refused (another engine serves the catalog) is not opened again by every
        // statement in between: the next attempt waits a moment.
        m_nextReopen = std::chrono::steady_clock::now() + kRefusedReopenSpacing;
        m_setUpRefused = true;
        return kDbConnectionFailed;
    }
    m_reopened = true;
    return kNoError;
}

bool CDbConnection::ServerAnswers(QString& why)
{
    return AwaitedStep([&](const std::function<bool()>& keepWaiting) {
        return m_dialect->ServerAnswers(m_parameters, m_serverName, m_withCatalog, keepWaiting, why);
    });
}

bool CDbConnection::LookUpAddress(const QString& host, QString& address, QString& why, bool* gaveUp)
{
    if (!HostLookup::IsName(host)) {
        address = host;
        return true;
    }
    return AwaitedStep([&](const std::function<bool()>& keepWaiting) {
        return HostLookup::Resolve(host, keepWaiting, address, why, gaveUp);
    });
}

bool CDbConnection::AwaitedStep(const std::function<bool(const std::function<bool()>&)>& wait)
{
    // The window's wait notice is told of it as of a wait for a lock: the windows are painted meanwhile,
    // and Cancel gives the attempt up. Without one the attempt lasts the connect time-out at most.
    std::function<bool()> keepWaiting;
    const auto deadline = std::chrono::steady_clock::now() + SqliteBusyWait::kLimit;
    std::chrono::steady_clock::time_point endingSeen{};
    if (m_busyWait) {
        m_busyWait->ConnectionStarted();
        keepWaiting = [this, &endingSeen] { return !EndingGracePassed(endingSeen) && m_busyWait->KeepTrying(); };
    } else {
        keepWaiting = [deadline, &endingSeen] {
            return !EndingGracePassed(endingSeen) && std::chrono::steady_clock::now() < deadline;
        };
    }
    const bool answered = wait(keepWaiting);
    EndBusyWait();
    return answered;
}

void CDbConnection::DropAsLost(const QString& reason)
{
    Close();
    m_lost = true;
    m_lostReason = reason;
    m_lastError = LostText();
}

QString CDbConnection::LostText() const
{
    return QStringLiteral("the connection to the database was lost (%1)")
        .arg(m_lostReason.isEmpty() ? QStringLiteral("the database server did not answer") : m_lostReason);
}

bool CDbConnection::ServerGone()
{
    // An SQLite catalog is a file of this computer: its connection never goes away.
    if (!m_open || m_reopening || m_dialect->Backend() == DbBackend::kSqlite)
        return false;
    const QString reason = m_lastError;
    const bool alive = RunOwnStatement(QStringLiteral("SELECT 1"));
    m_lastError = reason;
    return !alive;
}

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

void CDbConnection::NameLockHolder(bool fromSavepoint)
{
    // The refused try left the transaction failed: back to the savepoint before anything else runs in it.
    if (fromSavepoint && !RunOwnStatement(QStringLiteral("ROLLBACK TO SAVEPOINT ") +
                                          QString::fromLatin1(PostgresLockWait::kSavepoint)))
        return;
    QString program;
    QString address;
    // The oldest transaction of another session that holds more than a reader's lock on the catalog.
    const bool found = Awaited([&] {
        QSqlQuery query(Database());
        query.setForwardOnly(true);
        if (!query.exec(QString::fromLatin1(PostgresLockWait::kHolderQuery)) || !query.next())
            return false;
        program = query.value(0).toString();
        address = query.value(1).toString();
        query.finish();
        return true;
    });
    if (!found)
        return;
    m_lockHolder = program.isEmpty() ? QStringLiteral("?") : program;
    if (!address.isEmpty())
        m_lockHolder += QStringLiteral(" (%1)").arg(address);
    m_lastError += QStringLiteral("; held by %1").arg(m_lockHolder);
}

bool CDbConnection::PeerClosed() const
{
    if (!m_open || m_socket < 0)
        return false;
    // The server's end of the line shut (its closing word may wait unread before it), or reset.
    pollfd socket{m_socket, POLLRDHUP, 0};
    return ::poll(&socket, 1, 0) > 0 && (socket.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

int CDbConnection::RunStatementOnce(const QString& sql, const QVariantList& values)
{
    m_statementSent = false;
    if (!m_open) {
        m_lastError = QStringLiteral("not connected");
        return kDbStatementFailed;
    }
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
        if (!m_dialect->KeepsPreparedStatements())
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

int CDbConnection::CloseRecordset()
{
    // Held, the rows belong to a caller further out.
    if (IsInBusyWait() || m_statementsHeld)
        return kDbStatementFailed;
    // The rows of the statement not yet read are read and dropped: they may still be on their way.
    if (std::shared_ptr<QSqlQuery> query = std::move(m_query); query && m_moreRows) {
        Awaited([&] {
            query->finish();
            query.reset();
            return true;
        });
        EndBusyWait();
    } else if (query) {
        OnRunner([&] {
            query->finish();
            query.reset();
        });
    }
    m_rows.clear();
    m_rowsHeld = 0;
    m_rowAt = 0;
    m_moreRows = false;
    m_rowsAffected = -1;
    m_record.clear();
    m_fieldIndex.clear();
    m_dateColumn.clear();
    m_eof = true;
    return kNoError;
}

int CDbConnection::MoveNext()
{
    if (!m_query || m_eof || IsInBusyWait())
        return kDbStatementFailed;
    if (!m_onRunner) {
        m_eof = !m_query->next();
        EndBusyWait();
        return kNoError;
    }
    if (++m_rowAt < m_rowsHeld)
        return kNoError;
    m_rowAt = 0;
    m_rowsHeld = 0;
    if (!m_moreRows) {
        m_eof = true;
        return kNoError;
    }
    // The next batch, which may wait for the server.
    m_abandoned = false;
    std::vector<QVariant> rows;
    std::size_t count = 0;
    bool more = false;
    QSqlQuery& query = *m_query;
    const int columns = static_cast<int>(m_record.count());
    const bool fetched = Awaited([&] {
        more = FetchRows(query, columns, rows, count);
        return true;
    });
    EndBusyWait();
    m_moreRows = fetched && more;
    m_rows = std::move(rows);
    m_rowsHeld = fetched ? count : 0;
    m_eof = m_rowsHeld == 0;
    return m_abandoned ? kDbStatementFailed : kNoError;
}

int CDbConnection::RowsAffected() const
{
    if (!m_query)
        return -1;
    return m_onRunner ? m_rowsAffected : m_query->numRowsAffected();
}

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

int CDbConnection::RunControl(const QString& sql)
{
    const int result = OpenRecordset(sql);
    CloseRecordset();
    return result;
}

int CDbConnection::BeginTransaction()
{
    if (m_transactionDepth > 0) {
        ++m_transactionDepth;
        return kNoError;
    }
    const int result = RunControl(m_dialect->BeginTransaction());
    if (result == kNoError) {
        m_transactionDepth = 1;
        m_rollbackOnly = false;
    }
    return result;
}

int CDbConnection::CommitTransaction()
{
    if (m_transactionDepth == 0)
        return kDbStatementFailed;
    if (--m_transactionDepth > 0)
        return kNoError;
    if (m_rollbackOnly) {
        RunControl(QStringLiteral("ROLLBACK"));
        m_rollbackOnly = false;
        return kDbStatementFailed;
    }
    const int result = RunControl(QStringLiteral("COMMIT"));
    if (result != kNoError)
        RunControl(QStringLiteral("ROLLBACK"));
    return result;
}

int CDbConnection::RollbackTransaction()
{
    if (m_transactionDepth == 0)
        return kDbStatementFailed;
    if (--m_transactionDepth > 0) {
        m_rollbackOnly = true;
        return kNoError;
    }
    m_rollbackOnly = false;
    return RunControl(QStringLiteral("ROLLBACK"));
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
