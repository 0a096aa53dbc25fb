#include "windowtitle.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QWidget>

#include <algorithm>

namespace {

// The icon, the minimise, maximise and close buttons and the bar's margins, each about a square as tall
// as the bar, which is about twice a line of text.
constexpr int kSquaresBesideTheTitle = 5;
constexpr int kBarHeightInLines = 2;

void WidenToTitle(QWidget& window)
{
    window.setMinimumWidth(std::max(window.minimumWidth(), TitleBarWidth(window)));
}

// Widens its window again whenever it is shown or retitled: a minimum width set after KeepTitleWhole, or a
// longer title, must not cut the title short.
class TitleWidthKeeper : public QObject {
public:
    explicit TitleWidthKeeper(QWidget& window) : QObject(&window), m_window(window)
    {
        setObjectName(QStringLiteral("TitleWidthKeeper"));
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_window && (event->type() == QEvent::Show || event->type() == QEvent::WindowTitleChange))
            WidenToTitle(m_window);
        return false;
    }

private:
    QWidget& m_window;
};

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
    WidenToTitle(window);
    if (!window.findChild<TitleWidthKeeper*>(QStringLiteral("TitleWidthKeeper"), Qt::FindDirectChildrenOnly))
        new TitleWidthKeeper(window);
}
