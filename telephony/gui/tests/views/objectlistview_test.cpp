// The object windows' list: the grid the items take for a width, the item data of hidden objects, the
// list's font and background, the info tip's buffer and the redraw of a single item.
#include "consolestatefixture.h"
#include "gdiobjects.h"
#include "mainsettings.h"
#include "objectlistview.h"
#include "operatorsettingsrecords.h"

#include <QAbstractItemModel>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Tests CObjectListView on a console state built by the fixture. The items fill a grid whose
// column count is the viewport width divided by the cell width, with a minimum of one column. A
// hidden object gets no item, while the items after it keep their own object index in
// Qt::UserRole. The fixture wires a context to its state, settings and image lists, and each list
// reads its cell size, font, background and pictures from that context. Choosers gives the image
// lists fixed line and relay answers, and LongTipList overrides FillInfoTip to show how InfoTip
// cuts a tip.
IconPictureChoosers Choosers()
{
    IconPictureChoosers choosers;
    choosers.line = [](int, QString& text) {
        text = QStringLiteral("LIBERA");
        return 247;
    };
    choosers.relay = [](int) { return 310; };
    return choosers;
}

// A list whose tips are longer than any buffer.
class LongTipList : public CObjectListView {
public:
    using CObjectListView::CObjectListView;

protected:
    // Fills twice kTipBufferSize characters, each the digit of the index (index 2 gives all '2'),
    // so any cut shows in the tip's size.
    bool FillInfoTip(int index, QString& buffer, int) override
    {
        buffer = QString(2 * kTipBufferSize, QChar(u'0' + index));
        return true;
    }
};

class ObjectListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeConsoleState(m_state, 4, 10, 2, 3);
        // The spacing is added to the image list's cell size, which is why the first test expects
        // cellSize + (6, 3).
        m_settings.main.SetIconSpacingX(MainSettings::kLines, 6);
        m_settings.main.SetIconSpacingY(MainSettings::kLines, 3);
        // Bit 0 of an object's flags decides whether Shown lets it in, so clearing the flags of
        // object 3 leaves it without an item.
        m_settings.main.SetObjectFlags(MainSettings::kLines, 3, 0);  // line 4 hidden
        m_images.BuildImageLists(2);
        m_images.BuildImageLists(4);
        // The context holds pointers to the fixture's members, so any list built from it must not
        // outlive the fixture.
        m_context.state = &m_state;
        m_context.settings = &m_settings;
        m_context.images = &m_images;
    }

    // The list asks this predicate for each object index; it captures this, so it is tied to the
    // fixture's lifetime.
    CObjectListView::ShownObject Shown(MainSettings::Section section)
    {
        return [this, section](int index) { return (m_settings.main.ObjectFlags(section, index) & 1) != 0; };
    }

    OperatorConsoleState m_state;
    OperatorSettingsRecords m_settings;
    // Declared after m_state and m_settings because members are built in declaration order and
    // this initialiser reads both.
    OperatorImageLists m_images{m_state, m_settings.main, [](PbxLabelKind, int, int) { return QString(); },
                                Choosers()};
    ConsoleWindowContext m_context;
};

TEST_F(ObjectListViewTest, ItemsFillTheGridRowByRowAndHiddenObjectsLeaveAGapInTheDataOnly)
{
    CObjectListView list(m_context, ObjectKind::Lines, Shown(MainSettings::kLines));
    const QSize cell = m_images.List(ObjectKind::Lines).cellSize + QSize(6, 3);
    EXPECT_EQ(list.CellSize(), cell);
    // Object 3 is hidden, so it has no item and object 4 takes item 3.
    ASSERT_EQ(list.count(), 9);
    EXPECT_EQ(list.FindObjectItem(3), -1);
    EXPECT_EQ(list.FindObjectItem(4), 3);

    list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // the viewport is the width given
    struct Case {
        int width;
        int columns;
    };
    // The division floors: 3.5 cells give 3 columns, half a cell gives 0 and is raised to 1, and
    // exactly 5 cells give 5.
    for (const Case c : {Case{3 * cell.width() + cell.width() / 2, 3}, Case{cell.width() / 2, 1}, Case{5 * cell.width(), 5}}) {
        // The frame is added on both sides so the viewport is exactly c.width wide.
        list.resize(c.width + 2 * list.frameWidth(), 400);
        list.show();
        // Lets the show and resize lay out the items before their rectangles are read.
        QCoreApplication::processEvents();
        ASSERT_EQ(std::max(1, list.viewport()->width() / cell.width()), c.columns);
        for (int row = 0; row < list.count(); ++row) {
            // Row r lies at column r % columns and grid row r / columns; with 3 columns, row 4
            // sits one cell right and one cell down.
            const QPoint expected(cell.width() * (row % c.columns), cell.height() * (row / c.columns));
            EXPECT_EQ(list.visualItemRect(list.item(row)).topLeft(), expected) << c.width << " row " << row;
            // From row 3 on, each item's object is one higher because hidden object 3 is skipped.
            const int object = row < 3 ? row : row + 1;
            EXPECT_EQ(list.item(row)->data(Qt::UserRole).toInt(), object);
            // A point 2 pixels inside a cell's corner hits that item's object.
            EXPECT_EQ(list.ObjectAt(expected + QPoint(2, 2)), object);
        }
    }
    // Between the icons of a cell there is nothing to hit.
    EXPECT_EQ(list.ObjectAt(QPoint(cell.width() - 2, 1)), CObjectListView::kNoObject);
}

TEST_F(ObjectListViewTest, ListTakesTheListFontAndTheSectionsBackground)
{
    // The expected colour goes through ColourFromColorRef as well, so the check does not rest on
    // how the value's bytes map to channels.
    m_settings.main.SetBackgroundColour(MainSettings::kRelays, 0x00336699);
    // With an empty predicate this relay list still gets three items.
    CObjectListView list(m_context, ObjectKind::Relays, {});
    EXPECT_EQ(list.font().family(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(list.font().pixelSize(), 12);
    EXPECT_EQ(list.palette().color(QPalette::Base), ColourFromColorRef(0x00336699));
    EXPECT_EQ(list.count(), 3);
}

TEST_F(ObjectListViewTest, InfoTipsAreCutToTheBuffer)
{
    LongTipList list(m_context, ObjectKind::Relays, {});
    const QString tip = list.InfoTip(2);
    // Of the 2 * kTipBufferSize characters filled, InfoTip keeps kTipBufferSize - 1.
    EXPECT_EQ(tip.size(), CObjectListView::kTipBufferSize - 1);
    EXPECT_EQ(tip.front(), u'2');
    CObjectListView plain(m_context, ObjectKind::Relays, {});
    // Without the override, this list returns an empty tip.
    EXPECT_TRUE(plain.InfoTip(2).isEmpty());
}

TEST_F(ObjectListViewTest, RedrawingAnObjectChangesItsOneItem)
{
    CObjectListView list(m_context, ObjectKind::Lines, Shown(MainSettings::kLines));
    // The spy records each dataChanged of the list's model with its first and last index.
    QSignalSpy changed(list.model(), &QAbstractItemModel::dataChanged);
    // Object 5 sits in item 4 because object 3 has no item, so the one signal spans row 4 alone.
    list.RedrawObjectItem(5, 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 4);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 4);
    list.RedrawObjectItem(3, 0);   // hidden
    list.RedrawObjectItem(40, 0);  // beyond the lines
    // Neither a hidden object nor one past the lines emits a signal, so the count stays at one.
    EXPECT_EQ(changed.count(), 1);
}

}  // namespace
