#pragma once

#include <QString>

// Where a test finds the programs of the build and the files of the source tree. The build names them
// relative to its trees, and the trees are found from the running test program: no test compiles in the
// path of a clone, so a compiler cache serves every clone of the project wherever it lies.

// The build tree: the nearest folder above the test program that holds CMakeCache.txt. `relative` is a
// path inside it ("suite/Pultex/Pultex").
QString BuildTreePath(const QString& relative);

// The source tree the build was configured from (CMakeCache.txt's CMAKE_HOME_DIRECTORY).
QString SourceTreePath(const QString& relative);

// <build>/screenshots, where a person looks at what a window shows.
QString ScreenshotFolder();
