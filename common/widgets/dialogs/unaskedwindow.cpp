#include "unaskedwindow.h"

#include "activewindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <QWindow>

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

    // Back in the focus order; with `activate`, made the active window too.
    void TakeFocusAgain(bool activate)
    {
        if (m_window) {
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
};

// Keeps a window about to be mapped out of the focus order and from activating.
void KeepOutOfFocus(QWidget& window, bool lowerOnceShown)
{
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.overrideWindowFlags(window.windowFlags() | Qt::WindowDoesNotAcceptFocus);
    // Made now (a top-level window's id is its platform window), so that the click on it can be watched
    // from its first show.
    window.winId();
    if (QWindow* handle = window.windowHandle())
        handle->setFlag(Qt::WindowDoesNotAcceptFocus, true);
    new FocusOnClick(window, lowerOnceShown);
}

// Puts the message boxes of a program not in use under the user's window as they are shown.
class UnaskedBoxPlacement : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The show event comes before the box is mapped: what it sets counts for the mapping.
        if (event->type() != QEvent::Show)
            return false;
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (!box || !box->isWindow() || !AnotherProgramIsActive())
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

void KeepUnaskedBoxesUnder()
{
    static UnaskedBoxPlacement placement;
    qApp->installEventFilter(&placement);
}
