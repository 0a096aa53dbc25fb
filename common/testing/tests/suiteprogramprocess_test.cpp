#include "suiteprogramprocess.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A program that reports its one argument and ends.
QString WriteReportingProgram(const QTemporaryDir& folder)
{
    const QString path = folder.filePath(QStringLiteral("Probe"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly) || script.write("#!/bin/sh\necho \"Probe: $1\"\n") < 0)
        return {};
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

TEST(SuiteProgramProcess, EachStartKeepsTheReportsOfThatRunAlone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString program = WriteReportingProgram(folder);
    ASSERT_FALSE(program.isEmpty());
    SuiteProgramProcess process(QStringLiteral("Probe"));

    ASSERT_TRUE(process.Start(program, {QStringLiteral("first run")}));
    EXPECT_EQ(process.WaitForExit(), 0);
    EXPECT_EQ(process.Lines().join(u'|').toStdString(), "first run");

    ASSERT_TRUE(process.Start(program, {QStringLiteral("second run")}));
    EXPECT_EQ(process.WaitForExit(), 0);
    EXPECT_EQ(process.Lines().join(u'|').toStdString(), "second run");
    EXPECT_FALSE(process.HasLine(QStringLiteral("first")));
}

}  // namespace
