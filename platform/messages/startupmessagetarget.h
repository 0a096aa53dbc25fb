#pragma once

#include "messagetarget.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

// Where the window messages of a program go before its frame exists (other programs and the termination
// signals may post during the start), and where they go at any moment after. Messages posted before the
// frame is attached wait and are delivered in order once it is; after the frame has gone they are
// dropped. A termination message before the frame ends the start-up: the box the start-up waits in is
// closed, any box it would show next closes as soon as it shows, and TerminationRequested() tells the
// start-up to stop and return. A termination message after the frame is attached goes to the frame, and
// TerminationRequested() tells the program's end not to ask anyone. The termination message is a message
// number, and optionally one wParam of it (a program whose exit is a WM_COMMAND names the command). Posts
// may come from any thread.
class StartupMessageTarget : public QObject, public MessageTarget {
    Q_OBJECT
public:
    explicit StartupMessageTarget(std::uint32_t terminateMessage,
                                  std::optional<std::uint64_t> terminateWParam = std::nullopt);
    ~StartupMessageTarget() override;

    void Post(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) override;
    // Delivers what waits to the frame and forwards later posts there; null when the frame goes, after
    // which posts are dropped.
    void Attach(MessageTarget* frame);
    bool TerminationRequested() const;
    // Told the title of each box the start-up waits in, as the box shows.
    void SetBoxReport(std::function<void(const QString& title)> report);
    // For a program whose frame may wait in a box (a statement's failure, a question) when it is told to
    // end: after the frame is attached too, and after it has gone (the end may ask), a termination closes
    // the box open and each box shown later, as their Cancel would, so that the box does not hold the
    // program. Called before Attach.
    void CloseBoxesAfterTermination();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Message {
        std::uint32_t message;
        std::uint64_t wParam;
        std::int64_t lParam;
    };

    void CloseOpenBox();
    bool FrameAttachedOrGone() const;
    bool IsTermination(std::uint32_t message, std::uint64_t wParam) const;
    void StopWatchingBoxes();

    const std::uint32_t m_terminateMessage;
    const std::optional<std::uint64_t> m_terminateWParam;
    mutable std::mutex m_mutex;
    MessageTarget* m_frame = nullptr;
    bool m_frameGone = false;
    std::vector<Message> m_waiting;
    bool m_terminating = false;
    bool m_watchingBoxes = false;
    bool m_closeBoxesAfterFrame = false;
    std::function<void(const QString&)> m_boxReport;
};
