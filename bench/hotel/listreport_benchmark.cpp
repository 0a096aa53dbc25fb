// The hotel's PrintListReport counting and printing every page of a list to a PDF file, for 2,000 and for
// 20,000 rows (see pagedreporttiming.h).

#include "listreportprinter.h"
#include "pagedreporttiming.h"
#include "printsettings.h"

#include <QPainter>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

namespace {

// Fills two four-column lists of 2,000 and 20,000 rows and times PrintListReport paging and
// printing each one in landscape, through TimeShortAndLongReport, which gets one painting callback
// per list.
constexpr int kSmallList = 2000;
constexpr int kLargeList = 20000;

// A fixed widget size and fixed column widths keep the page layout the same on every run; room
// numbers cycle from 100 to 179.
void FillList(QTreeWidget& list, int rows)
{
    list.resize(900, 300);
    list.setHeaderLabels({QStringLiteral("Camera"), QStringLiteral("Data di arrivo"),
                          QStringLiteral("Data di partenza"), QStringLiteral("Cliente principale")});
    for (int column = 0; column < 4; ++column)
        list.setColumnWidth(column, 200);
    for (int row = 0; row < rows; ++row)
        list.addTopLevelItem(new QTreeWidgetItem({QString::number(100 + row % 80), QStringLiteral("03/12/2026 14:30:00"),
                                                  QStringLiteral("06/12/2026"),
                                                  QStringLiteral("Rossi Mario, Milano (MI)")}));
}

void BM_HotelPrintListReport(benchmark::State& state)
{
    PrintSettings settings;
    SetDefaultPrintSettings(settings);
    settings.title = QStringLiteral("Lista check in");
    QTreeWidget small;
    QTreeWidget large;
    FillList(small, kSmallList);
    FillList(large, kLargeList);
    // Returns a painting callback that holds settings and the list by reference, so both widgets
    // must outlive the timing call.
    const auto report = [&settings](const QTreeWidget& list) {
        return [&settings, &list](QPainter& painter, bool print, int pages, int page) {
            return lodgix::PrintListReport(settings, painter, list, nullptr, nullptr, print, pages, page);
        };
    };
    TimeShortAndLongReport(state, QPageLayout::Landscape, report(small), report(large));
}
// Runs one iteration; with UseManualTime, the time reported is the one set through the state
// rather than the loop's own clock.
BENCHMARK(BM_HotelPrintListReport)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
