#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// The second half of a test that must run in a process of its own (another display, a second instance of a
// program): a test suite whose name ends in kChildProcessSuffix. The test program runs such a suite only when a
// filter names it, as the first half does when it starts this program again; ctest never lists it as a test.
inline constexpr char kChildProcessSuffix[] = "ChildProcess";

// The arguments that run one test of a child process suite ("SuiteIpcChildProcess", "HandsOverToTheFirst").
inline QStringList ChildProcessTestArguments(const QString& suite, const QString& test)
{
    return {QStringLiteral("--gtest_filter=") + suite + u'.' + test};
}

// This test program, to start it again as the child process.
inline QString ChildProcessProgram() { return QCoreApplication::applicationFilePath(); }
