#include "owedchangespane.h"

#include <QFontMetricsF>
#include <QResizeEvent>
#include <QtMath>

namespace {

constexpr char16_t kEllipsis = 0x2026;

}  // namespace

COwedChangesPane::COwedChangesPane(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    hide();
}

void COwedChangesPane::SetFullText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setToolTip(text);
    ShowWhatFits();
    setVisible(!text.isEmpty());
    updateGeometry();
}

QSize COwedChangesPane::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // The whole text's width as the ellipsis measures it: in fractions of a pixel, rounded up.
    const int text = qCeil(QFontMetricsF(font()).horizontalAdvance(m_text));
    return {text + margins.left() + margins.right() + 2 * margin(), QLabel::sizeHint().height()};
}

QSize COwedChangesPane::minimumSizeHint() const
{
    // Room for the ellipsis: the rest is the tool tip's.
    return {fontMetrics().horizontalAdvance(QChar(kEllipsis)), QLabel::minimumSizeHint().height()};
}

void COwedChangesPane::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    ShowWhatFits();
}

void COwedChangesPane::ShowWhatFits()
{
    const int room = contentsRect().width() - 2 * margin();
    setText(fontMetrics().elidedText(m_text, Qt::ElideRight, room));
}
