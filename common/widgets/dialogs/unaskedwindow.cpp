#include "unaskedwindow.h"

#include "activewindow.h"
#include "process.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace {

// Gives a window kept out of the focus order its place in it back once the user clicks it (or it is hidden:
// a later show is one the user asked for); once mapped, it goes under the user's window, for window
// managers that put every new window on top.
class FocusOnClick : public QObject {
public:
    FocusOnClick(QWidget& window, bool lowerOnceShown) : QObject(&window), m_window(&window), m_lower(lowerOnceShown)
    {
        setObjectName(QString::fromLatin1(kName));
        window.installEventFilter(this);
        if (QWindow* handle = window.windowHandle())
            handle->installEventFilter(this);
    }

    static constexpr char kName[] = "suiteFocusOnClick";

    // Still out of the focus order.
    bool Kept() const { return m_window && !m_released; }
    // Whether it has gone under another program's window since it was shown: before, the window manager's
    // requests answer this program's own (Qt asks to activate every modal window it shows).
    bool Settled() const { return m_settled; }
    void Settle() { m_settled = true; }

    // Back in the focus order; with `activate`, made the active window too.
    void TakeFocusAgain(bool activate)
    {
        if (m_window && !m_released) {
            m_released = true;
            m_window->removeEventFilter(this);
            QWindow* handle = m_window->windowHandle();
            if (handle)
                handle->removeEventFilter(this);
            // Not setWindowFlags: on a shown window it would hide it and map it anew.
            m_window->overrideWindowFlags(m_window->windowFlags() & ~Qt::WindowDoesNotAcceptFocus);
            if (handle)
                handle->setFlag(Qt::WindowDoesNotAcceptFocus, false);
            if (activate)
                m_window->activateWindow();
        }
        deleteLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && watched != m_window && m_lower && m_window &&
            m_window->windowHandle() && m_window->windowHandle()->isExposed()) {
            m_lower = false;
            m_window->lower();
        }
        const bool clicked = event->type() == QEvent::MouseButtonPress && watched != m_window;
        const bool hidden = event->type() == QEvent::Hide && watched == m_window;
        if (clicked || hidden)
            TakeFocusAgain(clicked);
        return false;
    }

private:
    QPointer<QWidget> m_window;
    bool m_lower;
    bool m_settled = false;
    bool m_released = false;
};

// The window kept out of the focus order whose platform window is `id`; none when it is not kept.
FocusOnClick* KeptWindow(quint64 id)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->testAttribute(Qt::WA_WState_Created) && static_cast<quint64>(window->internalWinId()) == id) {
            auto* kept = window->findChild<FocusOnClick*>(QString::fromLatin1(FocusOnClick::kName),
                                                          Qt::FindDirectChildrenOnly);
            return kept && kept->Kept() ? kept : nullptr;
        }
    return nullptr;
}

// The window manager hands the keyboard to a window kept out of the focus order only by asking it to take
// it, in two cases: the user brought it forward (a click on the taskbar, Alt+Tab: the window manager raises
// it first), or a window over it closed and the focus passes on down the window manager's order, to a window
// the user never turned to. Unanswered, the request leaves no window with the keyboard.
class KeptWindowFocusRequests : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (IsStackingChange(eventType, message)) {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* kept = window->findChild<FocusOnClick*>(QString::fromLatin1(FocusOnClick::kName),
                                                              Qt::FindDirectChildrenOnly);
                if (kept && kept->Kept() && !kept->Settled() &&
                    StandsUnderAnotherProgram(static_cast<quint64>(window->internalWinId())))
                    kept->Settle();
            }
            return false;
        }
        const std::optional<TakeFocusRequest> request = ReadTakeFocusRequest(eventType, message);
        FocusOnClick* kept = request ? KeptWindow(request->window) : nullptr;
        if (!kept || !kept->Settled())
            return false;
        if (!StandsUnderAnotherProgram(request->window)) {
            kept->TakeFocusAgain(false);
            TakeKeyboard(request->window, request->time);
        } else {
            ActivateWindowOnTop(request->time, [](quint64 window) { return KeptWindow(window) != nullptr; });
        }
        return false;
    }
};

// Keeps a window about to be mapped out of the focus order and from activating.
void KeepOutOfFocus(QWidget& window, bool lowerOnceShown)
{
    static KeptWindowFocusRequests requests;
    static const bool watched = (qApp->installNativeEventFilter(&requests), true);
    Q_UNUSED(watched);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.overrideWindowFlags(window.windowFlags() | Qt::WindowDoesNotAcceptFocus);
    // Made now (a top-level window's id is its platform window), so that the click on it can be watched
    // from its first show.
    window.winId();
    if (QWindow* handle = window.windowHandle())
        handle->setFlag(Qt::WindowDoesNotAcceptFocus, true);
    new FocusOnClick(window, lowerOnceShown);
}

// How this program was started: by another program on its own, or for the user (who started it, or clicked
// for it in another program), and whether the start's questions are over.
struct ProgramStart {
    bool inBackground = TakeBackgroundStartMark();
    bool over = false;
};

ProgramStart& Start()
{
    static ProgramStart start;
    return start;
}

// Puts the message boxes of a program not in use under the user's window as they are shown. The questions
// of a start the user asked for come in front until the program's main window shows: the user waits for them.
class UnaskedBoxPlacement : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The show event comes before the box is mapped: what it sets counts for the mapping.
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow())
            return false;
        if (qobject_cast<QMainWindow*>(widget))
            EndUsersStart();
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box || (!Start().inBackground && !Start().over) || !AnotherProgramIsActive())
            return false;
        KeepOutOfFocus(*box, true);
        return false;
    }
};

}  // namespace

bool ProgramInUse()
{
    switch (ActiveWindowIsWhose()) {
    case ActiveWindowOwner::kThisProgram: return true;
    case ActiveWindowOwner::kUnknown: return QApplication::activeWindow() != nullptr;
    case ActiveWindowOwner::kNone:
    case ActiveWindowOwner::kAnotherProgram: break;
    }
    return false;
}

void ShowUnaskedWindow(QWidget& window, bool maximized)
{
    const bool behind = AnotherProgramIsActive();
    // The attribute counts when the window is mapped; later shows (from the notification icon) activate.
    const bool withoutActivating = window.testAttribute(Qt::WA_ShowWithoutActivating);
    if (behind && !window.isVisible())
        KeepOutOfFocus(window, false);
    if (maximized)
        window.showMaximized();
    else
        window.showNormal();
    if (behind)
        window.lower();
    window.setAttribute(Qt::WA_ShowWithoutActivating, withoutActivating);
}

void ActivateAskedWindow(QWidget& window)
{
    if (auto* kept = window.findChild<FocusOnClick*>(QString::fromLatin1(FocusOnClick::kName),
                                                      Qt::FindDirectChildrenOnly))
        kept->TakeFocusAgain(false);
    window.activateWindow();
}

bool StartedInBackground() { return Start().inBackground; }

void EndUsersStart() { Start().over = true; }

void KeepUnaskedBoxesUnder()
{
    Start();
    static UnaskedBoxPlacement placement;
    qApp->installEventFilter(&placement);
}
