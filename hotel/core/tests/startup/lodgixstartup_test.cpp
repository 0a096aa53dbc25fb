// The hotel program's start-up in a throw-away suite on each backend, the windows' answers scripted:
// its codes, the first-run path, the login, the hotel it takes, the engine link and the shutdown.
#include "datafolders.h"
#include "dbtest.h"
#include "defaultprefixgroups.h"
#include "defaultrules.h"
#include "defaulttariffs.h"
#include "engineerrorcode.h"
#include "hoteldatabase.h"
#include "hoteltablesetup.h"
#include "installationsettings.h"
#include "language.h"
#include "lodgixstartup.h"
#include "lodgixstate.h"
#include "ratingconfigurationfile.h"
#include "scriptedengineserver.h"
#include "socketaddress.h"
#include "sqldatabase.h"
#include "scriptedstartupwindows.h"
#include "settingsfile.h"
#include "tempsuite.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <deque>
#include <ostream>

// Lets googletest print a QString in a failed assertion as its text. It is defined at global
// scope, next to QString, so googletest's printer finds it by argument lookup.
inline void PrintTo(const QString& text, std::ostream* os) { *os << text.toStdString(); }

namespace lodgix {
namespace {

using Entry = StartupWindows::OperatorEntry;

// The third field is the administrator choice the scripted login or first-operator dialog hands
// back. AddOperators passes its own flags to the table, not this field.
const Entry kAdmin{QStringLiteral("admin"), QStringLiteral("Segreta1"), true};
const Entry kClerk{QStringLiteral("mario"), QStringLiteral("Banco22"), false};

// Each test gets a throw-away suite folder and a database on the backend the test is instantiated
// for. Before every test it also gets an engine catalog with one PBX, a server-mode Italian
// installation store and a rating file with the accepted tag. m_places tells LodgixStartup where
// everything is. m_windows scripts each dialog's answer and records what was shown. Start builds a
// fresh LodgixState for every run, so one test can start several times against the same database.
class LodgixStartupTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // When the backend is not available the test is skipped, and none of the files or the PBX
        // are made.
        if (IsSkipped())
            return;
        ASSERT_TRUE(m_suite.IsValid());
        // Makes a single PBX. The "no PBX" case removes it through PbxComId(0), and nothing in the
        // fixture puts it back.
        StartEngineDatabaseWithPbx(0, QStringLiteral("CENTRALE"));
        m_places.installationStore = m_suite.SharedFolder() + QStringLiteral("Installation.ini");
        // Ignores whatever database the installation store names and always returns the fixture's
        // backend. A test that wants another connection replaces this function.
        m_places.databaseParameters = [this](const DatabaseSettings&) { return Parameters(); };
        m_places.ratingFile = m_suite.SharedFolder() + QStringLiteral("PrcCnf.psx");
        m_places.settingsFile = m_suite.SuiteFolder() + QStringLiteral("LodgixSettings.cfg");
        m_places.computerName = [] { return QStringLiteral("localhost"); };
        // A port with no listener, so by default startup finds no engine and leaves the engine
        // link empty.
        m_places.enginePort = UnusedTcpPort();
        // The valid baseline: server mode, Italian, and a rating file with kRatingFileTag. The
        // failure cases break one of these and then write it back.
        WriteInstallation(InstallationSettings::kModeServer, kLanguageItalian);
        WriteRating(kRatingFileTag);
    }

    void TearDown() override
    {
        // Shuts down a state still open before the database is torn down.
        if (m_state)
            m_state->Shutdown();
        // Language is global, and LanguageOfTheInstallation and the newer-catalog test switch it,
        // so it is set back to Italian for the next test.
        SetLanguage(kLanguageItalian);
        DbTest::TearDown();
    }

    static std::uint16_t UnusedTcpPort()
    {
        // Binding port 0 lets the system pick a free port, which is read back. The probe closes on
        // return, so nothing listens there afterwards.
        CBlockingSocket probe;
        probe.Create();
        probe.Bind(MakeSocketAddress("127.0.0.1", 0));
        return PortOf(probe.GetSockAddr());
    }

    void WriteInstallation(std::uint8_t mode, std::uint8_t language, const QString& accessPassword = {})
    {
        // A fatal ASSERT inside this void helper only returns from the helper; the calling test
        // goes on.
        InstallationSettings settings(m_places.installationStore);
        settings.SetInstallationMode(mode);
        settings.SetLanguage(language);
        // With a password stored, the first-run check asks for it instead of the built-in one.
        ASSERT_TRUE(settings.SetAccessPassword(accessPassword));
        ASSERT_TRUE(settings.Save());
    }

    void WriteRating(double tag)
    {
        // BuildDefaultRules takes the prefix groups, so the groups must be built first. The tag
        // decides acceptance: kRatingFileTag is read, while kExportFileTag makes startup fail with
        // 101.
        auto configuration = std::make_unique<RatingConfiguration>();
        BuildDefaultPrefixGroups(QStringLiteral("06"), QStringLiteral("Roma"), configuration->prefixGroups);
        BuildDefaultTariffs(configuration->tariffs, configuration->variations);
        BuildDefaultRules(configuration->rules, configuration->prefixGroups);
        ASSERT_EQ(SaveRatingConfiguration(m_places.ratingFile, tag, *configuration), RatingFileResult::Ok);
    }

    // The operators' table with an administrator and a clerk, as an earlier start leaves them.
    void AddOperators()
    {
        CHotelDatabase db(Parameters());
        ASSERT_EQ(db.Connect(kServer), kNoError);
        // Creates the operators' table if it is missing. Only the clerk's id is kept, in
        // m_clerkId, so a test can compare it with the operator who logged in.
        ASSERT_EQ(db.EnsureGlobalTable(HotelTable::kOperators), kNoError);
        int id = 0;
        ASSERT_EQ(db.InsertOperator(kAdmin.userName, kAdmin.password, true, id), kNoError);
        ASSERT_EQ(db.InsertOperator(kClerk.userName, kClerk.password, false, m_clerkId), kNoError);
    }

    void AddHotels(const QStringList& names)
    {
        // Each record gets only a name; every other field keeps its default.
        std::vector<HotelRecord> hotels(static_cast<std::size_t>(names.size()));
        for (qsizetype i = 0; i < names.size(); ++i)
            hotels[static_cast<std::size_t>(i)].name = names[i];
        AddHotels(hotels);
    }
    void AddHotels(const std::vector<HotelRecord>& hotels)
    {
        CHotelDatabase db(Parameters());
        ASSERT_EQ(db.Connect(kServer), kNoError);
        ASSERT_EQ(db.EnsureGlobalTable(HotelTable::kHotelConfiguration), kNoError);
        for (HotelRecord hotel : hotels) {
            int id = 0;
            ASSERT_EQ(db.InsertHotel(hotel, 0, id), kNoError);
            ASSERT_EQ(db.RecreateRoomTable(id), kNoError);  // the wizard makes it with the hotel
            // Ids are appended in insertion order. After AddHotels({"Zeta", "Alfa"}),
            // m_hotelIds[1] is Alfa's id.
            m_hotelIds << id;
        }
    }

    // Operators and a hotel; the clerk logs in.
    void PrepareReturningStart()
    {
        AddOperators();
        AddHotels({QStringLiteral("Hotel Aurora")});
        // One right login entry, so the start gets past the login dialog at the first try.
        m_windows.logins = {kClerk};
    }

    int Start()
    {
        // The previous state is shut down before a new one replaces it. m_windows is not reset
        // here; tests that start again build a fresh ScriptedWindows themselves.
        if (m_state)
            m_state->Shutdown();
        m_state = std::make_unique<LodgixState>();
        return LodgixStartup(*m_state, m_windows, m_places).Run();
    }

    // The query must name its single value "n". When no row comes back the result is -1. EXPECT is
    // used instead of ASSERT because googletest's fatal assertions only compile in functions
    // returning void.
    int Count(const QString& sql)
    {
        CHotelDatabase db(Parameters());
        EXPECT_EQ(db.Connect(kServer), kNoError);
        EXPECT_EQ(db.OpenRecordset(sql), kNoError);
        QString text;
        double number = -1;
        if (!db.IsEof())
            db.GetFieldValue(QStringLiteral("n"), text, number);
        return static_cast<int>(number);
    }

    TempSuite m_suite{QStringLiteral("Lodgix")};
    StartupPlaces m_places;
    ScriptedWindows m_windows;
    std::unique_ptr<LodgixState> m_state;
    int m_clerkId = 0;
    QList<int> m_hotelIds;
};

TEST_P(LodgixStartupTest, InstallationAndConfigurationFailures)
{
    struct FailureCase {
        const char* what;
        std::function<void()> prepare;
        int code;
    };
    // All cases share one database and run in order. They start from PrepareReturningStart's
    // operators and hotel, so each must leave the store and rating file repairable by the lines at
    // the end of the loop.
    const FailureCase cases[] = {
        {"mode 0", [this] { WriteInstallation(InstallationSettings::kModeNotConfigured, 1); }, 47},
        {"mode 3", [this] { WriteInstallation(InstallationSettings::kModeReconfigure, 1); }, 47},
        {"no store", [this] { QFile::remove(m_places.installationStore); }, 47},
        {"store unreadable",
         [this] {
             QFile::remove(m_places.installationStore);
             // The store's path is now a folder, so the store cannot be read; this gives 62,
             // unlike a missing store, which gives 47.
             QDir().mkpath(m_places.installationStore);  // a folder where the file should be
         },
         62},
        {"no PrcCnf.psx", [this] { QFile::remove(m_places.ratingFile); }, 101},
        {"other tag", [this] { WriteRating(kExportFileTag); }, 101},
        {"no PBX",
         [this] {
             CSqlDatabase db(Parameters());
             // A PBX leaves the catalog by the serving engine's connection, which holds the claim.
             ASSERT_EQ(db.ConnectAndClaim(kServer), kNoError);
             ASSERT_EQ(db.LoadEngineConfiguration(), kNoError);
             ASSERT_EQ(db.DeleteEngineConfiguration(db.PbxComId(0)), kNoError);
         },
         100},
    };
    PrepareReturningStart();
    for (const FailureCase& c : cases) {
        // A fresh script per case, so the failure caption, code and text checked below come only
        // from this run.
        m_windows = ScriptedWindows();
        m_windows.logins = {kClerk};
        c.prepare();
        EXPECT_EQ(Start(), c.code) << c.what;
        EXPECT_EQ(m_windows.failureCaption, QStringLiteral("Lodgix")) << c.what;
        EXPECT_EQ(m_windows.failureCode, c.code) << c.what;
        // Every failure box ends with the code after two spaces and the closing line. For code
        // 101: "...\nCodice errore:  101\nL'applicazione verrà chiusa".
        EXPECT_TRUE(m_windows.failureText.endsWith(QStringLiteral("\nCodice errore:  %1\nL'applicazione verrà chiusa").arg(c.code)))
            << c.what << ": " << m_windows.failureText.toStdString();
        // Back to a store and a file that work; the PBX goes last.
        QDir(m_places.installationStore).removeRecursively();
        WriteInstallation(InstallationSettings::kModeServer, kLanguageItalian);
        WriteRating(kRatingFileTag);
    }
}

TEST_P(LodgixStartupTest, FailureTexts)
{
    // FailureText is static and maps a code to its box text. Code 101 is checked whole; for 47
    // only the opening is checked, because the text goes on after it.
    EXPECT_EQ(LodgixStartup::FailureText(101),
              QStringLiteral("Impostazioni di tariffazione non rilevate, effettuare la configurazione dall'applicativo "
                             "Tarivo prima di procedere.\nCodice errore:  101\nL'applicazione verrà chiusa"));
    EXPECT_TRUE(LodgixStartup::FailureText(47).startsWith(QStringLiteral("Errore di connessione al database, "
                                                                         "effettuare la configurazione mediante")));
}

// A catalog a newer version laid out: the box says so and what to do, first, in the installation's language;
// nothing in it sends the user to configure the database, which works.
TEST_P(LodgixStartupTest, ACatalogOfANewerVersionIsSaidAsItIs)
{
    PrepareReturningStart();
    // One past the highest layout this program reads. For example, with a kCatalogLayout of 5 the
    // row says 6, and the text reads "struttura 6; ... fino alla 5".
    const int newer = CSqlDatabase::kCatalogLayout + 1;
    ASSERT_TRUE(Catalog().Execute(QStringLiteral("INSERT INTO CatalogLayout (Layout) VALUES (%1)").arg(newer)));
    struct LanguageCase {
        std::uint8_t language;
        QString text;
    };
    const LanguageCase cases[] = {
        {kLanguageItalian,
         QStringLiteral("Il database è stato aggiornato da una versione più recente dei programmi (struttura %1; questo "
                        "programma legge fino alla %2).\nAggiornare i programmi di questo computer alla versione che ha "
                        "aggiornato il database, poi riavviarli.\nCodice errore:  47\nL'applicazione verrà chiusa")},
        {kLanguageEnglish,
         QStringLiteral("The database was upgraded by a newer version of the programs (layout %1; this program reads up "
                        "to layout %2).\nUpdate the programs on this computer to the version that upgraded the "
                        "database, then start them again.\nError code:  47\nThe application will be closed")},
    };
    for (const LanguageCase& c : cases) {
        // The installation is rewritten for each language before the start, since the box follows
        // the installation's language.
        WriteInstallation(InstallationSettings::kModeServer, c.language);
        m_windows = ScriptedWindows();
        m_windows.logins = {kClerk};
        EXPECT_EQ(Start(), kDbNotConnected);
        // The first arg fills %1 with the catalog's layout, and the second fills %2 with the
        // program's own layout.
        EXPECT_EQ(m_windows.failureText, c.text.arg(newer).arg(CSqlDatabase::kCatalogLayout));
    }
}

// The tests of one backend only.
class LodgixStartupPostgresTest : public LodgixStartupTest {};

// A catalog that refuses the connection: the box gives the server's own reason and what to change, not
// the bare code. The cluster's role password_check must give its password, "right".
TEST_P(LodgixStartupPostgresTest, ARefusedConnectionShowsTheServersReason)
{
    struct RefusalCase {
        const char* what;
        QString user;
        QString password;
        int port;
        QString reason;
        QString advice;
    };
    // Each case starts from the working parameters and changes only user, password and port.
    const DbParameters working = Parameters();
    const RefusalCase cases[] = {
        {"wrong password", QStringLiteral("password_check"), QStringLiteral("wrong"), working.port,
         QStringLiteral("password authentication failed for user \"password_check\""),
         QStringLiteral("Controllare User e Password del gruppo [Database] di Shared/Installation.ini")},
        {"no server", working.user, working.password, 1, QStringLiteral(".s.PGSQL.1"),
         QStringLiteral("Controllare che il server del database sia avviato e raggiungibile")},
    };
    PrepareReturningStart();
    for (const RefusalCase& c : cases) {
        m_windows = ScriptedWindows();
        m_windows.logins = {kClerk};
        // Captures c by reference. This is valid because c outlives the Start call below, which is
        // the only place the function is used.
        m_places.databaseParameters = [&](const DatabaseSettings&) {
            DbParameters refused = working;
            refused.user = c.user;
            refused.password = c.password;
            refused.port = c.port;
            return refused;
        };
        EXPECT_EQ(Start(), kDbNotConnected) << c.what;
        const QString& text = m_windows.failureText;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Errore di connessione al database"))) << c.what;
        EXPECT_TRUE(text.contains(QStringLiteral("\nIl server del database risponde: "))) << text.toStdString();
        EXPECT_TRUE(text.contains(c.reason)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.advice)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("\nCodice errore:  47\nL'applicazione verrà chiusa"))) << c.what;
        // The reason names the user, but the typed password "wrong" must not appear anywhere in
        // the box.
        EXPECT_FALSE(text.contains(QStringLiteral("wrong"))) << "the password typed is not shown";
    }
}

// A second workstation whose Shared folder lacks the rating file: the box names the file and the folder.
TEST_P(LodgixStartupTest, AMissingRatingFileIsNamedWithItsFolder)
{
    PrepareReturningStart();
    ASSERT_TRUE(QFile::remove(m_places.ratingFile));
    // kNoRatingConfiguration is the 101 of the failure cases.
    EXPECT_EQ(Start(), LodgixStartup::kNoRatingConfiguration);
    // The expected folder is absolute, as the box names it.
    const QString folder = QFileInfo(m_places.ratingFile).absolutePath();
    EXPECT_TRUE(m_windows.failureText.contains(
        QStringLiteral("Il file delle impostazioni di tariffazione PrcCnf.psx non c'è nella cartella %1.").arg(folder)))
        << m_windows.failureText.toStdString();
    EXPECT_TRUE(m_windows.failureText.contains(QStringLiteral("condivisione della cartella Shared del server")))
        << m_windows.failureText.toStdString();

    // A file that is there but not a rating file keeps the plain text.
    WriteRating(kExportFileTag);
    m_windows = ScriptedWindows();
    m_windows.logins = {kClerk};
    EXPECT_EQ(Start(), LodgixStartup::kNoRatingConfiguration);
    EXPECT_FALSE(m_windows.failureText.contains(QStringLiteral("PrcCnf.psx"))) << m_windows.failureText.toStdString();
}

// No operators exist, so every start asks the first-run question, and each case expects exactly
// one question. A declined question and a cancelled first-operator dialog both give 103. A
// password differing only in case ("tamp5830") gives 104.
TEST_P(LodgixStartupTest, FirstOperator)
{
    struct FirstRunCase {
        const char* what;
        bool yes;
        QString password;
        std::optional<Entry> entry;
        int code;
    };
    const FirstRunCase cases[] = {
        {"declined", false, QStringLiteral("Tamp5830"), kAdmin, 103},
        {"wrong password", true, QStringLiteral("tamp5830"), kAdmin, 104},
        {"right, Cancel", true, QStringLiteral("Tamp5830"), std::nullopt, 103},
    };
    for (const FirstRunCase& c : cases) {
        m_windows = ScriptedWindows();
        m_windows.answers = {c.yes};
        m_windows.administratorPassword = c.password;
        m_windows.firstOperator = c.entry;
        EXPECT_EQ(Start(), c.code) << c.what;
        ASSERT_EQ(m_windows.questions.size(), 1) << c.what;
        EXPECT_TRUE(m_windows.questions[0].startsWith(QStringLiteral("Non esiste alcun operatore configurato."))) << c.what;
    }

    // Right, OK: the operator is created and at the desk as administrator, whatever the dialog's choice.
    AddHotels({QStringLiteral("Hotel Aurora")});
    m_windows = ScriptedWindows();
    m_windows.answers = {true};
    m_windows.administratorPassword = QStringLiteral("Tamp5830");
    // The entry comes from kClerk, whose administrator choice is false. The created operator must
    // still be an administrator.
    m_windows.firstOperator = kClerk;
    ASSERT_EQ(Start(), kNoError) << m_windows.failureText.toStdString();
    EXPECT_EQ(m_state->currentOperator.userName, kClerk.userName);
    EXPECT_TRUE(m_state->currentOperator.administrator);
    EXPECT_GT(m_state->currentOperator.id, 0);
    bool administrator = true;
    int id = 0;
    // The stored password is checked through the state's own database, and its id must be the one
    // the state took.
    EXPECT_TRUE(m_state->database->CheckOperatorLogin(kClerk.userName, kClerk.password, administrator, id));
    EXPECT_EQ(id, m_state->currentOperator.id);
}

TEST_P(LodgixStartupTest, StoredAccessPasswordOpensTheFirstRun)
{
    AddHotels({QStringLiteral("Hotel Aurora")});
    // Language 1 is written here; the test only looks at return codes.
    WriteInstallation(InstallationSettings::kModeServer, 1, QStringLiteral("Chiave9"));
    m_windows.answers = {true};
    m_windows.administratorPassword = QStringLiteral("Tamp5830");  // no longer the one
    m_windows.firstOperator = kAdmin;
    // With "Chiave9" stored, the first-run password "Tamp5830" is refused with kWrongPassword.
    EXPECT_EQ(Start(), LodgixStartup::kWrongPassword);
    // The answer is scripted again for the second start, which asks the first-run question anew;
    // the first-operator entry set above is reused.
    m_windows.answers = {true};
    m_windows.administratorPassword = QStringLiteral("Chiave9");
    EXPECT_EQ(Start(), kNoError);
}

TEST_P(LodgixStartupTest, LoginIsAskedUntilRightOrCancelled)
{
    PrepareReturningStart();
    const Entry wrong{kClerk.userName, QStringLiteral("banco22"), false};
    // The first two entries differ from the clerk's password only by a lowercase b. They give two
    // refusals, each shown as an error message, before the third entry logs in.
    m_windows.logins = {wrong, wrong, kClerk};
    ASSERT_EQ(Start(), kNoError);
    EXPECT_EQ(m_windows.loginDialogs, 3);
    EXPECT_EQ(m_windows.messages, QStringList(2, QStringLiteral("Informazioni di accesso non valide")));
    EXPECT_EQ(m_windows.icons, std::vector<StartupWindows::Icon>(2, StartupWindows::Icon::Error));
    EXPECT_EQ(m_state->currentOperator.id, m_clerkId);
    EXPECT_FALSE(m_state->currentOperator.administrator);

    m_windows = ScriptedWindows();
    // After one refusal the dialog is cancelled. The start returns kLoginCancelled, having shown a
    // single error message.
    m_windows.logins = {wrong, std::nullopt};
    EXPECT_EQ(Start(), LodgixStartup::kLoginCancelled);
    EXPECT_EQ(m_windows.messages.size(), 1);
}

TEST_P(LodgixStartupTest, NoHotelRunsTheWizardAfterTheLogin)
{
    // Operators but no hotel: the login comes first, and the no-hotel question is asked after it.
    AddOperators();
    m_windows.logins = {kClerk};
    // Declining the question gives kNoHotel without running the wizard.
    m_windows.answers = {false};
    EXPECT_EQ(Start(), LodgixStartup::kNoHotel);
    EXPECT_EQ(m_windows.loginDialogs, 1);
    ASSERT_EQ(m_windows.questions.size(), 1);
    EXPECT_TRUE(m_windows.questions[0].startsWith(QStringLiteral("Non è stato rilevato alcun Hotel configurato.")));
    EXPECT_EQ(m_windows.wizardRuns, 0);

    m_windows = ScriptedWindows();
    m_windows.logins = {kClerk};
    m_windows.answers = {true};
    // The wizard runs but creates nothing, so the start still fails with kNoHotel.
    EXPECT_EQ(Start(), LodgixStartup::kNoHotel);
    EXPECT_EQ(m_windows.wizardRuns, 1);

    m_windows = ScriptedWindows();
    m_windows.logins = {kClerk};
    m_windows.answers = {true};
    // The scripted wizard creates "Hotel Nuovo", and the start goes on to load it.
    m_windows.wizardCreates = true;
    ASSERT_EQ(Start(), kNoError);
    EXPECT_EQ(m_state->hotel.name, QStringLiteral("Hotel Nuovo"));
    EXPECT_TRUE(m_windows.progress.contains(QStringLiteral("Caricamento dati Hotel Nuovo")));
}

TEST_P(LodgixStartupTest, FirstHotelByNameWithDefaultSeasons)
{
    AddOperators();
    // Zeta is inserted first, yet Alfa is expected. The hotel is chosen by name order, not by id.
    AddHotels({QStringLiteral("Zeta"), QStringLiteral("Alfa")});
    m_windows.logins = {kClerk};
    // A document issue that ended in a crash two days ago left its temporary file.
    const QString dataFolder = GetLocalDataFolder();
    ASSERT_TRUE(QDir().mkpath(dataFolder));
    // The temporary file aged two days is deleted by the start; the one made today stays.
    const QList<QPair<QString, int>> ageInDays = {{QStringLiteral("issue-Ab12Cd.tmp"), 2},
                                                  {QStringLiteral("issue-Ef34Gh.tmp"), 0}};
    for (const auto& [name, days] : ageInDays) {
        QFile file(dataFolder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file's modification time is set back by the given number of days, since the start
        // judges a file's age by that time.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-days), QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(Start(), kNoError) << m_windows.failureText.toStdString();
    EXPECT_FALSE(QFile::exists(dataFolder + QStringLiteral("issue-Ab12Cd.tmp")));
    EXPECT_TRUE(QFile::exists(dataFolder + QStringLiteral("issue-Ef34Gh.tmp")));
    EXPECT_EQ(m_state->hotel.name, QStringLiteral("Alfa"));
    EXPECT_EQ(m_state->hotelId, m_hotelIds[1]);
    // The hotel has no periods stored. The start fills in the default seasons and also saves them,
    // as LoadHotelPeriods shows.
    EXPECT_EQ(m_state->seasons, SeasonTable::Defaults());
    SeasonTable stored;
    EXPECT_EQ(m_state->database->LoadHotelPeriods(m_hotelIds[1], stored), kNoError);
    EXPECT_EQ(stored, SeasonTable::Defaults());
    // The progress texts must be exactly these four, in this order.
    EXPECT_EQ(m_windows.progress,
              (QStringList{QStringLiteral("Connessione al database in corso..."),
                           QStringLiteral("Lettura impostazioni di tariffazione..."),
                           QStringLiteral("Caricamento dati Alfa"), QStringLiteral("Lettura impostazioni centralino")}));
    EXPECT_TRUE(QFile::exists(m_places.settingsFile));  // written with the defaults
    // 11 is the default written to the new settings file.
    EXPECT_EQ(m_state->hotelSettings.latestCheckOutHour, 11);
}

TEST_P(LodgixStartupTest, ReceiptsAreHeadedWithTheHotelsOwnDataUntilOtherLinesAreWritten)
{
    AddOperators();
    HotelRecord hotel;
    hotel.name = QStringLiteral("Hotel Bellavista");
    hotel.address = QStringLiteral("Lungomare 12");
    hotel.postCode = QStringLiteral("47921");
    hotel.city = QStringLiteral("Rimini");
    hotel.province = QStringLiteral("RN");
    hotel.phone1 = QStringLiteral("0541 555123");
    // Country, company name and VAT number are set but do not appear in the header lines.
    hotel.country = QStringLiteral("Italia");
    hotel.companyName = QStringLiteral("Bellavista S.r.l.");
    hotel.vatNumber = QStringLiteral("01234567890");
    AddHotels({hotel});
    m_windows.logins = {kClerk};
    ASSERT_EQ(Start(), kNoError) << m_windows.failureText.toStdString();
    // The third line joins post code, city and province: "47921" + " " + "Rimini" + " (RN)" gives
    // "47921 Rimini (RN)".
    const std::array<QString, 4> expected = {QStringLiteral("Hotel Bellavista"), QStringLiteral("Lungomare 12"),
                                             QStringLiteral("47921 Rimini (RN)"), QStringLiteral("0541 555123")};
    EXPECT_EQ(m_state->printSettings.headerLines, expected);
    PrintSettings stored;
    HotelSettings settings;
    // 1 is the result this LoadSettings call must return for the file written by the start.
    ASSERT_EQ(LoadSettings(m_places.settingsFile, stored, settings), 1);
    EXPECT_EQ(stored.headerLines, expected);

    // Lines someone wrote stay as they are.
    stored.headerLines[3] = QStringLiteral("www.bellavista.example");
    ASSERT_TRUE(SaveSettings(m_places.settingsFile, stored, settings));
    m_windows = ScriptedWindows();
    m_windows.logins = {kClerk};
    ASSERT_EQ(Start(), kNoError);
    EXPECT_EQ(m_state->printSettings.headerLines[3], QStringLiteral("www.bellavista.example"));
}

TEST_P(LodgixStartupTest, AnUnreadableSettingsFileIsKeptAsideAndTheStartSaysSo)
{
    PrepareReturningStart();
    QFile broken(m_places.settingsFile);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // 19 is the length of "not a settings file".
    ASSERT_EQ(broken.write("not a settings file"), 19);
    broken.close();
    ASSERT_EQ(Start(), kNoError) << m_windows.failureText.toStdString();
    ASSERT_EQ(m_windows.messages.size(), 1);
    const QString shown = m_windows.messages.front();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Il file delle impostazioni %1 non è leggibile: è stato conservato come ")
                                     .arg(m_places.settingsFile)))
        << shown.toStdString();
    // The set-aside copy is named after the settings file plus a middle part and ".unreadable".
    // Exactly one must exist, and the message must name it.
    const QStringList aside = QDir(QFileInfo(m_places.settingsFile).path())
                                  .entryList({QStringLiteral("LodgixSettings.cfg.*.unreadable")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(shown.contains(aside.front()));
    QFile kept(QFileInfo(m_places.settingsFile).dir().filePath(aside.front()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("not a settings file"));
    // 1048 bytes is the size of the defaults file written in place of the unreadable one.
    EXPECT_EQ(QFileInfo(m_places.settingsFile).size(), 1048);  // the defaults
    // The next start reads the file it wrote and says nothing.
    m_windows = ScriptedWindows();
    m_windows.logins = {kClerk};
    ASSERT_EQ(Start(), kNoError);
    EXPECT_TRUE(m_windows.messages.isEmpty());
}

TEST_P(LodgixStartupTest, DefaultRoomServicesComeOnlyWithANewTable)
{
    PrepareReturningStart();
    ASSERT_EQ(Start(), kNoError);
    // The first start creates RoomServices with 9 default rows, plus one ClientServices row for
    // 'Internet access' at price 1 and VAT 20.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) AS n FROM RoomServices")), 9);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) AS n FROM ClientServices WHERE NomeServizio = 'Internet access' "
                                   "AND Prezzo = 1 AND IVA = 20")),
              1);
    // Two room services are deleted. The next start must not put them back or add a second client
    // service, so the defaults come only with a newly made table.
    ASSERT_TRUE(Catalog().Execute(QStringLiteral("DELETE FROM RoomServices WHERE IDRoomService IN (1, 2)")));
    // Only the login is scripted again; the start needs nothing else, because operators and hotel
    // are already stored.
    m_windows.logins = {kClerk};
    ASSERT_EQ(Start(), kNoError);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) AS n FROM RoomServices")), 7);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) AS n FROM ClientServices")), 1);
}

TEST_P(LodgixStartupTest, EngineLinkOnlyWhenTheEngineAnswers)
{
    PrepareReturningStart();
    ASSERT_EQ(Start(), kNoError);  // nobody listens on the engine port
    EXPECT_EQ(m_state->engine, nullptr);

    // The scripted engine answers every request with an empty answer.
    ScriptedEngineServer engine([](const ReceivedRequest& r) { return ScriptedReply::Answer(r, {}); });
    m_places.enginePort = engine.Port();
    m_windows.logins = {kClerk};
    ASSERT_EQ(Start(), kNoError);
    ASSERT_NE(m_state->engine, nullptr);
    const std::vector<ReceivedRequest> requests = engine.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // Exactly one request reaches the engine: the ping.
    EXPECT_EQ(requests[0].target, EngineRequestHeader::kPingTarget);  // registered for events
}

TEST_P(LodgixStartupTest, LanguageOfTheInstallation)
{
    struct LanguageCase {
        std::uint8_t language;
        bool english;
    };
    // Language 0 and language 3 both give Italian; only 2 gives English.
    for (const LanguageCase c : {LanguageCase{0, false}, LanguageCase{3, false}, LanguageCase{2, true}}) {
        WriteInstallation(InstallationSettings::kModeServer, c.language);
        m_windows = ScriptedWindows();
        // The return code is ignored. The check only needs the first-run question, which is asked
        // in the chosen language.
        Start();  // no operators: the first question is enough
        EXPECT_EQ(IsEnglish(), c.english) << int(c.language);
        // The default locale follows the language: en_GB or it_IT.
        EXPECT_EQ(QLocale().name(), c.english ? QStringLiteral("en_GB") : QStringLiteral("it_IT")) << int(c.language);
        ASSERT_FALSE(m_windows.questions.isEmpty());
        EXPECT_EQ(m_windows.questions[0].startsWith(QStringLiteral("No operator")), c.english) << int(c.language);
    }
}

TEST_P(LodgixStartupTest, AnEndWhileAQuestionIsOpenStopsWithoutAFailureBox)
{
    struct EndCase {
        const char* what;
        std::function<void()> prepare;
        int endAt;
        // endAt counts every question, dialog and message from 1. The scripted windows end the run
        // when they reach that one.
        int dialogsAfter;  // questions, dialogs and messages shown in all
    };
    const Entry wrong{kClerk.userName, QStringLiteral("sbagliata"), false};
    // The cases share one database and run in order. The first three have no operators. The
    // "login" case adds the operators that the later cases rely on. No case adds a hotel, so the
    // last two reach the no-hotel question.
    const EndCase cases[] = {
        {"first-run question", [this] { m_windows.answers = {true}; }, 1, 1},
        {"administrator password", [this] {
             m_windows.answers = {true};
             m_windows.administratorPassword = QStringLiteral("Tamp5830");
         }, 2, 2},
        {"first operator", [this] {
             m_windows.answers = {true};
             m_windows.administratorPassword = QStringLiteral("Tamp5830");
             m_windows.firstOperator = kAdmin;
         }, 3, 3},
        {"login", [this] { AddOperators(); m_windows.logins = {kClerk}; }, 1, 1},
        {"login refused message", [this, wrong] { m_windows.logins = {wrong, kClerk}; }, 2, 2},
        {"no hotel question", [this] { m_windows.logins = {kClerk}; m_windows.answers = {true}; }, 2, 2},
        {"hotel wizard", [this] {
             m_windows.logins = {kClerk};
             m_windows.answers = {true};
             m_windows.wizardCreates = true;
         }, 3, 3},
    };
    for (const EndCase& c : cases) {
        m_windows = ScriptedWindows();
        c.prepare();
        m_windows.endAtQuestion = c.endAt;
        // An end requested from a dialog returns kEndRequested, and no failure box is shown.
        EXPECT_EQ(Start(), LodgixStartup::kEndRequested) << c.what;
        EXPECT_EQ(m_windows.asked, c.dialogsAfter) << c.what;
        EXPECT_TRUE(m_windows.failureText.isEmpty()) << c.what;
    }
    // The first operator's dialog was answered before the end: no operator was stored.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) AS n FROM Operatori")), 2);
}

TEST_P(LodgixStartupTest, StateKeepsTheSettingsFileAndTheDataFolder)
{
    PrepareReturningStart();
    ASSERT_EQ(Start(), kNoError);
    EXPECT_EQ(m_state->settingsFile, m_places.settingsFile);
    EXPECT_TRUE(QFile::exists(m_state->settingsFile));
    InstallationSettings installation(m_places.installationStore);
    ASSERT_EQ(installation.Load(), InstallationSettings::LoadResult::Loaded);
    // The data folder comes from the installation store, ends with '/', and is kept in the state.
    EXPECT_EQ(m_state->dataFolder, GetDataFolder(installation));
    EXPECT_TRUE(m_state->dataFolder.endsWith(u'/'));
}

TEST_P(LodgixStartupTest, ShutdownJoinsAWaitingReminder)
{
    PrepareReturningStart();
    ASSERT_EQ(Start(), kNoError);
    // A successful start leaves a reminder database in the state, and the reminder thread is built
    // from it.
    ASSERT_NE(m_state->reminderDatabase, nullptr);
    CReminderThread::Setup setup;
    setup.database = m_state->reminderDatabase->Parameters();
    setup.serverName = m_state->serverName;
    setup.hotelId = m_state->hotelId;
    setup.rooms = m_state->rooms;
    setup.dayChangeHour = m_state->hotelSettings.latestCheckOutHour;
    // Captures this and reads m_state when it is called, not when the thread is set up.
    setup.refreshExtensionStates = [this](CHotelDatabase& db) { return m_state->extensions.RefreshExtensionStates(db) != 0; };
    m_state->reminder = std::make_unique<CReminderThread>(std::move(setup));
    // The thread is still waiting when Shutdown runs. Shutdown must stop and join it, then clear
    // the reminder, both databases and the rooms.
    m_state->reminder->Start();  // waits a minute for its first rebuild
    m_state->Shutdown();
    EXPECT_EQ(m_state->reminder, nullptr);
    EXPECT_EQ(m_state->database, nullptr);
    EXPECT_EQ(m_state->reminderDatabase, nullptr);
    EXPECT_EQ(m_state->extensions.RoomCount(), 0);
}

// Runs every LodgixStartupTest on each backend the DbTest helpers offer.
INSTANTIATE_DB_TEST(LodgixStartupTest);
// The refused-connection test only runs on PostgreSQL.
INSTANTIATE_DB_TEST_ON(LodgixStartupPostgresTest, DbBackend::kPostgres);

}  // namespace
}  // namespace lodgix
