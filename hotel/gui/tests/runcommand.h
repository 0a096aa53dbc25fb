#pragma once

// Running a command of the front desk's view as the menu does, in a test.
#include "lodgixview.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <memory>

namespace lodgix {

// How long a posted command may wait for the view: a wait on the database holds the view's messages back,
// and on a loaded machine that wait may last seconds.
constexpr int kCommandWaitMs = 120000;

// Posts the command and runs the events until the view has run it, with every window it opened and every
// command it posted in turn. A failure names the command when the view never ran it.
inline ::testing::AssertionResult RunCommand(CLodgixView& view, int command)
{
    const auto done = std::make_shared<bool>(false);
    view.PostCommand(command, [done] { *done = true; });
    if (WaitFor([&] { return *done && view.PendingCommands() == 0; }, kCommandWaitMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the view did not run command " << command << " within "
                                         << kCommandWaitMs / 1000 << " s";
}

}  // namespace lodgix
