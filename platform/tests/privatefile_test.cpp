#include "privatefile.h"

#include "scopedumask.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr QFileDevice::Permissions kOtherUsers = QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

TEST(PrivateFile, MadeOrRestrictedForOwnerAndGroupOnly)
{
    const ScopedUmask everyone(0);
    QTemporaryDir folder;
    const QString made = folder.filePath(QStringLiteral("made.ini"));
    ASSERT_TRUE(KeepFromOtherUsers(made));
    EXPECT_EQ(QFile::permissions(made) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              kPrivateFilePermissions & ~(QFileDevice::ReadUser | QFileDevice::WriteUser));
    EXPECT_EQ(QFile(made).size(), 0);

    const QString open = folder.filePath(QStringLiteral("open.ini"));
    {
        QFile file(open);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Password=x\n");
    }
    ASSERT_NE(QFile::permissions(open) & kOtherUsers, 0);
    ASSERT_TRUE(KeepFromOtherUsers(open));
    EXPECT_EQ(QFile::permissions(open) & kOtherUsers, 0);
    EXPECT_TRUE(QFile::permissions(open) & QFileDevice::ReadOwner);

    EXPECT_FALSE(KeepFromOtherUsers(folder.filePath(QStringLiteral("missing/file.ini"))));
}

}  // namespace
