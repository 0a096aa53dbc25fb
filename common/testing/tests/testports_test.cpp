#include "testports.h"

#include "scopedumask.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::uint16_t kPort = 20001;
constexpr uid_t kNobody = 65534;

struct stat StatusOf(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status;
}

mode_t ModeOf(const QString& path) { return StatusOf(path).st_mode & 07777; }

QString LockFile(const QString& folder, std::uint16_t port) { return folder + QStringLiteral("/%1").arg(port); }

// Every user's tests share the folder of the machine; the sticky bit keeps each lock to its owner.
TEST(TestPorts, TheLockFolderIsWritableByEveryUserAndSticky)
{
    ReserveTestPort();
    const QString folder = TestPortLockFolder();
    if (StatusOf(folder).st_uid != ::geteuid())
        GTEST_SKIP() << "the folder belongs to another user";
    EXPECT_EQ(ModeOf(folder), mode_t(01777));
}

TEST(TestPorts, ALockFileMadeUnderTheUsualMaskServesEveryUser)
{
    const ScopedUmask umask(022);
    QTemporaryDir temporary;
    const QString folder = temporary.filePath(QStringLiteral("ports"));
    ASSERT_TRUE(PrepareTestPortLockFolder(folder));
    EXPECT_EQ(ModeOf(folder), mode_t(01777));

    const int fd = LockTestPort(folder, kPort);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ModeOf(LockFile(folder, kPort)), mode_t(0666));
    // Held: nobody else takes the port, this process included.
    EXPECT_EQ(LockTestPort(folder, kPort), -1);
    ::close(fd);
    const int again = LockTestPort(folder, kPort);
    EXPECT_GE(again, 0);
    ::close(again);
}

// A lock file of an older mode that this user may not write (another user's) is passed over.
TEST(TestPorts, ALockFileThatCannotBeOpenedForWritingIsPassedOver)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(::chmod(QFile::encodeName(temporary.path()).constData(), 0755) == 0);
    const QString folder = temporary.filePath(QStringLiteral("ports"));
    ASSERT_TRUE(PrepareTestPortLockFolder(folder));
    QFile(LockFile(folder, kPort)).open(QIODevice::WriteOnly);
    ASSERT_EQ(::chmod(QFile::encodeName(LockFile(folder, kPort)).constData(), 0644), 0);

    int fd = 0;
    if (::geteuid() == 0) {
        // As root every file opens: the look runs as another user, on a thread of its own (the file-system
        // user is the thread's).
        std::thread other([&] {
            ::setfsuid(kNobody);
            ::setfsgid(kNobody);
            fd = LockTestPort(folder, kPort);
            ::setfsuid(0);
            ::setfsgid(0);
        });
        other.join();
    } else {
        ASSERT_EQ(::chmod(QFile::encodeName(LockFile(folder, kPort)).constData(), 0444), 0);
        fd = LockTestPort(folder, kPort);
    }
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(ModeOf(LockFile(folder, kPort)), ::geteuid() == 0 ? mode_t(0644) : mode_t(0444));
}

}  // namespace
