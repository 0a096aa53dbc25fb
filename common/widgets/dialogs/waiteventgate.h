#pragma once

#include "messagetarget.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

// While a wait runs on the window thread, what starts work must not run: it could use the database
// connection that is waiting. The gate lets through what paints and lays out the windows and whatever goes
// to the wait notice itself (its Cancel, its animation), and holds back the rest: timers fire again later,
// socket notices come again, user input to other windows is dropped (as a modal window drops it), and the
// window messages that workers post are kept and posted again, in order, when the gate goes. Queued calls
// (a zero single shot among them) cannot be kept and pass: what they start finds the waiting connection
// refusing statements, as any work inside the wait does.
// A program lets some messages through (LetThrough): what shows the PBX as it is must not wait for a
// catalog another program holds. Their handlers run inside the wait and keep what needs a database for
// AfterWaits.
class CWaitEventGate : public QObject {
public:
    explicit CWaitEventGate(QWidget* notice);
    ~CWaitEventGate() override;

    // Window messages numbered `message` to `receiver` are never held, until StopLettingThrough or the
    // receiver's end. Gates live on the application's thread, and so does this list.
    static void LetThrough(QObject* receiver, std::uint32_t message);
    static void StopLettingThrough(QObject* receiver, std::uint32_t message);
    // Whether a wait stands now on the application's thread (its events run inside it).
    static bool IsWaiting();
    // Runs `work` on `context`'s thread as a queued call once no wait stands: at once when none does,
    // else after the last gate has posted the messages it held. Dropped with its context.
    static void AfterWaits(QObject* context, std::function<void()> work);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsNoticeOwn(QObject* object) const;

    struct HeldMessage {
        QPointer<QObject> receiver;
        std::uint32_t message;
        std::uint64_t wParam;
        std::int64_t lParam;
        MessageTarget::Handled handled;  // its sender learns of its end when the message posted again ends
    };

    QPointer<QWidget> m_notice;
    std::vector<HeldMessage> m_held;
};
