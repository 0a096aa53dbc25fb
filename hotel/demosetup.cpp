// Lays out a demonstration hotel in a suite folder that the console's demo set-up has prepared: a hotel
// with four rooms whose telephones are extensions 1-4 of PBX 0 (the simulator's), the season calendar,
// room prices for every season and treatment, two services a stay can be charged, an operator, and the
// rating configuration with its defaults when the rating program has not written one yet. A suite that
// already has a hotel is left alone. Arguments: the suite folder. It prints the operator's name and
// password and the rooms with their extensions.
#include "computername.h"
#include "engineerrorcode.h"
#include "hoteldatabase.h"
#include "hoteltablesetup.h"
#include "installationdatabase.h"
#include "installationsettings.h"
#include "language.h"
#include "languagelocale.h"
#include "ratingconfigurationfile.h"
#include "ratingconfigurationsteps.h"
#include "rowsink.h"
#include "suitelocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>

using namespace lodgix;

namespace {

const QString kHotelName = QStringLiteral("Hotel Demo");
const QString kOperatorName = QStringLiteral("demo");
const QString kOperatorPassword = QStringLiteral("demo1234");
constexpr int kPbx = 0;
constexpr int kRooms = 4;
constexpr int kFirstRoomExtension = 1;  // extension 0 is the operator console's own
constexpr qint64 kVatHundredths = 1000;
// The local area the rating program's defaults start from when it has not asked for one yet.
const QString kDemoAreaCode = QStringLiteral("06");
const QString kDemoAreaName = QStringLiteral("Roma");

struct DemoService {
    const char* name;
    qint64 cents;
};
constexpr DemoService kServices[] = {{"Minibar", 450}, {"Laundry", 1200}};

int Fail(const char* what, int code = 0)
{
    std::fprintf(stderr, "demo hotel: %s (code %d)\n", what, code);
    return 1;
}

// Daily prices in cents for the low, middle and high season; each treatment adds board to the night.
PriceTable DemoPrices(int room)
{
    constexpr qint64 kNight[PriceTable::kSeasons] = {6000, 8000, 11000};
    constexpr qint64 kBoard[PriceTable::kTreatments] = {0, 2500, 800, 4000};  // as Treatment orders them
    PriceTable prices;
    for (int season = 0; season < PriceTable::kSeasons; ++season)
        for (int treatment = 0; treatment < PriceTable::kTreatments; ++treatment)
            prices.Price(static_cast<Season>(season), static_cast<Treatment>(treatment)) =
                Money::FromCents(kNight[season] + kBoard[treatment] + room * 500);
    return prices;
}

std::vector<RoomRecord> DemoRooms()
{
    std::vector<RoomRecord> rooms;
    for (int i = 0; i < kRooms; ++i) {
        RoomRecord room;
        room.label = QString::number(101 + i);
        room.bedrooms = 1 + i % 2;
        room.pbx = kPbx;
        room.extension = kFirstRoomExtension + i;
        room.prices = DemoPrices(i);
        room.vat = VatRate::FromHundredths(kVatHundredths);
        room.quality = 3;
        rooms.push_back(room);
    }
    return rooms;
}

// The names of the hotel's client services.
class ServiceNames : public RowSink {
public:
    void DeleteAll() override { names.clear(); }
    void Append(const QStringList& texts, qint64) override { names << texts.value(0); }
    QStringList names;
};

bool HasEveryService(CHotelDatabase& database)
{
    ServiceNames stored;
    if (database.FillClientServiceList(stored) != CHotelDatabase::kFilled)
        return false;
    for (const DemoService& service : kServices) {
        if (!stored.names.contains(QString::fromLatin1(service.name)))
            return false;
    }
    return true;
}

// The rating program's own first run, in the installation's language, with the demo's area code chosen:
// the file holds what that run would have written (print settings and view state included).
bool WriteDefaultRatingWhenMissing(const InstallationSettings& installation)
{
    const QString path = RatingConfigurationPath();
    if (QFileInfo::exists(path))
        return true;
    SetLanguage(installation.Language() == kLanguageEnglish ? kLanguageEnglish : kLanguageItalian);
    const auto chooseDemoArea = [](const PrefixGroup& areaCodes) {
        for (int i = 0; i < areaCodes.Count(); ++i)
            if (areaCodes.entries[static_cast<std::size_t>(i)].number == kDemoAreaCode)
                return i;
        return 0;
    };
    auto configuration = std::make_unique<RatingConfiguration>();
    return RunRatingFirstRun(*configuration, path, chooseDemoArea) == RatingFileResult::Ok;
}

void PrintDemo(const std::vector<RoomRecord>& rooms)
{
    std::printf("hotel \"%s\": operator \"%s\", password \"%s\"\n", qPrintable(kHotelName), qPrintable(kOperatorName),
                qPrintable(kOperatorPassword));
    for (const RoomRecord& room : rooms)
        std::printf("  room %s: extension %d of the simulator\n", qPrintable(room.label), room.extension);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2)
        return Fail("usage: lodgix_demo_setup SUITE_FOLDER");
    SetProgramFilePath(QDir(arguments[1]).absolutePath() + QStringLiteral("/Lodgix/Lodgix"));

    InstallationSettings installation;
    if (installation.Load() != InstallationSettings::LoadResult::Loaded)
        return Fail("the suite has no installation store: run the console's demo set-up first");
    if (!WriteDefaultRatingWhenMissing(installation))
        return Fail("the rating configuration cannot be written");

    CHotelDatabase database(DbParametersFor(installation.Database()));
    int code = database.Connect(ComputerName());
    if (code != kNoError)
        return Fail("the catalog cannot be opened", code);
    if ((code = database.EnsureGlobalTable(HotelTable::kOperators)) != kNoError ||
        (code = database.EnsureGlobalTable(HotelTable::kHotelConfiguration)) != kNoError ||
        (code = CreateMasterTables(database)) != kNoError)
        return Fail("the hotel's tables cannot be made", code);

    CurrentHotel current;
    code = LoadFirstHotel(database, current);
    if (code == kNoError) {
        PrintDemo(current.rooms);
        return 0;
    }
    if (code != kDbRecordSelection)
        return Fail("the hotel cannot be read", code);

    bool administrator = false;
    int operatorId = 0;
    if (!database.CheckOperatorLogin(kOperatorName, kOperatorPassword, administrator, operatorId) &&
        (code = database.InsertOperator(kOperatorName, kOperatorPassword, true, operatorId)) != kNoError)
        return Fail("the operator cannot be added", code);
    for (const DemoService& service : kServices) {
        int id = 0;
        // A service of that name already there (a run cut short) is kept: the insert refuses it, and what
        // counts is that every service is there afterwards.
        database.InsertClientService(QString::fromLatin1(service.name), Money::FromCents(service.cents),
                                     VatRate::FromHundredths(kVatHundredths), id);
    }
    if (!HasEveryService(database))
        return Fail("the services cannot be stored", kDbStatementFailed);

    HotelRecord hotel;
    hotel.name = kHotelName;
    // A whole address: the desk's hotel panel and the receipts' heading show each part.
    hotel.address = QStringLiteral("Via del Corso 1");
    hotel.postCode = QStringLiteral("00186");
    hotel.city = kDemoAreaName;
    hotel.province = QStringLiteral("RM");
    hotel.country = QStringLiteral("Italia");
    hotel.phone1 = QStringLiteral("06 1234567");
    const std::vector<RoomRecord> rooms = DemoRooms();
    int hotelId = 0;
    if ((code = database.CreateHotel(hotel, rooms, hotelId)) != kNoError)
        return Fail("the hotel cannot be stored", code);
    SeasonTable seasons = SeasonTable::Defaults();
    if ((code = CreateHotelTables(database, hotelId)) != kNoError ||
        (code = LoadOrStoreSeasons(database, hotelId, seasons)) != kNoError)
        return Fail("the hotel's calendar cannot be stored", code);
    PrintDemo(rooms);
    return 0;
}
