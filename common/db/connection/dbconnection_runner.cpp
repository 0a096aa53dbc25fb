// CDbConnection: the calls handed to the runner thread, which owns the QtSql connection of a server over a
// socket, and the statements made and dropped there.
#include "dbconnection.h"

#include "statementrunner.h"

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
