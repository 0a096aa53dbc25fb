#pragma once

#include <QString>

// Why a file cannot be written where it is, as the programs write their files (a temporary file in its
// folder, then a rename): the system's reason ("Permission denied", "Not a directory", ...). Trying it
// leaves the file as it is. A generic text when the attempt succeeds after all.
QString WriteProblem(const QString& path);
