// The colour list: where items go, and the colours they are drawn in.
#include "colorlistbox.h"

#include "clippedtextcheck.h"
#include "widgettesting.h"

#include <gtest/gtest.h>

namespace {

// Colours are given with red in the low byte, so kRed is drawn as the QRgb 0xFF0000 that the test
// below looks for.
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kBlue = 0xFF0000;

// The colours of the pixels of an item's row, the text's among them.
QSet<QRgb> RowColours(CColorListBox& list, int row)
{
    const QRect rect = list.visualItemRect(list.item(row));
    // The alpha is masked off so that the pixels compare with plain 24-bit values.
    const QImage image = list.viewport()->grab().toImage();
    QSet<QRgb> colours;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            colours.insert(image.pixel(x, y) & 0xFFFFFF);
    return colours;
}

TEST(ColorListBox, InsertsAtTheIndexOrAtTheEndAndKeepsTheColour)
{
    CColorListBox list;
    // An index of -1 appends at the end, an index within the list inserts before that item, and an
    // index equal to the count appends. An index beyond the count gives -1 and adds nothing.
    EXPECT_EQ(list.InsertColoredString(-1, QStringLiteral("b"), kRed), 0);
    EXPECT_EQ(list.InsertColoredString(0, QStringLiteral("a"), kBlue), 0);
    EXPECT_EQ(list.InsertColoredString(2, QStringLiteral("c"), 0), 2);
    EXPECT_EQ(list.InsertColoredString(5, QStringLiteral("x"), kRed), -1);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("a"));
    EXPECT_EQ(list.ItemColour(0), kBlue);
    EXPECT_EQ(list.ItemColour(1), kRed);
    EXPECT_EQ(list.ItemColour(2), 0u);
}

TEST(ColorListBox, TextsInTheirColoursSelectionFilledDisabledGrey)
{
    CColorListBox list;
    list.resize(300, 200);
    list.InsertColoredString(-1, QStringLiteral("Clienti in arrivo"), kRed);
    list.InsertColoredString(-1, QStringLiteral("Camere occupate"), 0);
    list.InsertColoredString(-1, QStringLiteral("Emergenze"), kBlue);
    list.InsertColoredString(-1, QStringLiteral("Messaggi da lasciare"), kBlue);
    list.item(3)->setFlags(list.item(3)->flags() & ~Qt::ItemIsEnabled);
    list.show();
    const QRgb red = 0xFF0000, blue = 0x0000FF;
    EXPECT_TRUE(RowColours(list, 0).contains(red));
    // Colour 0 means the palette's text colour rather than black.
    EXPECT_FALSE(RowColours(list, 1).contains(red));  // colour 0: the normal text colour
    EXPECT_TRUE(RowColours(list, 1).contains(list.palette().color(QPalette::Text).rgb() & 0xFFFFFF));
    EXPECT_FALSE(RowColours(list, 3).contains(blue)) << "a disabled item is grey";

    list.setCurrentRow(2);
    const QSet<QRgb> selected = RowColours(list, 2);
    EXPECT_TRUE(selected.contains(blue));
    // The selected row is filled with the item's own colour, blue, and its text is drawn in white.
    EXPECT_TRUE(selected.contains(0xFFFFFF)) << "the text reads on the item's colour";
    EXPECT_GE(list.visualItemRect(list.item(0)).height(), list.fontMetrics().height());
    EXPECT_TRUE(HasNoClippedText(list));
    SaveScreenshot(list, QStringLiteral("lodgix_colorlistbox"));
}

TEST(ColorListBox, ALongAlertIsCutVisiblyAndReadWholeInItsToolTip)
{
    CColorListBox list;
    list.resize(160, 80);
    const QString alert = QStringLiteral("Messaggio per la camera 103: il cliente Rossi richiede la sveglia alle 06:30");
    list.InsertColoredString(-1, alert, kRed);
    list.InsertColoredString(-1, QStringLiteral("Emergenze"), kBlue);
    list.show();
    // At 160 pixels the alert cannot fit. It is painted cut with an ellipsis, U+2026, and its
    // whole text is kept in the tooltip, while the short item is painted whole.
    EXPECT_EQ(list.item(0)->toolTip(), alert);
    const std::vector<PaintedText> painted = list.TextsPainted();
    ASSERT_EQ(painted.size(), 2u);
    EXPECT_TRUE(painted[0].text.endsWith(QChar(0x2026))) << painted[0].text.toStdString();
    EXPECT_EQ(painted[1].text, QStringLiteral("Emergenze"));
    EXPECT_TRUE(HasNoClippedText(list));
    SaveScreenshot(list, QStringLiteral("lodgix_colorlistbox_long"));
}

}  // namespace
