#pragma once

#include <set>
#include <thread>
#include <vector>

// Which threads call the database libraries (libpq, SQLite) with each of their connections. The test
// program's own definitions of the functions QtSql's drivers call come before the libraries' (the program
// exports them) and pass every call on; while recording, each call is put down against the connection it
// uses, found from its statement or result where the call names only that.
class LibraryCallThreads {
public:
    // Forgets what was recorded and records from now on.
    static void Start();
    // Stops recording: for each connection opened meanwhile, in the order opened, the threads that called
    // the library with it.
    static std::vector<std::set<std::thread::id>> Stop();
};
