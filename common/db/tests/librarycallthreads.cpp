/*
 * Interposes libpq and SQLite entry points, forwarding each call to the library's own definition
 * found with dlsym(RTLD_NEXT), and records between Start and Stop which threads touched each
 * connection. Results and statements are mapped to the connection that made them, so a call on one
 * counts as use of that connection. Closing a connection moves its thread set into the closed list
 * and frees its slot, and Stop returns one set per connection in the order opened.
 */
#include "librarycallthreads.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <dlfcn.h>

#include <atomic>
#include <map>
#include <mutex>

namespace {

struct Recorded {
    std::mutex mutex;
    // Atomic, so every hook can skip recording without taking the mutex.
    std::atomic<bool> on{false};
    std::vector<const void*> opened;                                    // connections, in the order opened
    std::map<const void*, std::set<std::thread::id>> threads;         // per open connection
    std::map<const void*, const void*> owners;                          // statement or result: its connection
    std::vector<std::set<std::thread::id>> closed;                      // threads of connections closed
    std::vector<std::size_t> closedOrder;                               // their places in `opened`
};

Recorded& Record()
{
    // A function-local static is built on its first call, so hooks that run before other statics
    // are set up still find it.
    static Recorded recorded;
    return recorded;
}

// The library's own definition of the function this program defines too.
template <typename Function>
Function Next(Function, const char* name)
{
    // RTLD_NEXT finds the next definition after this program's in the search order; the first
    // argument only supplies the pointer type.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// The lookup is done once per wrapper, on its first call.
#define SUITE_NEXT(function) static const auto next = Next(&function, #function)

void Opened(const void* connection)
{
    Recorded& r = Record();
    if (!connection || !r.on)
        return;
    std::lock_guard lock(r.mutex);
    r.opened.push_back(connection);
    r.threads[connection].insert(std::this_thread::get_id());
}

// Only connections opened while recording gain threads; unknown ones are ignored.
void Used(const void* connection)
{
    Recorded& r = Record();
    if (!connection || !r.on)
        return;
    std::lock_guard lock(r.mutex);
    if (const auto found = r.threads.find(connection); found != r.threads.end())
        found->second.insert(std::this_thread::get_id());
}

void UsedThrough(const void* item)
{
    Recorded& r = Record();
    if (!item || !r.on)
        return;
    const void* connection = nullptr;
    {
        // The lock is released before Used takes it again, as std::mutex is not recursive.
        std::lock_guard lock(r.mutex);
        if (const auto found = r.owners.find(item); found != r.owners.end())
            connection = found->second;
    }
    Used(connection);
}

void Made(const void* connection, const void* item)
{
    Recorded& r = Record();
    // A null item, such as the null PQgetResult gives when no results remain, records nothing.
    if (!item || !r.on)
        return;
    Used(connection);
    std::lock_guard lock(r.mutex);
    // Items of connections not being tracked get no owner.
    if (r.threads.count(connection))
        r.owners[item] = connection;
}

void Dropped(const void* item)
{
    Recorded& r = Record();
    if (!item || !r.on)
        return;
    UsedThrough(item);
    std::lock_guard lock(r.mutex);
    // Forgotten so an item later made at the same address is not credited to this connection.
    r.owners.erase(item);
}

void Closed(const void* connection)
{
    Recorded& r = Record();
    if (!connection || !r.on)
        return;
    // The closing thread counts as a user of the connection.
    Used(connection);
    std::lock_guard lock(r.mutex);
    const auto found = r.threads.find(connection);
    if (found == r.threads.end())
        return;
    // The library may give the same address to a connection opened later.
    std::size_t place = 0;
    while (place < r.opened.size() && r.opened[place] != connection)
        ++place;
    // The slot is blanked so a later connection at the same address gets a fresh place and this
    // one is never matched again.
    r.opened[place] = nullptr;
    r.closed.push_back(found->second);
    r.closedOrder.push_back(place);
    r.threads.erase(found);
}

}  // namespace

void LibraryCallThreads::Start()
{
    Recorded& r = Record();
    std::lock_guard lock(r.mutex);
    r.opened.clear();
    r.threads.clear();
    r.owners.clear();
    r.closed.clear();
    r.closedOrder.clear();
    r.on = true;
}

std::vector<std::set<std::thread::id>> LibraryCallThreads::Stop()
{
    Recorded& r = Record();
    std::lock_guard lock(r.mutex);
    r.on = false;
    // With A opened and closed, then B opened at A's address: opened is [null, B], closedOrder is
    // [0], so the result is {A's threads, B's threads}.
    std::vector<std::set<std::thread::id>> result(r.opened.size());
    for (std::size_t i = 0; i < r.closed.size(); ++i)
        result[r.closedOrder[i]] = r.closed[i];
    for (std::size_t i = 0; i < r.opened.size(); ++i)
        if (r.opened[i])
            result[i] = r.threads[r.opened[i]];
    return result;
}

// libpq, as QtSql's PostgreSQL driver and the connection's dialect call it.
PGconn* PQconnectdb(const char* conninfo)
{
    SUITE_NEXT(PQconnectdb);
    PGconn* connection = next(conninfo);
    // Recorded after the call, since the connection's address exists only then.
    Opened(connection);
    return connection;
}

void PQfinish(PGconn* connection)
{
    SUITE_NEXT(PQfinish);
    // Recorded before forwarding, while the address still names this connection.
    Closed(connection);
    next(connection);
}

PGresult* PQexec(PGconn* connection, const char* query)
{
    SUITE_NEXT(PQexec);
    PGresult* result = next(connection, query);
    Made(connection, result);
    return result;
}

int PQsendQuery(PGconn* connection, const char* query)
{
    SUITE_NEXT(PQsendQuery);
    Used(connection);
    return next(connection, query);
}

PGresult* PQgetResult(PGconn* connection)
{
    SUITE_NEXT(PQgetResult);
    PGresult* result = next(connection);
    Made(connection, result);
    return result;
}

int PQsetSingleRowMode(PGconn* connection)
{
    SUITE_NEXT(PQsetSingleRowMode);
    Used(connection);
    return next(connection);
}

int PQconsumeInput(PGconn* connection)
{
    SUITE_NEXT(PQconsumeInput);
    Used(connection);
    return next(connection);
}

int PQisBusy(PGconn* connection)
{
    SUITE_NEXT(PQisBusy);
    Used(connection);
    return next(connection);
}

int PQsocket(const PGconn* connection)
{
    SUITE_NEXT(PQsocket);
    Used(connection);
    return next(connection);
}

ConnStatusType PQstatus(const PGconn* connection)
{
    SUITE_NEXT(PQstatus);
    Used(connection);
    return next(connection);
}

char* PQgetvalue(const PGresult* result, int row, int column)
{
    SUITE_NEXT(PQgetvalue);
    UsedThrough(result);
    return next(result, row, column);
}

int PQgetisnull(const PGresult* result, int row, int column)
{
    SUITE_NEXT(PQgetisnull);
    UsedThrough(result);
    return next(result, row, column);
}

void PQclear(PGresult* result)
{
    SUITE_NEXT(PQclear);
    // Recorded before the result is freed.
    Dropped(result);
    next(result);
}

// SQLite, as QtSql's SQLite driver calls it.
int sqlite3_open_v2(const char* filename, sqlite3** connection, int flags, const char* vfs)
{
    SUITE_NEXT(sqlite3_open_v2);
    const int result = next(filename, connection, flags, vfs);
    // The connection is read from the output argument the library filled in.
    Opened(*connection);
    return result;
}

int sqlite3_close(sqlite3* connection)
{
    SUITE_NEXT(sqlite3_close);
    Closed(connection);
    return next(connection);
}

int sqlite3_prepare16_v2(sqlite3* connection, const void* sql, int bytes, sqlite3_stmt** statement, const void** tail)
{
    SUITE_NEXT(sqlite3_prepare16_v2);
    const int result = next(connection, sql, bytes, statement, tail);
    // The statement comes from the output argument; a null one records nothing.
    Made(connection, *statement);
    return result;
}

int sqlite3_step(sqlite3_stmt* statement)
{
    SUITE_NEXT(sqlite3_step);
    UsedThrough(statement);
    return next(statement);
}

int sqlite3_column_type(sqlite3_stmt* statement, int column)
{
    SUITE_NEXT(sqlite3_column_type);
    UsedThrough(statement);
    return next(statement, column);
}

int sqlite3_finalize(sqlite3_stmt* statement)
{
    SUITE_NEXT(sqlite3_finalize);
    Dropped(statement);
    return next(statement);
}
