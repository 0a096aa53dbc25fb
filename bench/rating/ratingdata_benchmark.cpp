// Calls per second read by CRatingDatabase::SelectExtensionCalls and priced by RateLoggedCall, over
// 100,000 calls of one extension, on SQLite and on PostgreSQL, beside pricing the same calls alone (how
// much of the work the reading is), the two warmed and timed in turn (bench/support/pairedtiming.h); and
// ComputeExtensionCostStats for 50 extensions that share the 100,000 calls; and the close of one account of
// 6,250 calls among a month's 50,000 (MarkCallsBilled), beside reading the same account. PostgreSQL runs on the cluster
// named by SUITE_TEST_PGHOST (and SUITE_TEST_PGPORT, SUITE_TEST_PGUSER); without it those runs are skipped.

#include "callrating.h"
#include "callstatistics.h"
#include "defaultrules.h"
#include "engineerrorcode.h"
#include "pairedtiming.h"
#include "pbxtables.h"
#include "ratingbenchdata.h"
#include "ratingdatabase.h"
#include "testcatalog.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace {

// Measures three things on generated catalogs of calls. It reads one extension's 100,000 calls and
// prices them, against pricing the same calls alone. It computes cost statistics for 50 extensions
// that share the calls. It bills one account of a month's 50,000 calls, against reading one
// account. The read-and-price and close measures go through TimeInTurn, which returns the seconds
// of the work and of its baseline, and the counters turn those seconds into rates. Each measure
// builds its own catalog, and any failure to build or check it skips the run.
constexpr int kExtensions = 50;

void SelectAndRate(benchmark::State& state, DbBackend backend)
{
    TestCatalog catalog(backend);
    // A single extension receives all the generated calls; on a null result, nothing more is done.
    const auto database = PrepareBenchCalls(state, catalog, 1);
    if (!database)
        return;
    const RatingConfiguration configuration = BenchRatingConfiguration();
    const QByteArray system = BenchTimingConfiguration();
    std::vector<LoggedCall> calls;
    double total = 0.0;
    // Adds every call's cost to total and succeeds only when calls holds kBenchCalls entries, so
    // it returns false until a read has filled the vector.
    const auto price = [&] {
        for (const LoggedCall& call : calls)
            total += RateLoggedCall(call, system, configuration.rules, configuration.prefixGroups,
                                    configuration.tariffs, configuration.variations)
                         .cost;
        return calls.size() == static_cast<std::size_t>(kBenchCalls);
    };
    // Reads into the same calls vector that the baseline prices, then prices it; it succeeds only
    // if both the read and its count hold.
    const auto selectAndPrice = [&] {
        int count = 0;
        return database->SelectExtensionCalls(0, kBenchFirstExtensionNumber, nullptr, nullptr, &calls, count) ==
                   kNoError &&
               count == kBenchCalls && price();
    };
    // The baseline prices the calls the last read left, the same calls each time.
    benchpairing::PairedSeconds seconds;
    if (!benchpairing::TimeInTurn(state, selectAndPrice, price, seconds))
        return;
    benchmark::DoNotOptimize(total);
    // Example: 100,000 calls × 4 passes timed at 2 s in total gives 200,000 calls per second.
    const double priced = static_cast<double>(kBenchCalls) * static_cast<double>(state.iterations());
    state.counters["calls_per_second"] = priced / seconds.ours;
    state.counters["rate_only_calls_per_second"] = priced / seconds.baseline;
}

void ExtensionCostStats(benchmark::State& state, DbBackend backend)
{
    TestCatalog catalog(backend);
    const auto database = PrepareBenchCalls(state, catalog, kExtensions);
    if (!database)
        return;
    const RatingConfiguration configuration = BenchRatingConfiguration();
    CallTypeTable callTypes;
    BuildCallTypeTable(callTypes);
    PbxTables tables;
    // Sets up PBX tables for the same kExtensions count that was passed to PrepareBenchCalls.
    SetBenchPbx(tables, kExtensions);
    CallStatistics statistics(*database, tables, configuration, callTypes);
    StatsRequest request;
    // A one-month window; each iteration requests every extension's statistics in turn, reusing
    // one rows buffer of kCostRows.
    request.start = OleDate(2024, 5, 1);
    request.end = OleDate(2024, 5, 31);
    std::vector<CostStatsRow> rows(CallStatistics::kCostRows);
    for (auto _ : state) {
        for (int extension = 0; extension < kExtensions; ++extension) {
            request.item = extension;
            // Reset to the full buffer size before every call.
            int capacity = CallStatistics::kCostRows;
            int code = 0;
            // Any return other than 1 ends the run with an error.
            if (statistics.ComputeExtensionCostStats(request, capacity, rows, code) != 1) {
                state.SkipWithError("a statistic failed");
                return;
            }
        }
    }
    // kIsRate divides the total by the elapsed time, giving 50 × iterations extensions per second.
    state.counters["extensions_per_second"] = benchmark::Counter(
        static_cast<double>(kExtensions) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// A month of calls, a minute apart, spread over kCloseExtensions extensions: every call of an account differs.
constexpr int kMonthCalls = 50000;
constexpr int kCloseExtensions = 8;
constexpr int kAccountCalls = kMonthCalls / kCloseExtensions;

void CloseAccount(benchmark::State& state, DbBackend backend)
{
    TestCatalog catalog(backend);
    if (!catalog.SkipReason().isEmpty()) {
        state.SkipWithError(catalog.SkipReason().toStdString().c_str());
        return;
    }
    auto database = std::make_unique<CRatingDatabase>(catalog.Parameters());
    if (database->ConnectAndCreateSchema(QString()) != kNoError ||
        database->InsertEngineConfiguration(0, QStringLiteral("PBX1"), 0) != kNoError ||
        database->ConnectAndCreateSchema(QString()) != kNoError) {
        state.SkipWithError("the catalog could not be made");
        return;
    }
    const bool sqlite = backend == DbBackend::kSqlite;
    // SQLite numbers the rows 0 to 49,999 with a recursive CTE placed before the INSERT.
    // PostgreSQL uses generate_series in the FROM clause instead, so series stays empty.
    const QString series = sqlite ? QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<%1) ")
                                        .arg(kMonthCalls - 1)
                                  : QString();
    const QString source = sqlite ? QStringLiteral("n") : QStringLiteral("generate_series(0,%1) AS n(i)").arg(kMonthCalls - 1);
    // Call i starts i minutes into the month and ends 30 s later, written in each backend's date
    // syntax.
    const QString start = sqlite ? QStringLiteral("datetime('2024-05-01 00:00:00','+'||i||' minutes')")
                                 : QStringLiteral("timestamp '2024-05-01 00:00:00'+i*interval '1 minute'");
    const QString end = sqlite ? QStringLiteral("datetime('2024-05-01 00:00:30','+'||i||' minutes')")
                               : QStringLiteral("timestamp '2024-05-01 00:00:30'+i*interval '1 minute'");
    // A single statement inserts every call. Call i goes to extension number
    // kBenchFirstExtensionNumber + i % 8, with IndiceEsterna i % 4, and dials 0612 followed by
    // 1000000 + i % 1000. For example, i = 1234 goes to the first number + 2 and dials
    // 06121000234.
    const QString insert =
        QStringLiteral("INSERT INTO LogCalls (PbxIdentifier,IndiceDerivato,DataInizio,DataFine,Durata,IndiceEsterna,"
                       "Scatti,Totale,Uscente,NumeroChiamato) SELECT 0,") +
        QString::number(kBenchFirstExtensionNumber) + QStringLiteral("+i%") + QString::number(kCloseExtensions) +
        QStringLiteral(",%1,%2,'2000-01-01 00:00:30',i%4,30,0,1,'0612'||(1000000+i%1000) FROM ").arg(start, end) + source;
    if (!catalog.Execute(series + insert)) {
        state.SkipWithError("the calls could not be stored");
        return;
    }
    // Every account listed first; each close closes the next, the read baseline reads the first again.
    std::vector<std::vector<LoggedCall>> accounts(kCloseExtensions);
    // Each account must hold exactly 50,000 / 8 = 6,250 calls before any timing starts; each close
    // hands MarkCallsBilled the list read here.
    for (int extension = 0; extension < kCloseExtensions; ++extension) {
        int count = 0;
        if (database->SelectAccountCalls(0, kBenchFirstExtensionNumber + extension, nullptr, nullptr,
                                         &accounts[static_cast<std::size_t>(extension)], count) != kNoError ||
            count != kAccountCalls) {
            state.SkipWithError("an account could not be read");
            return;
        }
    }
    // Starts at 1, so account 0 is never closed and the baseline always reads the same unbilled
    // calls. Seven accounts can be closed, which covers one warm-up and four timed closes; after
    // that, close returns false.
    int next = 1;
    const auto close = [&] {
        if (next >= kCloseExtensions)
            return false;
        const int extension = next++;
        return database->MarkCallsBilled(0, kBenchFirstExtensionNumber + extension,
                                         accounts[static_cast<std::size_t>(extension)]) == kNoError;
    };
    std::vector<LoggedCall> read;
    // Reads account 0 each time and expects all 6,250 calls.
    const auto readAccount = [&] {
        int count = 0;
        return database->SelectAccountCalls(0, kBenchFirstExtensionNumber, nullptr, nullptr, &read, count) == kNoError &&
               count == kAccountCalls;
    };
    benchpairing::PairedSeconds seconds;
    if (!benchpairing::TimeInTurn(state, close, readAccount, seconds))
        return;
    const double calls = static_cast<double>(kAccountCalls) * static_cast<double>(state.iterations());
    state.counters["closed_calls_per_second"] = calls / seconds.ours;
    state.counters["read_calls_per_second"] = calls / seconds.baseline;
    // Milliseconds per close: for example, 0.8 s over 4 iterations gives 200 ms.
    state.counters["close_ms"] = 1000.0 * seconds.ours / static_cast<double>(state.iterations());
}

// Per-backend entry points, since a registered benchmark takes only the state.
void SelectAndRateSqlite(benchmark::State& state) { SelectAndRate(state, DbBackend::kSqlite); }
void SelectAndRatePostgres(benchmark::State& state) { SelectAndRate(state, DbBackend::kPostgres); }
void ExtensionCostStatsSqlite(benchmark::State& state) { ExtensionCostStats(state, DbBackend::kSqlite); }
void CloseAccountSqlite(benchmark::State& state) { CloseAccount(state, DbBackend::kSqlite); }
void CloseAccountPostgres(benchmark::State& state) { CloseAccount(state, DbBackend::kPostgres); }
void ExtensionCostStatsPostgres(benchmark::State& state) { ExtensionCostStats(state, DbBackend::kPostgres); }

// An even number of passes: the read and the pricing alone go first as often as each other.
constexpr int kPairedPasses = 4;

BENCHMARK(SelectAndRateSqlite)->Iterations(kPairedPasses)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SelectAndRatePostgres)->Iterations(kPairedPasses)->UseRealTime()->Unit(benchmark::kMillisecond);
// One warm-up close and kPairedPasses timed ones, each of another account.
BENCHMARK(CloseAccountSqlite)->Iterations(kPairedPasses)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CloseAccountPostgres)->Iterations(kPairedPasses)->UseRealTime()->Unit(benchmark::kMillisecond);
// With no Iterations set, the library chooses how many passes to time.
BENCHMARK(ExtensionCostStatsSqlite)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ExtensionCostStatsPostgres)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
