#include "terminationmessage.h"

#include "messagetarget.h"
#include "waitfor.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include <poll.h>

namespace {

class RecordingTarget : public MessageTarget {
public:
    void Post(std::uint32_t message, std::uint64_t wParam, std::int64_t) override
    {
        posted.push_back({message, wParam});
    }
    std::vector<std::pair<std::uint32_t, std::uint64_t>> posted;
};

bool Readable(int descriptor)
{
    pollfd entry{descriptor, POLLIN, 0};
    return ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN) != 0;
}

TEST(TerminationMessage, ASignalPostsTheMessageAndLeavesTheDescriptorReadable)
{
    EXPECT_EQ(TerminationMessage::RequestedDescriptor(), -1);
    RecordingTarget target;
    {
        TerminationMessage watcher(target, WM_COMMAND, 57602);
        ASSERT_TRUE(watcher.IsWatching());
        const int descriptor = TerminationMessage::RequestedDescriptor();
        ASSERT_GE(descriptor, 0);
        EXPECT_FALSE(Readable(descriptor));

        ASSERT_EQ(std::raise(SIGTERM), 0);
        EXPECT_TRUE(TerminationMessage::IsRequested());
        EXPECT_TRUE(Readable(descriptor));
        EXPECT_TRUE(WaitFor([&] {
            QCoreApplication::processEvents();
            return !target.posted.empty();
        }));
        EXPECT_EQ(target.posted, (std::vector<std::pair<std::uint32_t, std::uint64_t>>{{WM_COMMAND, 57602}}));
        // The event loop took its wake-up; blocking waits still see the stop.
        EXPECT_TRUE(Readable(descriptor));
    }
    EXPECT_EQ(TerminationMessage::RequestedDescriptor(), -1);
}

}  // namespace
