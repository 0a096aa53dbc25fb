#include "windowtitle.h"

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>

#include <algorithm>

namespace {

// The icon, the minimise, maximise and close buttons and the bar's margins, each about a square as tall
// as the bar, which is about twice a line of text.
constexpr int kSquaresBesideTheTitle = 5;
constexpr int kBarHeightInLines = 2;

}  // namespace

int TitleBarWidth(const QWidget& window)
{
    QFont font = QApplication::font(&window);
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(window.windowTitle()) + kSquaresBesideTheTitle * kBarHeightInLines * metrics.height();
}

void KeepTitleWhole(QWidget& window)
{
    window.setMinimumWidth(std::max(window.minimumWidth(), TitleBarWidth(window)));
}
