/*
 * Wraps a QPainter that is bound to one card image for the painter's lifetime, so the image is
 * complete only once the CardPainter is destroyed. The constructor sets the card font and caches
 * its metrics. DrawText turns a cell top into a baseline using the cached ascent, and records each
 * non-empty text with its room; callers collect these through TextsDrawn.
 */
#include "cardpainter.h"

#include <QFontMetrics>

QFont CardFont()
{
    QFont font(CardPainter::kFamily);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setWeight(QFont::Normal);
    // The largest pixel size whose cell still fits the card font's height.
    for (int pixels = CardPainter::kCellHeight; pixels > 1; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).height() <= CardPainter::kCellHeight)
            break;
    }
    return font;
}

QColor ColourFromColorRef(std::uint32_t colorRef)
{
    // Red is the low byte: 0x00123456 gives red 0x56, green 0x34 and blue 0x12.
    return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                  static_cast<int>((colorRef >> 16) & 0xFF));
}

CardPainter::CardPainter(QImage& image) : m_painter(&image), m_width(image.width())
{
    const QFont font = CardFont();
    m_painter.setFont(font);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    const QFontMetrics metrics(font);
    m_textHeight = metrics.height();
    m_internalLeading = std::max(0, metrics.height() - font.pixelSize());
    m_externalLeading = metrics.leading();
    m_ascent = metrics.ascent();
}

int CardPainter::TextWidth(const QString& text) const
{
    return m_painter.fontMetrics().horizontalAdvance(text);
}

void CardPainter::DrawText(int x, int top, const QString& text, const QColor& colour)
{
    m_painter.setPen(colour);
    m_painter.drawText(x, top + m_ascent, text);
    // Empty text is not recorded. The room runs from x to one pixel short of the picture's right
    // edge, and is zero wide if x is past it.
    if (!text.isEmpty())
        m_drawn.push_back({text, m_painter.font(),
                           QRect(QPoint(x, top), QSize(std::max(0, m_width - 1 - x),
                                                       m_painter.fontMetrics().size(Qt::TextSingleLine, text).height()))});
}

void CardPainter::DrawCentredText(int centreX, int top, const QString& text, const QColor& colour)
{
    DrawText(centreX - TextWidth(text) / 2, top, text, colour);
}

void CardPainter::DrawBox(int left, int top, int right, int bottom, const QColor& fill)
{
    if (right <= left || bottom <= top)
        return;
    m_painter.fillRect(left, top, right - left, bottom - top, fill);
    m_painter.setPen(QPen(Qt::black, 0));
    m_painter.setBrush(Qt::NoBrush);
    // The outline is drawn one pixel short, so it lies on the filled area's last column and row:
    // DrawBox(0, 5, 336, 21) fills and outlines x 0..335, y 5..20.
    m_painter.drawRect(left, top, right - left - 1, bottom - top - 1);
}
