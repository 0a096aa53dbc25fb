#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// The QCoreApplication that some parsers need (settings files, timers of the simulator), made once for
// the whole run of a fuzz target.
void EnsureFuzzApplication();

// Writes the input as the whole file at `path`; false when it could not be written.
bool WriteFuzzInput(const QString& path, const std::uint8_t* data, std::size_t size);

// A folder for the files of one run, in memory where the machine has a memory file system: a file written
// and synchronised for every input costs a disk's flush, which slows a run to a few dozen inputs a second.
QString FuzzFolder();
