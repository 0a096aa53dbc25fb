// CDbConnection: transactions, nested by depth: only the outermost pair reaches the server.
#include "dbconnection.h"

#include "engineerrorcode.h"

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
        // The transaction's statements see the schema as it is now, until it ends (RunStatementOnce): where
        // statements stay prepared only for a transaction, one prepared before it may predate a change
        // another program made meanwhile.
        OnRunner([this] { m_dialect->BeforeStatement(Database()); });
        if (!m_dialect->KeepsPreparedStatements())
            ForgetPrepared();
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
