/*
 * Keeps a set of same-sized pictures, plus the texts drawn on each one, in two vectors that Create
 * and Clear always resize together. Create fills every slot with the background. Replace and
 * SetTexts then overwrite single slots, and every slot access checks its bounds first.
 */
#include "cardimagelist.h"

void CardImageList::Create(QSize size, int count, const QImage& background)
{
    m_size = size;
    m_background = background.convertToFormat(QImage::Format_RGB32);
    // A negative count gives an empty list.
    m_images.assign(static_cast<std::size_t>(std::max(count, 0)), m_background);
    m_texts.assign(m_images.size(), {});
}

void CardImageList::Clear()
{
    m_images.clear();
    m_texts.clear();
    m_background = QImage();
    m_size = QSize();
}

QImage CardImageList::Image(int slot) const
{
    if (slot < 0 || slot >= Count())
        return {};
    return m_images[static_cast<std::size_t>(slot)];
}

bool CardImageList::Replace(int slot, const QImage& image)
{
    if (slot < 0 || slot >= Count() || image.size() != m_size)
        return false;
    // Converting keeps every slot in the background's RGB32 format.
    m_images[static_cast<std::size_t>(slot)] = image.convertToFormat(QImage::Format_RGB32);
    return true;
}

std::vector<PaintedText> CardImageList::Texts(int slot) const
{
    if (slot < 0 || slot >= Count())
        return {};
    return m_texts[static_cast<std::size_t>(slot)];
}

void CardImageList::SetTexts(int slot, std::vector<PaintedText> texts)
{
    if (slot >= 0 && slot < Count())
        m_texts[static_cast<std::size_t>(slot)] = std::move(texts);
}

QImage PlainCardBackground(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}
