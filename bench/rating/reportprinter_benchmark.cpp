// Tarivo's PrintListReport counting and printing every page of a list to a PDF file, for 2,000 and for
// 20,000 rows (see pagedreporttiming.h).

#include "pagedreporttiming.h"
#include "printsettings.h"
#include "ratinglist.h"
#include "reportprinter.h"

#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// Row counts for the short and the long report passed to TimeShortAndLongReport.
constexpr int kSmallList = 2000;
constexpr int kLargeList = 20000;

void FillList(CRatingList& list, int rows)
{
    list.ShowReport(true, false);
    list.resize(700, 300);
    for (const char* heading : {"Data e Ora", "Durata", "Numero chiamato", "Importo"})
        list.AddColumn(QString::fromLatin1(heading), 170, false);
    // Rows differ only in the minute, which is unpadded: row 61 reads "03/12/2026 10:1". Each
    // row's last argument is its index.
    for (int row = 0; row < rows; ++row)
        list.AddRow({QStringLiteral("03/12/2026 10:%1").arg(row % 60), QStringLiteral("00:01:05"),
                     QStringLiteral("0612345***"), QStringLiteral("1.25")},
                    row);
}

void BM_PrintListReport(benchmark::State& state)
{
    PrintSettings settings;
    SetDefaultPrintSettings(settings);
    settings.title = QStringLiteral("STORICO INT. 201");
    CRatingList small;
    CRatingList large;
    FillList(small, kSmallList);
    FillList(large, kLargeList);
    // Maps a list to the callback that takes a painter, the print flag, the page count and the
    // page; settings and list are captured by reference and live as locals until the timing
    // returns.
    const auto report = [&settings](const CRatingList& list) {
        return [&settings, &list](QPainter& painter, bool print, int pages, int page) {
            return PrintListReport(settings, painter, list, nullptr, nullptr, print, pages, page);
        };
    };
    TimeShortAndLongReport(state, QPageLayout::Portrait, report(small), report(large));
}
// A single iteration with manual time, so the figure reported is the time set through the state
// rather than the loop's wall clock.
BENCHMARK(BM_PrintListReport)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
