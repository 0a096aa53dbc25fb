#include "startupmessagetarget.h"

#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr std::uint32_t kExitMessage = WM_COMMAND;
constexpr std::uint64_t kExitCommand = 57665;

struct Recorded {
    std::uint32_t message;
    std::uint64_t wParam;
    bool operator==(const Recorded&) const = default;
};

class RecordingTarget : public MessageTarget {
public:
    void Post(std::uint32_t message, std::uint64_t wParam, std::int64_t) override { posted.push_back({message, wParam}); }
    std::vector<Recorded> posted;
};

}  // namespace

TEST(StartupMessageTarget, MessagesWaitForTheFrameInOrderAndOtherCommandsAreNoTermination)
{
    StartupMessageTarget target(kExitMessage, kExitCommand);
    target.Post(kExitMessage, 57664, 0);  // the same message with another command only waits
    target.Post(WM_USER + 100, 4, 0);
    EXPECT_FALSE(target.TerminationRequested());

    RecordingTarget frame;
    target.Attach(&frame);
    target.Post(kExitMessage, 57664, 0);
    EXPECT_FALSE(target.TerminationRequested());
    target.Post(kExitMessage, kExitCommand, 0);  // the frame is there: the exit is its to handle
    const std::vector<Recorded> expected = {{kExitMessage, 57664}, {WM_USER + 100, 4}, {kExitMessage, 57664},
                                            {kExitMessage, kExitCommand}};
    EXPECT_EQ(frame.posted, expected);
    // What the program does on its way out knows that no one is to be asked.
    EXPECT_TRUE(target.TerminationRequested());
}

TEST(StartupMessageTarget, TheExitBeforeTheFrameClosesTheBoxTheStartupWaitsIn)
{
    for (const std::optional<std::uint64_t> filter : {std::optional<std::uint64_t>(kExitCommand), std::optional<std::uint64_t>()}) {
        StartupMessageTarget target(kExitMessage, filter);
        QDialog box;
        QTimer::singleShot(0, [&target] { target.Post(kExitMessage, kExitCommand, 0); });
        EXPECT_EQ(box.exec(), QDialog::Rejected);
        EXPECT_TRUE(target.TerminationRequested());
        RecordingTarget frame;
        target.Attach(&frame);
        EXPECT_TRUE(frame.posted.empty()) << "the exit is not delivered a second time";
    }
}

TEST(StartupMessageTarget, PostsAfterTheFrameHasGoneAreDropped)
{
    StartupMessageTarget target(kExitMessage, kExitCommand);
    RecordingTarget frame;
    target.Attach(&frame);
    target.Attach(nullptr);
    target.Post(WM_USER + 100, 1, 0);
    target.Post(kExitMessage, kExitCommand, 0);
    target.Attach(&frame);
    EXPECT_TRUE(frame.posted.empty());
    EXPECT_FALSE(target.TerminationRequested());
}

TEST(StartupMessageTarget, EveryBoxTheStartupShowsAfterTheExitClosesAndTheOthersAreReported)
{
    StartupMessageTarget target(kExitMessage, kExitCommand);
    std::vector<QString> reported;
    target.SetBoxReport([&reported](const QString& title) { reported.push_back(title); });
    QDialog question;
    question.setWindowTitle(QStringLiteral("question"));
    QTimer::singleShot(0, [&target] { target.Post(kExitMessage, kExitCommand, 0); });
    EXPECT_EQ(question.exec(), QDialog::Rejected);
    QDialog next;
    next.setWindowTitle(QStringLiteral("next"));
    EXPECT_EQ(next.exec(), QDialog::Rejected) << "a box shown after the exit closes as it shows";
    EXPECT_EQ(reported, std::vector<QString>{QStringLiteral("question")});

    RecordingTarget frame;
    target.Attach(&frame);
    QDialog afterFrame;
    QTimer::singleShot(0, &afterFrame, [&afterFrame] { afterFrame.accept(); });
    EXPECT_EQ(afterFrame.exec(), QDialog::Accepted) << "the frame's own boxes are the frame's";
}

TEST(StartupMessageTarget, WhenAskedTheExitAfterTheFrameClosesTheBoxOpenAndEachBoxShownLater)
{
    StartupMessageTarget target(kExitMessage, kExitCommand);
    target.CloseBoxesAfterTermination();
    std::vector<QString> reported;
    target.SetBoxReport([&reported](const QString& title) { reported.push_back(title); });
    RecordingTarget frame;
    target.Attach(&frame);

    // A box still up after this long was not closed: accepted, it fails the test instead of hanging it.
    constexpr int kHeldBoxMs = 10000;
    QDialog open;
    QTimer::singleShot(kHeldBoxMs, &open, [&open] { open.accept(); });
    QTimer::singleShot(0, [&target] { target.Post(kExitMessage, kExitCommand, 0); });
    EXPECT_EQ(open.exec(), QDialog::Rejected) << "the box open as the exit comes closes";
    const std::vector<Recorded> expected = {{kExitMessage, kExitCommand}};
    EXPECT_EQ(frame.posted, expected) << "the exit still goes to the frame";
    QDialog later;
    QTimer::singleShot(kHeldBoxMs, &later, [&later] { later.accept(); });
    EXPECT_EQ(later.exec(), QDialog::Rejected) << "a box shown after the exit closes as it shows";
    EXPECT_TRUE(reported.empty()) << "the frame's boxes are not the start-up's";
}

TEST(StartupMessageTarget, WhenAskedTheExitAfterTheFrameHasGoneClosesTheBoxOfTheEnd)
{
    StartupMessageTarget target(kExitMessage, kExitCommand);
    target.CloseBoxesAfterTermination();
    std::vector<QString> reported;
    target.SetBoxReport([&reported](const QString& title) { reported.push_back(title); });
    RecordingTarget frame;
    target.Attach(&frame);
    target.Attach(nullptr);  // the program's end: what it stores may still ask

    constexpr int kHeldBoxMs = 10000;
    QDialog question;
    QTimer::singleShot(kHeldBoxMs, &question, [&question] { question.accept(); });
    QTimer::singleShot(0, [&target] { target.Post(kExitMessage, kExitCommand, 0); });
    EXPECT_EQ(question.exec(), QDialog::Rejected) << "the question up as the exit comes closes";
    EXPECT_TRUE(target.TerminationRequested());
    QDialog later;
    QTimer::singleShot(kHeldBoxMs, &later, [&later] { later.accept(); });
    EXPECT_EQ(later.exec(), QDialog::Rejected) << "a box shown after the exit closes as it shows";
    target.Post(WM_USER + 100, 1, 0);
    EXPECT_TRUE(frame.posted.empty()) << "other messages are still dropped";
    EXPECT_TRUE(reported.empty()) << "the end's boxes are not the start-up's";
}
