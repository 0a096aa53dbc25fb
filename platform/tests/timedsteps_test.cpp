#include "timedsteps.h"

#include "terminationrequest.h"
#include "waitfor.h"

#include <QObject>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A termination signal that an earlier test of this process raised ends every work at once.
#define SKIP_AFTER_A_TERMINATION_REQUEST()                                                  \
    if (TerminationRequest::IsRequested())                                                  \
    GTEST_SKIP() << "a termination request of an earlier test in this process ends every work"

// Steps without a wait run at once; those with one run from the event loop, which handles the thread's
// other events meanwhile; a step may add further steps.
TEST(TimedSteps, StepsRunInOrderWithTheThreadsEventsBetween)
{
    SKIP_AFTER_A_TERMINATION_REQUEST();
    std::vector<int> order;
    TimedSteps steps;
    int finished = 0;
    QObject::connect(&steps, &TimedSteps::finished, [&] { ++finished; });
    steps.Then(0, [&] { order.push_back(1); });
    steps.Then(50, [&] {
        order.push_back(3);
        steps.Then(10, [&] { order.push_back(4); });
    });
    QObject window;
    QMetaObject::invokeMethod(&window, [&] { order.push_back(2); }, Qt::QueuedConnection);
    steps.Start();
    EXPECT_EQ(order, std::vector<int>{1});
    EXPECT_TRUE(steps.IsRunning());
    ASSERT_TRUE(WaitFor([&] { return !steps.IsRunning(); }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(steps.WasTerminated());
}

TEST(TimedSteps, StopDropsTheStepsNotYetRun)
{
    SKIP_AFTER_A_TERMINATION_REQUEST();
    int ran = 0;
    TimedSteps steps;
    int finished = 0;
    QObject::connect(&steps, &TimedSteps::finished, [&] { ++finished; });
    steps.Then(0, [&] { ++ran; });
    steps.Then(10, [&] { ++ran; });
    steps.Start();
    steps.Stop();
    EXPECT_FALSE(steps.IsRunning());
    EXPECT_EQ(finished, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 1);

    // Without steps the work ends as it starts.
    TimedSteps none;
    none.Start();
    EXPECT_FALSE(none.IsRunning());
}

}  // namespace
