/*
 * Prints one prefixed, locally encoded line and flushes it at once.
 */
#include "startupreport.h"

#include <cstdio>

void ReportStartup(const QString& line)
{
    std::printf("Pultex: %s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}
