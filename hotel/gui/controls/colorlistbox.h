#pragma once

#include "paintedtexts.h"

#include <QListWidget>

#include <cstdint>

// A list whose items carry their own colour (a COLORREF; 0 is the normal text colour): the text is drawn
// in it, a selected item is filled with it, a disabled item is grey. A text wider than the list ends in "…"
// and its item's tool tip holds it whole.
class CColorListBox : public QListWidget, public PaintedTexts {
    Q_OBJECT
public:
    static constexpr int kColourRole = Qt::UserRole;

    explicit CColorListBox(QWidget* parent = nullptr);

    // Inserts the text at the index (-1: at the end) with its colour; the index, or -1 past the end.
    int InsertColoredString(int index, const QString& text, std::uint32_t colour);
    std::uint32_t ItemColour(int index) const;

    // Where an item's text goes inside its row, and the text as it fits there (cut with "…" when wider).
    QRect TextPlace(const QRect& row) const;
    QString ShownText(const QString& text, int width) const;
    // The texts of the items in sight as they are drawn, each in its place.
    std::vector<PaintedText> TextsPainted() const override;
};
