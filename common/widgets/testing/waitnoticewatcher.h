#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class CWaitDlg;
class QPushButton;
class QWidget;

// Watches every window of the application while it lives: calls `shown` when a wait notice shows and
// `painted` when `paintedWindow` paints. Tests use it to act on the notice (press its Cancel, raise a signal)
// at the moment a window thread's wait puts it up.
class WaitNoticeWatcher : public QObject
{
public:
    WaitNoticeWatcher();
    ~WaitNoticeWatcher() override;

    std::function<void(CWaitDlg&)> shown;
    std::function<void()> painted;
    QWidget* paintedWindow = nullptr;

    // The notice's Cancel button, or null.
    static QPushButton* CancelOf(CWaitDlg& notice);
    // Presses the button once the notice's own event loop runs it, if it still exists then.
    static void ClickLater(const QPointer<QPushButton>& button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
