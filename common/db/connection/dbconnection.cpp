// CDbConnection: its making, its target, and the opening and closing of the QtSql connection.
#include "dbconnection.h"

#include "engineerrorcode.h"
#include "sqlitebusywait.h"
#include "sqlitefilefollow.h"
#include "statementrunner.h"

#include <QSqlError>

#include <atomic>

namespace {

std::atomic<int> g_connectionCounter{0};

}  // namespace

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
    if (m_dialect->Backend() == DbBackend::kSqlite && m_withCatalog) {
        if (const QString refused = SqliteFileFollow::SetAsideLogOfReplacedFile(m_parameters.file); !refused.isEmpty()) {
            m_lastError = refused;
            m_onRunner = false;
            return kDbConnectionFailed;
        }
    }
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
