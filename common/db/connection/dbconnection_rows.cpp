// CDbConnection: the rows of the current statement, read from the driver or from the batches the runner
// copies.
#include "dbconnection.h"

#include "engineerrorcode.h"

#include <algorithm>
#include <utility>

namespace {

// A statement read past its first batch is likely read whole: each later batch is twice the one before, up
// to this, so that the hand-overs between the threads become few while a batch's copies stay bounded.
constexpr std::size_t kMaxRowsPerBatch = 4096;

// Reads up to `limit` rows of `query` after its current one into `rows` (their values, row after row):
// whether more may follow.
bool FetchUpTo(QSqlQuery& query, int columns, std::size_t limit, std::vector<QVariant>& rows, std::size_t& count)
{
    rows.clear();
    rows.reserve(limit * static_cast<std::size_t>(columns));
    count = 0;
    while (count < limit) {
        if (!query.next())
            return false;
        for (int i = 0; i < columns; ++i)
            rows.push_back(query.value(i));
        ++count;
    }
    return true;
}

}  // namespace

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
    // The batch before was whole (more rows may follow only then): the next is twice as large.
    const std::size_t limit = std::min(std::max(m_rowsHeld * 2, kRowsPerBatch), kMaxRowsPerBatch);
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
        more = FetchUpTo(query, columns, limit, rows, count);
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

bool CDbConnection::FetchRows(QSqlQuery& query, int columns, std::vector<QVariant>& rows, std::size_t& count)
{
    return FetchUpTo(query, columns, kRowsPerBatch, rows, count);
}

QVariant CDbConnection::Value(int index) const
{
    return m_onRunner ? m_rows[m_rowAt * static_cast<std::size_t>(m_record.count()) + static_cast<std::size_t>(index)]
                      : m_query->value(index);
}
