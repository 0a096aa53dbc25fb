// CDbConnection: whose unfinished work kept a statement out (PostgreSQL), named for the user.
#include "dbconnection.h"

#include "postgreslockwait.h"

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
