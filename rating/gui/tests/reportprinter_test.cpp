// The report printer on an image of known resolution and on PDF files read back with pdftotext.
#include "printpageheader.h"
#include "buildtreepaths.h"
#include "printtext.h"
#include "ratinglist.h"
#include "reportprinter.h"
#include "tariffcard.h"
#include "valuxaview.h"
#include "modalscript.h"
#include "viewtesting.h"
#include "waitdlg.h"
#include "widgettesting.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Points per inch in both Qt's and PDF's units; the page images below use it as their resolution,
// so one pixel is one point.
constexpr int kPointsPerInch = 72;

// Starts from the default settings and then overrides only the flags, the header position and the
// title, so margins, header gap and header lines keep their default values in every test.
PrintSettings Settings(std::uint8_t flags, std::uint8_t position = PrintSettings::kTopLeft)
{
    PrintSettings settings;
    SetDefaultPrintSettings(settings);
    settings.flags = flags;
    settings.headerPosition = position;
    settings.title = QStringLiteral("Titolo della prova");
    return settings;
}

// A page of 72 dots per inch: one point is one pixel.
QImage PointPage(int width, int height)
{
    QImage page(width, height, QImage::Format_RGB32);
    // QImage keeps its resolution per metre: 72 / 0.0254 = 2834.6, rounded to 2835, which is about
    // 72.01 dots per inch. A painter on the image therefore measures points as pixels.
    page.setDotsPerMeterX(qRound(kPointsPerInch / 0.0254));
    page.setDotsPerMeterY(qRound(kPointsPerInch / 0.0254));
    // The image starts out white so that the dark-pixel scans below find only what the printer
    // drew.
    page.fill(Qt::white);
    return page;
}

// Scans rows from the top and, in each row, every pixel from left to right. Returns the first row
// holding a pixel with a grey value under 128, the top edge of the ink, or -1 on a blank page.
int FirstDarkRow(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return y;
    return -1;
}

// Scans columns from the left, looking only at rows fromRow up to toRow, with toRow excluded.
// Returns the leftmost column with ink in that band, or -1. Callers keep both bounds inside the
// image.
int FirstDarkColumn(const QImage& image, int fromRow, int toRow)
{
    for (int x = 0; x < image.width(); ++x)
        for (int y = fromRow; y < toRow; ++y)
            if (qGray(image.pixel(x, y)) < 128)
                return x;
    return -1;
}

// Report mode is switched on before the columns are added. The four 175-wide columns fill the
// 700-wide list. Row 7 reads "riga0007" … "finecolonna7": the zero-padded label matches the
// riga\d{4} pattern exactly once per row.
void FillRows(CRatingList& list, int rows)
{
    list.ShowReport(true, false);
    list.resize(700, 300);
    for (const char* heading : {"Data e Ora", "Numero chiamato", "Importo", "Fatturato"})
        list.AddColumn(QString::fromLatin1(heading), 175, false);
    for (int row = 0; row < rows; ++row)
        list.AddRow({QStringLiteral("riga%1").arg(row, 4, 10, QChar(u'0')), QStringLiteral("0612345678"),
                     QStringLiteral("1.25"), QStringLiteral("finecolonna%1").arg(row)},
                    row);
}

// Prints every page of the list to a PDF file; the page count.
int PrintToPdf(const PrintSettings& settings, const CRatingList& list, const QString& path)
{
    // The first pass, with a total of 0, only yields the page count. Each later pass draws one
    // page and gets that count for the "Pagina n/m" footer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    QPainter painter(&printer);
    const int pages = PrintListReport(settings, painter, list, nullptr, nullptr, false, 0, 1);
    for (int page = 1; page <= pages; ++page) {
        // A painter opened on a QPrinter is already on the first page, so a new page is started
        // only before the second and later pages. Starting one before the first would leave a
        // blank leading page.
        if (page > 1)
            printer.newPage();
        PrintListReport(settings, painter, list, nullptr, nullptr, true, pages, page);
    }
    return pages;
}

// The output file "-" makes pdftotext write to standard output, and the options come before the
// path. In plain text mode, pages are separated by form feeds. If the program cannot run, the
// result is empty and the callers' assertions fail.
QString PdfText(const QString& path, const QStringList& options = {})
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), options + QStringList{path, QStringLiteral("-")});
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// With the page-number flag but no header, an empty list still makes one page, both when counting
// and when drawing.
TEST(ReportPrinter, AnEmptyListWithoutHeaderIsOnePageWithTheTitleAtTheTopMargin)
{
    CRatingList list;
    FillRows(list, 0);
    const PrintSettings settings = Settings(PrintSettings::kPrintPageNumbers);
    QImage page = PointPage(595, 842);
    QPainter painter(&page);
    EXPECT_EQ(PrintListReport(settings, painter, list, nullptr, nullptr, false, 0, 1), 1);
    EXPECT_EQ(PrintListReport(settings, painter, list, nullptr, nullptr, true, 1, 1), 1);
    painter.end();
    // The footer sits at the bottom of the page, so the first ink from the top is the title.
    const int top = FirstDarkRow(page);
    EXPECT_GE(top, settings.topMargin);
    EXPECT_LE(top, settings.topMargin + 10);  // the title font's own leading above its capitals
    SaveScreenshot(page, QStringLiteral("rating_report_empty"));
}

// The logo flag is set, but the logo file cannot be loaded, so the header's text lines must not be
// pushed right by a logo's width.
TEST(ReportPrinter, AMissingLogoStartsTheHeaderLinesAtTheMarginAndGap)
{
    CRatingList list;
    FillRows(list, 0);
    PrintSettings settings = Settings(PrintSettings::kPrintHeader | PrintSettings::kPrintLogo);
    settings.logoPath = QStringLiteral("/nonexistent/LogoPrint.bmp");
    QImage page = PointPage(595, 842);
    QPainter painter(&page);
    QRect rect;
    // The empty rectangle comes back as the whole 595 × 842 point page, and the header's height is
    // returned.
    const int height = PrintPageHeader(settings, painter, rect, true);
    painter.end();
    EXPECT_EQ(rect, QRect(0, 0, 595, 842));
    // Only the header band below the top margin is searched. The text may start up to 3 points
    // past the gap because glyphs carry their own side bearing.
    const int left = FirstDarkColumn(page, settings.topMargin, settings.topMargin + height);
    EXPECT_GE(left, settings.leftMargin + settings.headerGap);
    EXPECT_LE(left, settings.leftMargin + settings.headerGap + 3);
}

TEST(ReportPrinter, CardsWiderThanThePagePrintOnePerRow)
{
    CardImageList pictures;
    // Six plain cards of the tariff-card size; each one is wider than the printable width of the
    // page below.
    pictures.Create(kTariffCardSize, 6, PlainCardBackground(kTariffCardSize));
    CRatingList list;
    list.ShowPictures(pictures, 6);
    const PrintSettings settings = Settings(0);
    QImage page = PointPage(320, 1000);  // 280 points between the margins, cards of 301
    QPainter painter(&page);
    // Four rows of one card fit below the title: six cards take two pages.
    EXPECT_EQ(PrintListReport(settings, painter, list, nullptr, nullptr, false, 0, 1), 2);
}

// 500 rows run to several pages, with the header drawn at the bottom right of each page.
TEST(ReportPrinter, HeaderAtTheBottomRightOnEveryPageAndEveryRowOnce)
{
    CRatingList list;
    FillRows(list, 500);
    const PrintSettings settings = Settings(PrintSettings::kPrintHeader | PrintSettings::kPrintPageNumbers,
                                            PrintSettings::kBottomRight);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.pdf"));
    const int pages = PrintToPdf(settings, list, path);
    ASSERT_GT(pages, 5);
    // pdftotext ends every page, the last one too, with a form feed. Skipping empty parts leaves
    // exactly one text per page.
    const QStringList pageTexts = PdfText(path).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pageTexts.size(), pages);
    QMap<QString, int> seen;
    for (int page = 0; page < pages; ++page) {
        const QString& text = pageTexts[page];
        EXPECT_TRUE(text.contains(QStringLiteral("Pagina %1/%2").arg(page + 1).arg(pages))) << page;
        EXPECT_TRUE(text.contains(settings.headerLines[0])) << page;
        const QRegularExpression row(QStringLiteral("riga\\d{4}"));
        // Counts every row label over all pages. A row repeated across a page break would count 2,
        // and a dropped row would leave fewer than 500 keys.
        for (auto match = row.globalMatch(text); match.hasNext();)
            ++seen[match.next().captured()];
    }
    EXPECT_EQ(seen.size(), 500);
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();

    // Every word lies between the margins (points of the PDF page).
    const QString boxes = PdfText(path, {QStringLiteral("-bbox")});
    // With -bbox, pdftotext writes XHTML: a page element with its size in points, then one word
    // element with its box per word. The first page's width stands for all pages.
    const QRegularExpression page(QStringLiteral("<page width=\"([\\d.]+)\""));
    const double width = page.match(boxes).captured(1).toDouble();
    const QRegularExpression word(QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\""));
    int words = 0;
    for (auto match = word.globalMatch(boxes); match.hasNext(); ++words) {
        const auto found = match.next();
        // Half a point of tolerance absorbs the rounding of the box coordinates. The right margin
        // is taken to equal the left one.
        EXPECT_GE(found.captured(1).toDouble(), settings.leftMargin - 0.5);
        EXPECT_LE(found.captured(2).toDouble(), width - settings.leftMargin + 0.5);
    }
    // 500 rows of four words each give about 2000 words. The count also proves the pattern
    // matched, since a loop over no matches would pass vacuously.
    EXPECT_GT(words, 1000);

    // Renders only the first page, at 50 dpi, as a PNG in the screenshot folder. The exit code is
    // not checked.
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"),
                                                   QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                   QStringLiteral("1"), path,
                                                   ScreenshotFolder() + QStringLiteral("/rating_report_bottom_header")});
}

// The Italian locale lasts for one test and is reset to C afterwards. The view is declared last,
// so it is destroyed before the printer and data it was given. Every print goes to the same PDF in
// the temporary folder and overwrites it.
class ViewPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QStringLiteral("it_IT")));
        SetDefaultPrintSettings(data.configuration.printSettings);
        view = std::make_unique<CValuxaView>(data.configuration, data.pbxs, data.tariffPictures, data.rulePictures,
                                             false);
        view->SetPrinter(&printer);
        view->show();
        view->OnInitialUpdate();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath(QStringLiteral("view.pdf")));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    QTemporaryDir folder;
    QPrinter printer{QPrinter::HighResolution};
    ViewFixtureData data;
    std::unique_ptr<CValuxaView> view;
};

TEST(ReportPrinter, RowsEndABlankLineAboveTheFooterOnEveryPage)
{
    CRatingList list;
    FillRows(list, 300);
    const PrintSettings settings = Settings(PrintSettings::kPrintPageNumbers);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("footer.pdf"));
    const int pages = PrintToPdf(settings, list, path);
    ASSERT_GT(pages, 2);
    // The text before the first page element is part 0, so page n's words are in part n.
    const QStringList pageBoxes = PdfText(path, {QStringLiteral("-bbox")}).split(QStringLiteral("<page "));
    ASSERT_EQ(pageBoxes.size(), pages + 1);  // the text before the first page, then one part per page
    // pdftotext measures y downwards from the top of the page, so a larger yMin lies lower on the
    // page.
    const QRegularExpression word(
        QStringLiteral("yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (int page = 1; page <= pages; ++page) {
        double lastRowBottom = 0.0;
        double footerTop = 0.0;
        double footerHeight = 0.0;
        for (auto match = word.globalMatch(pageBoxes[page]); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            const double top = found.captured(1).toDouble();
            const double bottom = found.captured(2).toDouble();
            // The lowest row bottom on the page is kept. The "Pagina" word gives the footer's top
            // and its line height.
            if (found.captured(3).startsWith(QStringLiteral("riga")))
                lastRowBottom = std::max(lastRowBottom, bottom);
            else if (found.captured(3) == QStringLiteral("Pagina")) {
                footerTop = top;
                footerHeight = bottom - top;
            }
        }
        // Both values must have been found on every page; otherwise the distance below would
        // compare with zero.
        ASSERT_GT(footerTop, 0.0) << page;
        ASSERT_GT(lastRowBottom, 0.0) << page;
        // A blank line as high as the footer's between the last row and the footer.
        EXPECT_GE(footerTop - lastRowBottom, footerHeight) << "page " << page;
    }
}

TEST_F(ViewPrintTest, PrintSetupCommandChoosesThePaperOfLaterPrints)
{
    QString dialogClass;
    // Runs on the modal dialog the command opens. If the combo is missing, the paper stays
    // unchanged and the A5 check fails.
    ModalScript script({[&](QDialog* dialog) {
        dialogClass = QString::fromLatin1(dialog->metaObject()->className());
        SaveScreenshot(*dialog, QStringLiteral("rating_page_setup"));
        auto* paper = dialog->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
        if (paper)
            paper->setCurrentIndex(paper->findText(QStringLiteral("A5"), Qt::MatchStartsWith));
        dialog->accept();
    }});
    view->OnCommand(CValuxaView::kFilePrintSetupCommand);
    // Done reports how many dialogs the script handled: here, exactly the one page setup dialog.
    EXPECT_EQ(script.Done(), 1U);
    EXPECT_TRUE(dialogClass.contains(QStringLiteral("PageSetupDialog"))) << dialogClass.toStdString();
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A5);

    // The next print keeps the paper (the mode still chooses the orientation).
    view->OnCommand(CValuxaView::kHistoryCommand);
    // Preparing a print sets the orientation for the mode but must keep the chosen paper.
    view->OnPreparePrinting();
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A5);
    view->PrintDocument(printer);
    const QString boxes = PdfText(printer.outputFileName(), {QStringLiteral("-bbox")});
    const QRegularExpression page(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\""));
    const QRegularExpressionMatch size = page.match(boxes);
    ASSERT_TRUE(size.hasMatch());
    // The longer side is compared with A5's height (about 595 points), so the landscape
    // orientation of the history mode does not matter.
    EXPECT_NEAR(std::max(size.captured(1).toDouble(), size.captured(2).toDouble()),
                QPageSize(QPageSize::A5).size(QPageSize::Point).height(), 1.0);
}

// Each mode's command, followed by the print preparation, must give that mode's orientation.
// Prefixes and history are landscape; the others are portrait.
TEST_F(ViewPrintTest, OrientationByMode)
{
    const struct {
        int command;
        QPageLayout::Orientation orientation;
    } cases[] = {{CValuxaView::kRulesCommand, QPageLayout::Portrait},
                 {CValuxaView::kTariffsCommand, QPageLayout::Portrait},
                 {CValuxaView::kPrefixesCommand, QPageLayout::Landscape},
                 {CValuxaView::kHistoryCommand, QPageLayout::Landscape},
                 {CValuxaView::kViewAccountCommand, QPageLayout::Portrait}};
    for (const auto& c : cases) {
        view->OnCommand(c.command);
        view->OnPreparePrinting();
        EXPECT_EQ(printer.pageLayout().orientation(), c.orientation) << c.command;
    }
}

TEST_F(ViewPrintTest, TheAccountSetsTheHeaderFlagAndAnotherModeClearsIt)
{
    // Only page numbers are set, so the header flag afterwards can come only from the account
    // mode.
    data.configuration.printSettings.flags = PrintSettings::kPrintPageNumbers;
    view->OnCommand(CValuxaView::kViewAccountCommand);
    view->PrintDocument(printer);
    EXPECT_TRUE(data.configuration.printSettings.flags & PrintSettings::kPrintHeader);
    EXPECT_EQ(data.configuration.printSettings.title, view->Title()->text());
    EXPECT_EQ(view->m_pageCount, 1);
    EXPECT_TRUE(PdfText(printer.outputFileName()).contains(data.configuration.printSettings.headerLines[0]));

    // Switching to history clears the header flag, while the page-number flag set earlier stays.
    view->OnCommand(CValuxaView::kHistoryCommand);
    view->PrintDocument(printer);
    EXPECT_FALSE(data.configuration.printSettings.flags & PrintSettings::kPrintHeader);
    EXPECT_FALSE(PdfText(printer.outputFileName()).contains(data.configuration.printSettings.headerLines[0]));
    EXPECT_TRUE(data.configuration.printSettings.flags & PrintSettings::kPrintPageNumbers);
}

TEST_F(ViewPrintTest, TariffCardsPrintOnPages)
{
    view->OnCommand(CValuxaView::kTariffsCommand);
    view->OnPreparePrinting();
    view->PrintDocument(printer);
    EXPECT_GE(view->m_pageCount, 1);
    EXPECT_TRUE(PdfText(printer.outputFileName()).contains(QStringLiteral("Pagina 1/")));
}

// A configuration written without print settings holds all-zero font records: every list mode still prints
// its rows readably to a PDF and into the preview.
TEST_F(ViewPrintTest, AllZeroFontRecordsPrintEveryModeReadably)
{
    // A default-constructed PrintSettings, without SetDefaultPrintSettings, leaves the font
    // records zero.
    data.configuration.printSettings = PrintSettings();
    data.configuration.printSettings.flags = PrintSettings::kPrintPageNumbers;
    constexpr int kRows = 150;
    // Five points is the smallest word-box height accepted as readable.
    constexpr double kSmallestReadablePoints = 5.0;
    const int commands[] = {CValuxaView::kRulesCommand,      CValuxaView::kTariffsCommand,
                            CValuxaView::kPrefixesCommand,   CValuxaView::kHistoryCommand,
                            CValuxaView::kViewAccountCommand, CValuxaView::kStatisticsCommand,
                            CValuxaView::kLineHistoryCommand};
    const QRegularExpression word(
        QStringLiteral("yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (const int command : commands) {
        view->OnCommand(command);
        CRatingList& list = *view->List();
        // The statistics list has its columns once a subject is analysed: its rows are left empty here.
        const bool rows = list.IsReport() && list.ColumnCount() > 0;
        // Each row's cells read like "r12c0", "r12c1"…. Only first-column cells start with r and
        // end in c0, so counting those gives one per row.
        if (rows) {
            for (int row = 0; row < kRows; ++row) {
                QStringList texts;
                for (int column = 0; column < list.ColumnCount(); ++column)
                    texts << QStringLiteral("r%1c%2").arg(row).arg(column);
                list.AddRow(texts, row);
            }
        }
        view->OnPreparePrinting();
        view->PrintDocument(printer);
        const QString boxes = PdfText(printer.outputFileName(), {QStringLiteral("-bbox")});
        int rowsSeen = 0;
        // Starts above any real word height, so the first word's box lowers it.
        double smallest = 1000.0;
        for (auto match = word.globalMatch(boxes); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            smallest = std::min(smallest, found.captured(2).toDouble() - found.captured(1).toDouble());
            if (found.captured(3).startsWith(u'r') && found.captured(3).endsWith(QStringLiteral("c0")))
                ++rowsSeen;
        }
        // The footer is expected in every mode, including one whose list is left empty.
        EXPECT_TRUE(boxes.contains(QStringLiteral("Pagina"))) << command;
        EXPECT_GE(smallest, kSmallestReadablePoints) << command;
        if (rows) {
            EXPECT_EQ(rowsSeen, kRows) << command;
        }

        int previewPages = 0;
        // Reads the preview's page count and closes the preview. If no preview widget is found,
        // the count stays 0 and the later checks fail.
        ModalScript close({[&](QDialog* preview) {
            if (auto* pages = preview->findChild<QPrintPreviewWidget*>())
                previewPages = pages->pageCount();
            preview->reject();
        }});
        view->OnCommand(CValuxaView::kFilePrintPreviewCommand);
        EXPECT_EQ(close.Done(), 1U) << command;
        // The preview must paginate exactly as the printed document did.
        EXPECT_EQ(previewPages, view->m_pageCount) << command;
        EXPECT_GE(previewPages, 1) << command;
    }
}

// Records the wait notices shown while it lives.
class NoticeWatcher : public QObject {
public:
    // The filter is installed on the application, so it sees the Show event of every object. It is
    // removed in the destructor so it never outlives the watcher.
    NoticeWatcher() { qApp->installEventFilter(this); }
    ~NoticeWatcher() override { qApp->removeEventFilter(this); }
    QStringList shown;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* notice = qobject_cast<CWaitDlg*>(object))
                shown << notice->Text();
        // Returning false lets every event through unchanged; the watcher only records.
        return false;
    }
};

// A long list shows the wait notice while it prints, to the printer and into the preview; a short one
// prints without it.
TEST_F(ViewPrintTest, ALongListShowsTheWaitNoticeWhileItPrints)
{
    view->OnCommand(CValuxaView::kLineHistoryCommand);
    CRatingList& list = *view->List();
    ASSERT_TRUE(list.IsReport());
    // Clears the list, then gives every column of a row the same label.
    const auto fill = [&list](int rows) {
        list.Clear();
        for (int row = 0; row < rows; ++row)
            list.AddRow(QStringList(list.ColumnCount(), QStringLiteral("riga%1").arg(row)), row);
    };
    const struct {
        int rows;
        bool notice;
    } cases[] = {{20, false}, {2000, true}};
    for (const auto& c : cases) {
        fill(c.rows);
        {
            NoticeWatcher watcher;
            view->PrintDocument(printer);
            // A list holding exactly one text means the notice was shown once, with that text.
            EXPECT_EQ(watcher.shown, c.notice ? QStringList{QStringLiteral("Stampa in corso...")} : QStringList())
                << c.rows;
        }
        NoticeWatcher watcher;
        ModalScript close({[](QDialog* preview) { preview->reject(); }});
        view->OnCommand(CValuxaView::kFilePrintPreviewCommand);
        EXPECT_EQ(close.Done(), 1U);
        EXPECT_EQ(watcher.shown.size(), c.notice ? 1 : 0) << c.rows;
        // The notice must not remain as a child of the view once the preview has closed.
        EXPECT_TRUE(view->findChildren<CWaitDlg*>().isEmpty());
    }
}

}  // namespace
