/*
 * Times printing a short and a long report to PDF files, giving the pages per second of each and
 * their ratio. PrintAll calls a report once with print false to learn its page count, then once
 * per page with print true on the same painter. TimeShortAndLongReport runs both reports in each
 * iteration and reports their summed seconds as the iteration's time.
 */
#include "pagedreporttiming.h"

#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <chrono>
#include <utility>

namespace {

// Counts the pages, prints each; the pages printed and the seconds it took.
std::pair<int, double> PrintAll(const PrintReportPage& report, QPageLayout::Orientation orientation,
                                const QString& path)
{
    // The clock starts before the printer is made, so opening the PDF and the counting call are
    // timed too.
    const auto start = std::chrono::steady_clock::now();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageOrientation(orientation);
    printer.setOutputFileName(path);
    QPainter painter(&printer);
    // The counting call draws nothing; with a return of 3, pages 1, 2 and 3 are drawn below.
    const int pages = report(painter, false, 0, 1);
    for (int page = 1; page <= pages; ++page) {
        // The painter already stands on the first page, so a new page is started only from page 2
        // on.
        if (page > 1)
            printer.newPage();
        report(painter, true, pages, page);
    }
    // Ending the painter finishes the PDF file, so writing it out falls within the time.
    painter.end();
    return {pages, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

}  // namespace

void TimeShortAndLongReport(benchmark::State& state, QPageLayout::Orientation orientation,
                            const PrintReportPage& shortReport, const PrintReportPage& longReport)
{
    // Both files live in one temporary folder, and each iteration writes over them.
    QTemporaryDir folder;
    double shortRate = 0;
    double longRate = 0;
    for (auto _ : state) {
        const auto [shortPages, shortSeconds] =
            PrintAll(shortReport, orientation, folder.filePath(QStringLiteral("short.pdf")));
        const auto [longPages, longSeconds] =
            PrintAll(longReport, orientation, folder.filePath(QStringLiteral("long.pdf")));
        // Only the last iteration's rates reach the counters; for example, 100 pages in 0.5 s give
        // 200 pages per second.
        shortRate = shortPages / shortSeconds;
        longRate = longPages / longSeconds;
        state.SetIterationTime(shortSeconds + longSeconds);
        state.counters["pages_2000"] = shortPages;
        state.counters["pages_20000"] = longPages;
    }
    state.counters["pages_per_s_2000"] = shortRate;
    state.counters["pages_per_s_20000"] = longRate;
    // With rates of 200 and 50 the ratio is 4; it is 0 when the long rate is 0, as when no
    // iteration ran.
    state.counters["ratio"] = longRate > 0 ? shortRate / longRate : 0;
}
