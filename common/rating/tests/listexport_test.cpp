/*
 * Checks list export as text. Each export is a title line (empty when there is no title), then the
 * headings, then one line per row, every line ending in CRLF. The CSV form can wrap cells as ="…"
 * with the quotes doubled, while the tab form leaves cells as they are. The file export writes
 * that text as UTF-8 and reports failure for a path it cannot write whole.
 */
#include "defaultlocale.h"
#include "listexport.h"

#include "filesizelimit.h"

#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The caller owns the returned model; each test wraps it in a unique_ptr. A row shorter than the
// headings leaves its last columns without an item.
QStandardItemModel* MakeList(const QStringList& headings, const QList<QStringList>& rows)
{
    auto* model = new QStandardItemModel(static_cast<int>(rows.size()), static_cast<int>(headings.size()));
    model->setHorizontalHeaderLabels(headings);
    for (int row = 0; row < rows.size(); ++row)
        for (int column = 0; column < rows[row].size(); ++column)
            model->setItem(row, column, new QStandardItem(rows[row][column]));
    return model;
}

// An empty array when the file cannot be opened, so a missing file never equals the non-empty text
// a test expects.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// With the CSV flag set, the cell 0039 is written as the formula ="0039" and then quoted as a CSV
// field, so a spreadsheet shows it as text and keeps the leading zeros.
TEST(ListExport, CsvOfOneNumber)
{
    std::unique_ptr<QStandardItemModel> list(MakeList({"Numero"}, {{"0039"}}));
    EXPECT_EQ(ListExportText(*list, QStringLiteral("Storico"), true, QStringLiteral(";")),
              QStringLiteral("Storico\r\nNumero\r\n\"=\"\"0039\"\"\"\r\n"));
}

// Each quote in a CSV cell is doubled twice: say "hi" becomes the formula ="say ""hi""", and
// quoting that field doubles every quote again. The empty cell is wrapped too.
TEST(ListExport, TextCellsAsTheyAreQuotesDoubledInCsv)
{
    std::unique_ptr<QStandardItemModel> list(
        MakeList({"Data", "Numero", "Costo"}, {{"15/05/2024", "0712345", "0.02"}, {"", "say \"hi\"", "1.00"}}));
    EXPECT_EQ(ListExportText(*list, QStringLiteral("Conto"), false, QStringLiteral("\t")),
              QStringLiteral("Conto\r\nData\tNumero\tCosto\r\n15/05/2024\t0712345\t0.02\r\n\tsay \"hi\"\t1.00\r\n"));
    EXPECT_EQ(ListExportText(*list, QStringLiteral("Conto"), true, QStringLiteral(",")),
              QStringLiteral("Conto\r\nData,Numero,Costo\r\n\"=\"\"15/05/2024\"\"\",\"=\"\"0712345\"\"\",\"=\"\"0.02\"\"\"\r\n"
                             "\"=\"\"\"\"\",\"=\"\"say \"\"\"\"hi\"\"\"\"\"\"\",\"=\"\"1.00\"\"\"\r\n"));
}

// An empty title still gives its own line, so the headings always sit on the second line.
TEST(ListExport, EmptyListHasTitleAndHeadings)
{
    std::unique_ptr<QStandardItemModel> list(MakeList({"A", "B"}, {}));
    EXPECT_EQ(ListExportText(*list, QString(), false, QStringLiteral("\t")), QStringLiteral("\r\nA\tB\r\n"));
}

// Plain cells are quoted only when they hold the separator, a quote or a line break. That is why
// "Nome; cognome" is bare with "," and quoted with ";". Numeric cells take the decimal sign, text
// cells the ="…" form, and a format with no title has no title line.
TEST(ListExport, ColumnKindsAndAnOptionalTitle)
{
    std::unique_ptr<QStandardItemModel> list(
        MakeList({"Nome; cognome", "Prezzo", "Codice"}, {{"Rossi, Ada", "1.50", "007"}, {"\"A\"\r\nB", "", "x"}}));
    ListExportFormat format = ListExportFormatFor(true, QLocale(QStringLiteral("en_GB")));
    format.kinds = {ListColumnKind::kPlain, ListColumnKind::kNumeric, ListColumnKind::kText, ListColumnKind::kText};
    EXPECT_EQ(ListExportText(*list, format),
              QStringLiteral("Nome; cognome,Prezzo,Codice\r\n\"Rossi, Ada\",1.50,\"=\"\"007\"\"\"\r\n"
                             "\"\"\"A\"\"\r\nB\",,\"=\"\"x\"\"\"\r\n"));
    format.title = QStringLiteral("Ospiti");
    format.separator = QStringLiteral(";");
    format.decimalSign = QStringLiteral(",");
    EXPECT_EQ(ListExportText(*list, format),
              QStringLiteral("Ospiti\r\n\"Nome; cognome\";Prezzo;Codice\r\nRossi, Ada;1,50;\"=\"\"007\"\"\"\r\n"
                             "\"\"\"A\"\"\r\nB\";;\"=\"\"x\"\"\"\r\n"));
    // In the tab form, a line break inside a cell becomes spaces, one per character: "A" CR LF B
    // comes out as "A", two spaces, then B.
    EXPECT_EQ(ListExportText(*list, ListExportFormatFor(false)),
              QStringLiteral("Nome; cognome\tPrezzo\tCodice\r\nRossi, Ada\t1.50\t007\r\n\"A\"  B\t\tx\r\n"));
}

TEST(ListExport, SeparatorFollowsTheDecimalSeparator)
{
    // it_IT writes decimals with a comma, so its fields are split by ";". en_GB uses a decimal
    // point and gets ",".
    EXPECT_EQ(ListSeparator(QLocale(QStringLiteral("it_IT"))), QStringLiteral(";"));
    EXPECT_EQ(ListSeparator(QLocale(QStringLiteral("en_GB"))), QStringLiteral(","));
}

TEST(ListExport, FileIsUtf8WithTabsOrTheLocaleSeparator)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::unique_ptr<QStandardItemModel> list(MakeList({"Città", "Costo"}, {{"Forlì", "0.50"}}));

    const QString text = dir.filePath(QStringLiteral("list.txt"));
    ASSERT_TRUE(ExportListToTextFile(*list, QStringLiteral("Titolo"), text, false));
    EXPECT_EQ(ReadFile(text), QStringLiteral("Titolo\r\nCittà\tCosto\r\nForlì\t0.50\r\n").toUtf8());

    const QString csv = dir.filePath(QStringLiteral("list.csv"));
    {
        // Export to a CSV file takes its separator from the default locale. The guard sets it_IT
        // for this block only and puts the previous default back when the block ends.
        const DefaultLocale italian(QLocale(QStringLiteral("it_IT")));
        ASSERT_TRUE(ExportListToTextFile(*list, QStringLiteral("Titolo"), csv, true));
    }
    EXPECT_EQ(ReadFile(csv), QStringLiteral("Titolo\r\nCittà;Costo\r\n\"=\"\"Forlì\"\"\";\"=\"\"0.50\"\"\"\r\n").toUtf8());

    // A file in a folder that does not exist cannot be created.
    EXPECT_FALSE(ExportListToTextFile(*list, QStringLiteral("Titolo"), dir.filePath(QStringLiteral("no/list.txt")),
                                      false));
    // A path that names a folder is not a file that can be written.
    EXPECT_FALSE(ExportListToTextFile(*list, QStringLiteral("Titolo"), dir.path(), false));
}

// A file that could not be written whole (no room past 16 bytes) is a failure, and nothing is left of it.
TEST(ListExport, AShortWriteFailsAndLeavesNoFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::unique_ptr<QStandardItemModel> list(MakeList({"Città", "Costo"}, {{"Forlì", "0.50"}}));
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    // Starting from true makes the check below pass only when the export really returned false.
    bool written = true;
    {
        FileSizeLimit limit(16);
        written = ExportListToTextFile(*list, QStringLiteral("Titolo"), path, false);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
