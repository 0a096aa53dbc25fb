#pragma once

#include <QString>

// Descriptors of catalog files that this process keeps open for good. SQLite's locks of a catalog are
// the process's record locks, and closing any descriptor of that file, even one SQLite never saw, ends
// them all: a descriptor opened here beside SQLite's is therefore never closed, only lent again for the
// next look at the same file. Thread-safe.
namespace CatalogDescriptors {

// A descriptor of the file itself, whatever path reaches it (read and write when it may be, else read
// only); -1 with errno set when it cannot be opened. The file is never created here.
int Borrow(const QString& file);
// Lends it again; it must hold no lock of its own any more.
void GiveBack(int descriptor);

}  // namespace CatalogDescriptors
