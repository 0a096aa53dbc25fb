#include "unaskedwindow.h"

#include "activewindow.h"

#include <QWidget>

void ShowUnaskedWindow(QWidget& window, bool maximized)
{
    const bool behind = AnotherProgramIsActive();
    // The attribute counts when the window is mapped; later shows (from the notification icon) activate.
    const bool withoutActivating = window.testAttribute(Qt::WA_ShowWithoutActivating);
    if (behind)
        window.setAttribute(Qt::WA_ShowWithoutActivating);
    if (maximized)
        window.showMaximized();
    else
        window.showNormal();
    if (behind)
        window.lower();
    window.setAttribute(Qt::WA_ShowWithoutActivating, withoutActivating);
}
