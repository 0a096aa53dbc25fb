/*
 * Builds the programming tool's path under the suite folder and starts the tool detached, with its
 * own folder as the working folder.
 */
#include "programmingtool.h"

#include "folders.h"
#include "process.h"

namespace {
QString ProgrammingToolFolder() { return GetSuiteFolder() + QStringLiteral("Programmatore 3.15/"); }
}  // namespace

QString ProgrammingToolPath() { return ProgrammingToolFolder() + QStringLiteral("Programmatore Corvanti"); }

bool StartProgrammingTool()
{
    const QString path = ProgrammingToolPath();
    return StartDetachedProcess(path, {path}, ProgrammingToolFolder());
}
