// The console's dialogs on the state that the console loads from the engine's catalog, filled by Pultex
// from Simulvex: extension names in their lists, and what the context hands them.
#include "callfilterruledlg.h"
#include "clippedtextcheck.h"
#include "consolewindowsfixture.h"
#include "followmedlg.h"
#include "widgettesting.h"

#include <QComboBox>
#include <QWindow>

namespace {

using namespace consolewindows;

class ConsoleWindowsNamesTest : public ConsoleWindowsTest {};

TEST_P(ConsoleWindowsNamesTest, ExtensionListsShowTheLabelOrTheNumber)
{
    // StartOn loads the state from the model. If the start is skipped or fails, the test ends
    // before any dialog is built.
    StartOn(SimulvexModel{});
    if (IsSkipped() || HasFatalFailure())
        return;
    // The loaded state must hold as many extensions, lines, entry phones and relays as the model.
    ASSERT_EQ(m_state.FirstCounts().extensions, m_model.extensions);
    EXPECT_EQ(m_state.FirstCounts().lines, m_model.lines);
    EXPECT_EQ(m_state.FirstCounts().entryPhones, m_model.entryPhones);
    EXPECT_EQ(m_state.FirstCounts().relays, m_model.relays);
    ASSERT_NE(m_context.Engine(), nullptr);

    CallFilterRule rule;
    CCallFilterRuleDlg filter(rule, m_context);
    auto extensions = filter.findChild<QComboBox*>(QString::number(CCallFilterRuleDlg::kExtension));
    ASSERT_EQ(extensions->count(), m_model.extensions);
    // The labelled extension shows the model's label. Every other extension shows "INT. " followed
    // by its programmed number.
    for (int index = 0; index < m_model.extensions; ++index) {
        if (index == m_model.labelledExtension)
            EXPECT_EQ(extensions->itemText(index), m_model.label);
        else
            EXPECT_EQ(extensions->itemText(index), QStringLiteral("INT. ") + DefaultExtensionNumber(m_state, index));
    }
    // The numbers are the PBX's programmed ones: every name differs.
    QStringList names;
    for (int index = 0; index < extensions->count(); ++index)
        names << extensions->itemText(index);
    // Removing duplicates and then comparing the count with the model proves that every entry
    // differs.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), m_model.extensions);

    // The follow-me dialog for the labelled extension lists every other extension: one entry fewer
    // than the model, and none with that extension's label.
    CFollowMeDlg followMe(m_model.labelledExtension, m_context);
    auto list = followMe.findChild<QComboBox*>(QString::number(CFollowMeDlg::kList));
    ASSERT_EQ(list->count(), m_model.extensions - 1);
    for (int position = 0; position < list->count(); ++position)
        EXPECT_NE(list->itemText(position), m_model.label) << position;
    followMe.show();
    // The test waits until the window is exposed, so the clipped-text check and the screenshot see
    // laid-out widgets.
    ASSERT_TRUE(WaitFor([&] { return followMe.windowHandle() && followMe.windowHandle()->isExposed(); }));
    EXPECT_TRUE(HasNoClippedText(followMe));
    SaveScreenshot(followMe, QStringLiteral("followmedlg_simulvex"));
}

INSTANTIATE_CONSOLE_WINDOWS_TEST(ConsoleWindowsNamesTest);

}  // namespace
