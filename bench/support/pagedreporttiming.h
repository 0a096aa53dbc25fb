#pragma once

#include <QPageLayout>

#include <benchmark/benchmark.h>

#include <functional>

class QPainter;

// Timing a list report printed whole to PDF, for a short and a long list: pages per second of each and
// their ratio. A report prints page n by walking its list from the start (only that page draws), so the
// work grows faster than the pages; the ratio shows by how much.
//
// A report's printing as its callers do it: with `print` false it counts the pages, else it draws page
// `page` of `pages` and returns the count again.
using PrintReportPage = std::function<int(QPainter& painter, bool print, int pages, int page)>;

// One iteration: the short report, then the long one; counters pages_2000, pages_20000 and their rates.
void TimeShortAndLongReport(benchmark::State& state, QPageLayout::Orientation orientation,
                            const PrintReportPage& shortReport, const PrintReportPage& longReport);
