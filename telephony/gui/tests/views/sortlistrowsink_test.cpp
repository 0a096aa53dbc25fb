// A query of the console's database fills a sortable list directly, on both backends.
#include "sortlistrowsink.h"

#include "dbtest.h"
#include "language.h"
#include "noterecord.h"
#include "sortlistctrl.h"

namespace {

// Tests SortListRowSink on each database backend. Three notes inserted into the engine database
// are queried through the sink straight into a CSortListCtrl whose columns carry number, date and
// text sort types. The query replaces the row already in the list and delivers the notes in date
// order. Sorting by the date and number columns then checks that each column is compared by its
// type and that a repeated sort reverses the order.
constexpr int kPbxId = 1;
constexpr int kExtension = 4;
enum NoteColumn { kExtensionColumn, kDateColumn, kLinkColumn, kNumberColumn, kTextColumn };

class SortListRowSinkTest : public DbTest {};

TEST_P(SortListRowSinkTest, NotesFillTheListAndSortByDateAndNumber)
{
    // In Italian the database writes dates with two-digit years ("09/12/24 23:59:59").
    SetLanguage(kLanguageItalian);
    std::unique_ptr<CSqlDatabase> database = StartEngineDatabaseWithPbx(0, QStringLiteral("PBX1"));
    ASSERT_EQ(database->PrepareOperatorConsoleTables(), kNoError) << database->LastError().toStdString();
    // The numbers 9, 100 and 10 differ in value order and text order, and the dates span two
    // years, so every sort below gives an order that plain text comparison would not.
    const struct {
        OleDate date;
        const char* number;
    } notes[] = {{OleDate(2024, 12, 10, 9, 0, 0), "9"},
                 {OleDate(2025, 1, 2, 8, 0, 0), "100"},
                 {OleDate(2024, 12, 9, 23, 59, 59), "10"}};
    for (const auto& note : notes) {
        ASSERT_EQ(database->InsertNote(kPbxId, kExtension,
                                       NoteRecord{7, note.date, QString::fromLatin1(note.number), QStringLiteral("nota")}),
                  kNoError);
    }
    CSortListCtrl list;
    for (const auto& [column, type] : {std::pair{kExtensionColumn, CSortListCtrl::kNumber},
                                       {kDateColumn, CSortListCtrl::kDate},
                                       {kLinkColumn, CSortListCtrl::kNumber},
                                       {kNumberColumn, CSortListCtrl::kNumber},
                                       {kTextColumn, CSortListCtrl::kText}})
        list.InsertColumn(column, QString::number(column), type);
    list.InsertItem(0, QStringLiteral("a row from before"));
    SortListRowSink rows(list);
    // The sink writes each row of the query into the list's columns.
    ASSERT_EQ(database->QueryNotes(kPbxId, 255, nullptr, nullptr, 0, {}, rows), kNoError);
    // Three rows: the row inserted before the query is not kept.
    ASSERT_EQ(list.ItemCount(), 3);
    const auto numbers = [&list] {
        QStringList texts;
        for (int row = 0; row < list.ItemCount(); ++row)
            texts << list.ItemText(row, kNumberColumn);
        return texts;
    };
    EXPECT_EQ(numbers(), QStringList({"10", "9", "100"}));  // the query's order: by date
    // The sink gives each row positive item data.
    EXPECT_GT(list.ItemData(0), 0);
    // The first sort on a column is descending: the January note (100) comes first, ahead of the
    // two December ones, which the day-first two-digit-year text would not put first.
    list.SortByColumn(kDateColumn);
    EXPECT_EQ(numbers(), QStringList({"100", "9", "10"}));
    // Numbers compare by value: descending gives 100, 10, 9, and sorting the same column again
    // reverses to ascending.
    list.SortByColumn(kNumberColumn);
    EXPECT_EQ(numbers(), QStringList({"100", "10", "9"}));
    list.SortByColumn(kNumberColumn);
    EXPECT_EQ(numbers(), QStringList({"9", "10", "100"}));
}

INSTANTIATE_DB_TEST(SortListRowSinkTest);

}  // namespace
