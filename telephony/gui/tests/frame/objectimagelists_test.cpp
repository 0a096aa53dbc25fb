// The image lists and icons: cell sizes, where the extension's service glyphs go, the label rule, an index outside
// a list, and a screenshot of an extension list with glyphs.
#include "consolestatefixture.h"
#include "iconartwork.h"
#include "logfont.h"
#include "mainsettings.h"
#include "objectimagelists.h"
#include "widgettesting.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <array>

namespace {

// First PBX pictures: extension free/busy (style 0), line free, entry phone idle, relay load on.
constexpr int kExtensionFree = 243;
constexpr int kExtensionBusy = 204;
constexpr int kLineFree = 247;
constexpr int kEntryPhoneIdle = 213;
constexpr int kRelayOn = 310;

// Builds the picture choosers the lists call per object. The extension chooser reads the live
// extension status by reference, so it needs a state that outlives the lists. A State() of 2 gives
// the short free text; anything else gives the long busy text, which is what lets a narrow label
// be cut or scrolled. Line, entry phone and relay always give one fixed picture.
IconPictureChoosers Choosers(const OperatorConsoleState& state)
{
    IconPictureChoosers choosers;
    choosers.extension = [&state](int index, QString& text) {
        const bool free = state.tables.extensionStatus[static_cast<std::size_t>(index)].State() == 2;
        text = free ? QStringLiteral("LIBERO") : QStringLiteral("OCCUPATO DA MOLTO TEMPO");
        return free ? kExtensionFree : kExtensionBusy;
    };
    choosers.line = [](int, QString& text) {
        text = QStringLiteral("LIBERA");
        return kLineFree;
    };
    choosers.entryPhone = [](int, QString& text) {
        text = QStringLiteral("RIPOSO");
        return kEntryPhoneIdle;
    };
    choosers.relay = [](int) { return kRelayOn; };
    return choosers;
}

LogFont Font(const QString& face, int height)
{
    LogFont font;
    font.SetFaceName(face);
    // The height is stored negated, so Font(face, 24) sets -24.
    font.SetHeight(-height);
    return font;
}

class ImageListsTest : public ::testing::Test {
protected:
    // The tests rely on this state having six extensions (Count() is 6, so index 6 is outside) and
    // on line index 3 lying past the last line.
    void SetUp() override { MakeConsoleState(m_state, 6, 3, 2, 2); }

    // Each call builds fresh lists over the fixture's state and settings; labels read as "Nome
    // <index>". Sizes follow settings changed after construction (a font changed after
    // construction still grows the line cell), so the settings are read when asked.
    OperatorImageLists Lists()
    {
        return OperatorImageLists(m_state, m_settings,
                                  [](PbxLabelKind, int, int index) { return QStringLiteral("Nome %1").arg(index); },
                                  Choosers(m_state));
    }

    OperatorConsoleState m_state;
    MainSettings m_settings;
};

TEST_F(ImageListsTest, CellsWithoutLabelsKeepTheirSizeWhateverTheFonts)
{
    // With labels hidden, each section's cell size must not change for any of the three font
    // heights in either font slot.
    for (const int height : {6, 13, 40}) {
        for (const auto section : {MainSettings::kLines, MainSettings::kEntryPhones, MainSettings::kRelays}) {
            m_settings.SetLabelsShown(section, 0);
            for (int slot = 0; slot < 2; ++slot)
                m_settings.SetFont(section, slot, Font(QStringLiteral("DejaVu Serif"), height));
        }
        OperatorImageLists lists = Lists();
        EXPECT_EQ(lists.GetLineCellSize(), QSize(49, 30)) << height;
        EXPECT_EQ(lists.GetEntryPhoneCellSize(), QSize(29, 43)) << height;
        EXPECT_EQ(lists.GetRelayCellSize(), QSize(36, 38)) << height;
    }
}

// A font set after Lists() still changes GetLineCellSize(), so sizes are measured on each call.
// With labels shown, every cell is at least as large as its label-less size: 49 wide for lines, 43
// high for entry phones, and wider than 36 for relays.
TEST_F(ImageListsTest, CellsWithLabelsHoldTheMinimumCharactersOfTheLargerFont)
{
    for (const auto section : {MainSettings::kExtensions, MainSettings::kLines, MainSettings::kEntryPhones,
                               MainSettings::kRelays}) {
        m_settings.SetLabelsShown(section, 1);
        m_settings.SetLabelMinimumCharacters(section, 12);
    }
    OperatorImageLists lists = Lists();
    const QSize small = lists.GetLineCellSize();
    m_settings.SetFont(MainSettings::kLines, 1, Font(QStringLiteral("DejaVu Sans"), 24));
    const QSize large = lists.GetLineCellSize();
    EXPECT_GT(large.width(), small.width());
    EXPECT_GT(large.height(), small.height());
    EXPECT_GE(small.width(), 49);
    EXPECT_GE(lists.GetEntryPhoneCellSize().height(), 43);
    EXPECT_GT(lists.GetRelayCellSize().width(), 37);
    // An extension's cell holds the number line, the picture and two label lines.
    EXPECT_GT(lists.GetExtensionCellSize().height(), 25 + 2 * 11);
    EXPECT_GE(lists.GetExtensionCellSize().width(), 57);
}

TEST_F(ImageListsTest, GlyphsAreDrawnInTheirSlotsAndAnIndexOutsideDrawsNothing)
{
    // Extension 0 gets both a wake-up setting and unread messages before the lists are built, so
    // one icon carries two glyphs.
    m_state.tables.extensionWakeUp[0][1] = 2;
    m_state.tables.extensionUnread[0] = 1;
    OperatorImageLists lists = Lists();
    lists.BuildImageLists(1);
    const ObjectImageList& list = lists.List(ObjectKind::Extensions);
    ASSERT_EQ(list.Count(), 6);
    const QImage& icon = list.images[0];
    // Each glyph is an 11×11 square. Slot A is the top-left corner. Slot C starts 2·11+1 pixels
    // from the right edge, so an icon w pixels wide has the envelope at x = w−23.
    const QSize glyph(11, 11);
    // The yellow bell at A, the envelope at C (wake-up takes A).
    EXPECT_EQ(icon.copy(QRect(QPoint(0, 0), glyph)), IconArtwork::Picture(IconArtwork::kWakeUpSetGlyph).convertToFormat(icon.format()));
    EXPECT_EQ(icon.copy(QRect(QPoint(icon.width() - 2 * 11 - 1, 0), glyph)),
              IconArtwork::Picture(IconArtwork::kUnreadMessagesGlyph).convertToFormat(icon.format()));

    const std::vector<QImage> before = list.images;
    lists.DrawExtensionIcon(6);
    lists.DrawExtensionIcon(-1);
    lists.DrawLineIcon(3);
    lists.DrawRelayIcon(1000);
    EXPECT_EQ(list.images, before);
}

TEST_F(ImageListsTest, LabelsTooWideAreCutOrScrolled)
{
    m_settings.SetLabelsShown(MainSettings::kExtensions, 1);
    m_settings.SetLabelMinimumCharacters(MainSettings::kExtensions, 4);
    // A minimum of four characters makes the busy text wider than extension 1's label area.
    m_state.tables.extensionStatus[1].bytes[2] = 7;  // busy: a long status text
    m_settings.SetScrolling(MainSettings::kExtensions, 0);
    OperatorImageLists lists = Lists();
    lists.BuildImageLists(1);
    // Cut: the scroll position says the label does not scroll.
    EXPECT_EQ(m_state.tables.extensionWork[1][2], 255);
    // Scrolling is switched on after building. The next draw sees it, and each further draw
    // advances the position by one, so 0 then 1.
    m_settings.SetScrolling(MainSettings::kExtensions, 1);
    lists.DrawExtensionIcon(1);
    EXPECT_EQ(m_state.tables.extensionWork[1][2], 0);  // the first step of the scroll
    lists.DrawExtensionIcon(1);
    EXPECT_EQ(m_state.tables.extensionWork[1][2], 1);
    // A text that fits does not scroll.
    EXPECT_EQ(m_state.tables.extensionWork[0][2], 255);
}

TEST_F(ImageListsTest, ScreenshotOfAnExtensionListWithGlyphs)
{
    m_settings.SetLabelsShown(MainSettings::kExtensions, 1);
    m_settings.SetLabelMinimumCharacters(MainSettings::kExtensions, 10);
    auto& tables = m_state.tables;
    for (std::size_t i = 0; i < 6; ++i)
        tables.extensionStatus[i].bytes[2] = i % 2 == 0 ? 2 : 7;
    tables.extensionWakeUp[0][1] = 2;
    tables.extensionProgramming[1][5] = 0;
    tables.extensionProgramming[2][8] = 1;
    tables.extensionProgramming[3][49] = 4;
    tables.extensionUnread[4] = 2;
    tables.extensionWakeUp[5][1] = 1;
    tables.extensionProgramming[5][5] = 0;
    tables.extensionProgramming[5][8] = 1;
    tables.extensionProgramming[5][49] = 0;
    tables.extensionUnread[5] = 1;
    OperatorImageLists lists = Lists();
    lists.BuildImageLists(1);
    const ObjectImageList& list = lists.List(ObjectKind::Extensions);
    // Six cells, each followed by a 5-pixel gap, after a 5-pixel left margin: 5 + 6·(w+5) = 6w+35.
    // The height adds 5 above and 5 below.
    QImage sheet(list.cellSize.width() * 6 + 35, list.cellSize.height() + 10, QImage::Format_RGB32);
    sheet.fill(QColor(0xE0, 0xE0, 0xE0));
    QPainter painter(&sheet);
    for (int i = 0; i < list.Count(); ++i)
        painter.drawImage(5 + i * (list.cellSize.width() + 5), 5, *list.Image(i));
    painter.end();
    EXPECT_TRUE(SaveScreenshot(sheet, QStringLiteral("fonivra-extension-icons")));
}

}  // namespace
