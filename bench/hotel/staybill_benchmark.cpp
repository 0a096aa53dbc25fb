// A stay's bill against the work on its calls alone, on SQLite and on PostgreSQL: BuildStayBill of a stay
// with 2,000 outgoing calls and 40 services (the PBX times its calls, so each call goes through the rules
// and the tariff bands), beside SelectLoggedCalls of the same calls and RateLoggedCall over them. The two
// are warmed and timed in turn (bench/support/pairedtiming.h); each run reports milliseconds of both. PostgreSQL runs on the cluster named by SUITE_TEST_PGHOST (and SUITE_TEST_PGPORT,
// SUITE_TEST_PGUSER); without it that run is skipped.

#include "callrating.h"
#include "compiledrules.h"
#include "defaultprefixgroups.h"
#include "defaultrules.h"
#include "defaulttariffs.h"
#include "engineerrorcode.h"
#include "hotelbenchsupport.h"
#include "hoteldatabase.h"
#include "loggedcallreader.h"
#include "pairedtiming.h"
#include "sqldate.h"
#include "staybilling.h"
#include "testcatalog.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>

namespace {

using namespace lodgix;

// Builds a catalog once per backend, holding one PBX, one room on extension 202 with its 2,000
// logged calls, and a stay whose window covers every call. The catalog is kept in a cache that
// both benchmarks share. StayBill then times BuildStayBill of that stay against a baseline that
// selects the stay's calls with the same filter and prices each one with rules compiled once. Fill
// reports a failure as text, which the benchmark turns into a skip.
constexpr int kCalls = 2000;
constexpr int kServices = 40;
constexpr int kExtension = 1;
constexpr int kExtensionNumber = 202;  // of three extensions numbered from 201
const QString kServer = QStringLiteral("server");

// One backend's data, filled by Fill and kept for the whole process; a non-empty failure makes
// StayBill skip.
struct BillCatalog {
    explicit BillCatalog(DbBackend backend) : catalog(backend) {}

    TestCatalog catalog;
    std::unique_ptr<CHotelDatabase> database;
    std::vector<RoomRecord> rooms;
    RatingConfiguration rating;
    HotelSettings settings;
    CheckInRecord stay;
    QByteArray configuration;
    std::vector<LoggedCall> calls;  // the stay's calls, for the pricing alone
    QString failure;
};

// Returns an empty string when everything is ready, otherwise the reason; the catalog's own skip
// reason is checked first.
QString Fill(BillCatalog& data)
{
    if (!data.catalog.SkipReason().isEmpty())
        return data.catalog.SkipReason();
    {
        // Scoped so this engine connection is destroyed before the hotel connection below opens;
        // it connects again after the PBX row is inserted.
        CSqlDatabase engine(data.catalog.Parameters());
        if (engine.ConnectAndCreateSchema(kServer) != kNoError ||
            engine.InsertEngineConfiguration(0, QStringLiteral("CENTRALE"), 0) != kNoError ||
            engine.ConnectAndCreateSchema(kServer) != kNoError)
            return QStringLiteral("the catalog could not be made");
        QByteArray initialization(77, '\0');
        initialization[1] = 3;
        initialization[2] = 3;
        data.configuration = QByteArray(26, '\0');
        // Sets the logs-durations bit, so each call is priced from its logged duration through the
        // rules and the tariff bands.
        data.configuration[kExtensionBitmap1Byte] = static_cast<char>(kLogsDurationsBit);
        QByteArray programming(50, '\0');
        programming[0] = 1;
        programming[1] = kExtension;
        if (engine.SaveInitialization(0, initialization) != kNoError ||
            engine.SaveSystemConfiguration(0, data.configuration) != kNoError ||
            engine.SaveDerivedProgrammation(0, programming) != kNoError)
            return QStringLiteral("the PBX records could not be written");
    }
    data.database = std::make_unique<CHotelDatabase>(data.catalog.Parameters());
    CHotelDatabase& db = *data.database;
    // All the inserts share one transaction; any failure returns the database's last error text.
    if (db.Connect(kServer) != kNoError || db.BeginTransaction() != kNoError)
        return db.LastError();
    const OleDate first(2026, 3, 2, 15, 0, 0);
    const char* prefixes[] = {"071", "02", "347", "0044"};
    for (int i = 0; i < kCalls; ++i) {
        // Calls start 97 s apart and last 30 + i % 600 s, a value stored both in Scatti and as an
        // offset from a fixed base date in Durata. For example, call 650 lasts 80 s and dials 347
        // followed by 1000650.
        const OleDate start = first.AddSeconds(i * 97);
        const QString number = QLatin1String(prefixes[i % 4]) + QString::number(1000000 + i);
        if (db.OpenRecordset(QStringLiteral("INSERT INTO LogCalls (PbxIdentifier,IndiceDerivato,DataInizio,DataFine,"
                                            "Durata,IndiceEsterna,Scatti,Totale,Uscente,NumeroChiamato) VALUES "
                                            "(?,?,?,?,?,?,?,?,?,?)"),
                             {0, kExtensionNumber, SqlDateText(start), SqlDateText(start.AddSeconds(30 + i % 600)),
                              SqlDateText(OleDate(2000, 1, 1).AddSeconds(30 + i % 600)), 1, 30 + i % 600, 0, 1,
                              number}) != kNoError)
            return db.LastError();
        db.CloseRecordset();
    }
    if (db.CommitTransaction() != kNoError)
        return db.LastError();

    RoomRecord room;
    room.id = 1;
    room.extension = kExtension;
    data.rooms = {room};
    // The rules are built from the prefix groups, so the groups must be built first.
    BuildDefaultPrefixGroups(QStringLiteral("06"), QStringLiteral("Roma"), data.rating.prefixGroups);
    BuildDefaultTariffs(data.rating.tariffs, data.rating.variations);
    BuildDefaultRules(data.rating.rules, data.rating.prefixGroups);

    CheckInRecord& stay = data.stay;
    stay.roomId = room.id;
    stay.startDate = OleDate(2026, 3, 2);
    stay.endDate = OleDate(2026, 3, 4);
    // The window opens 60 s before the first call and closes 2,000 × 97 = 194,000 s after it. The
    // last call starts at 1,999 × 97 = 193,903 s, so every call falls strictly inside the window.
    stay.checkInDate = first.AddSeconds(-60);
    stay.checkOutDate = first.AddSeconds(kCalls * 97);
    stay.treatment = QStringLiteral("Mezza pensione");
    stay.dailyPrice = Money::FromCents(8000);
    stay.vat = VatRate::FromHundredths(1000);
    stay.serviceCount = kServices;
    // Services i and i + 25 share name, price and VAT, so the 40 services hold 25 distinct ones.
    for (int i = 0; i < kServices; ++i)
        stay.services[static_cast<std::size_t>(i)] = {QStringLiteral("Servizio %1").arg(i % 25),
                                                      Money::FromCents(100 + i % 25), VatRate::FromHundredths(2200)};

    LoggedCallFilter filter;
    filter.extensionNumber = kExtensionNumber;
    int count = 0;
    // Reads all of the extension's calls back with no date bounds; any count other than 2,000
    // fails the fill.
    if (SelectLoggedCalls(db, filter, &data.calls, count) != kNoError || count != kCalls)
        return QStringLiteral("the calls could not be read back");
    return {};
}

hotelbench::CatalogCache<BillCatalog>& Catalogs()
{
    // A function-local static, built on the first call.
    static hotelbench::CatalogCache<BillCatalog> catalogs(Fill);
    return catalogs;
}

BillCatalog& Catalog(DbBackend backend)
{
    return Catalogs().For(backend);
}

void StayBill(benchmark::State& state, DbBackend backend)
{
    BillCatalog& data = Catalog(backend);
    if (!data.failure.isEmpty()) {
        state.SkipWithError(data.failure.toStdString().c_str());
        return;
    }
    // The bill's own work on its calls: their SELECT, as the bill filters them, and their pricing with the
    // rules compiled once, as the bill compiles them.
    const CompiledRules rules(data.rating.rules, data.rating.prefixGroups);
    LoggedCallFilter filter;
    filter.pbx = 0;
    filter.extensionNumber = kExtensionNumber;
    // The bounds point into the cached stay, which lives as long as the cache.
    filter.start = &data.stay.checkInDate;
    filter.end = &data.stay.checkOutDate;
    filter.inclusive = false;
    const auto selectAndRate = [&] {
        std::vector<LoggedCall> calls;
        int count = 0;
        // Fails the pair unless the select returns exactly 2,000 calls.
        if (SelectLoggedCalls(*data.database, filter, &calls, count) != kNoError ||
            calls.size() != static_cast<std::size_t>(kCalls))
            return false;
        double total = 0;
        for (const LoggedCall& call : calls)
            total += RateLoggedCall(call, data.configuration, rules, data.rating.tariffs, data.rating.variations).cost;
        // Keeps the summed cost alive so the pricing cannot be optimised away.
        benchmark::DoNotOptimize(total);
        return true;
    };

    StayBilling billing(*data.database, 0, data.rooms, data.rating, data.settings);  // no daily price is asked
    std::vector<BillLine> lines;
    // lines is reused on every run, and the check fails unless the bill comes out with 27 lines.
    const auto bill = [&] {
        // Nights, phone and the 25 distinct services.
        return billing.BuildStayBill(data.stay, lines, true, true, {}) && lines.size() == 2 + 25;
    };
    benchpairing::PairedSeconds seconds;
    // On a false return the pair did not complete, and no counters are set.
    if (!benchpairing::TimeInTurn(state, bill, selectAndRate, seconds))
        return;
    const double iterations = static_cast<double>(state.iterations());
    // Total seconds become milliseconds per run: for example, 2.5 s over 50 iterations gives 50
    // ms.
    state.counters["bill_ms"] = seconds.ours / iterations * 1000;
    state.counters["select_and_rate_ms"] = seconds.baseline / iterations * 1000;
}

void StayBillSqlite(benchmark::State& state) { StayBill(state, DbBackend::kSqlite); }
void StayBillPostgres(benchmark::State& state) { StayBill(state, DbBackend::kPostgres); }

BENCHMARK(StayBillSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(StayBillPostgres)->Unit(benchmark::kMillisecond);

}  // namespace
