#include "lodgixstartup.h"

#include "computername.h"
#include "databasefailuretext.h"
#include "datafolders.h"
#include "documentfiles.h"
#include "engineerrorcode.h"
#include "engineports.h"
#include "errorboxtext.h"
#include "hotelrating.h"
#include "hotelprintheader.h"
#include "hoteltablesetup.h"
#include "installationdatabase.h"
#include "language.h"
#include "lodgixstate.h"
#include "ratingconfigurationfile.h"
#include "settingsfile.h"
#include "startupwindows.h"
#include "stringtable.h"
#include "terminationrequest.h"

#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QFileInfo>

namespace lodgix {

namespace {

enum StartupString : unsigned {
    kCaptionString = 1003,             // "Lodgix"
    kClosingString = 1011,             // "L'applicazione verrà chiusa"
    kRatingProgressString = 10001,     // "Lettura impostazioni di tariffazione..."
    kDatabaseProgressString = 10005,   // "Connessione al database in corso..."
    kLoadingProgressString = 10008,    // "Caricamento dati"
    kPbxProgressString = 10009,        // "Lettura impostazioni centralino"
    kNoHotelQuestionString = 2040,
    kNoOperatorQuestionString = 2042,
    kLoginFailedString = 2052,         // "Informazioni di accesso non valide"
    kSettingsSetAsideString = 49240,   // the settings file could not be read and was kept aside
    kSettingsLeftString = 49241,       // ... and could not even be renamed
    kRatingFileMissingString = 49242,  // the rating file is not in this workstation's Shared folder
};

}  // namespace

LodgixStartup::LodgixStartup(LodgixState& state, StartupWindows& windows, StartupPlaces places)
    : m_state(state), m_windows(windows), m_places(std::move(places)), m_installation(m_places.installationStore)
{
    if (!m_places.databaseParameters)
        m_places.databaseParameters = DbParametersFor;
    if (!m_places.computerName)
        m_places.computerName = ComputerName;
    if (m_places.ratingFile.isEmpty())
        m_places.ratingFile = RatingConfigurationPath();
    if (m_places.settingsFile.isEmpty())
        m_places.settingsFile = SettingsFilePath();
    if (m_places.enginePort == 0)
        m_places.enginePort = EnginePorts::FromRegistry().requestPort;
}

QString LodgixStartup::FailureCaption() { return LoadResString(kCaptionString); }

QString LodgixStartup::FailureText(int code, const QString& why)
{
    const auto byte = static_cast<std::uint8_t>(code);
    QString text = LoadResString(kEngineErrorTextBase + byte);
    if (!why.isEmpty())
        text += u'\n' + why;
    return ErrorBoxText(text, byte, LoadResString(kClosingString));
}

QString LodgixStartup::RefusedCatalogText(int code, const QString& refusal)
{
    return ErrorBoxText(refusal, static_cast<std::uint8_t>(code), LoadResString(kClosingString));
}

int LodgixStartup::Run()
{
    int code = Steps();
    // A step given up because the program is to end (a wait for the database that the signal ended) ends
    // the start without a failure box. The signal's message may still wait behind the ended wait.
    if (code != kNoError && (Ending() || TerminationRequest::IsRequested()))
        code = kEndRequested;
    if (code != kNoError && code != kEndRequested) {
        // A catalog that could not be opened: the server's reason, not the bare code, tells what to change.
        // A catalog refused although its server answered (newer than this program): what to do, and not
        // the code's advice to configure a database that works.
        const QString refusal = code == kDbNotConnected && m_state.database ? m_state.database->RefusalText() : QString();
        if (code == kDbNotConnected && m_state.database && refusal.isEmpty())
            m_failureDetail = DatabaseFailureText(m_state.database->LastError());
        m_windows.ShowFailure(code, FailureCaption(),
                              refusal.isEmpty() ? FailureText(code, m_failureDetail) : RefusedCatalogText(code, refusal));
    }
    return code;
}

bool LodgixStartup::Ending() const
{
    return m_windows.EndRequested();
}

void LodgixStartup::Progress(unsigned stringId, const QString& more)
{
    m_windows.ShowProgress(more.isEmpty() ? LoadResString(stringId) : LoadResString(stringId) + u' ' + more);
}

int LodgixStartup::Steps()
{
    int code = ReadInstallation();
    if (code == kNoError)
        code = ConnectDatabase();
    if (code == kNoError)
        code = FirstOperatorOrLogin();
    if (code == kNoError)
        code = CreateMasterTables(*m_state.database);
    if (code != kNoError)
        return code;

    Progress(kRatingProgressString);
    if (!LoadHotelRatingConfiguration(m_state.rating, m_places.ratingFile)) {
        // On a second workstation the file is missing when the server's shared files do not reach it.
        const QFileInfo file(m_places.ratingFile);
        if (!file.exists())
            m_failureDetail = LoadResString(kRatingFileMissingString).arg(file.fileName(), file.absolutePath());
        return kNoRatingConfiguration;
    }
    if (m_state.database->EnsureGlobalTable(HotelTable::kHotelConfiguration) != kNoError)
        return kDbNotConnected;
    code = LoadHotel();
    if (code != kNoError)
        return code;
    if (CreateHotelTables(*m_state.database, m_state.hotelId) != kNoError ||
        LoadOrStoreSeasons(*m_state.database, m_state.hotelId, m_state.seasons) != kNoError)
        return kDbNotConnected;

    Progress(kPbxProgressString);
    m_state.roomCount = m_state.extensions.LoadPbxTables(*m_state.database, m_state.roomCount);
    m_state.extensions.LoadExtensionStates(*m_state.database, m_state.hotelId, m_state.rooms, m_state.roomCount);
    LinkEngine();

    m_state.reminderDatabase = std::make_unique<CHotelDatabase>(m_state.database->Parameters());
    m_state.reminderDatabase->SetBusyWaitObserver(m_places.databaseWait);
    code = m_state.reminderDatabase->Connect(m_state.serverName);
    // The check is made; the reminder's thread opens the connection it uses, with no window to tell.
    m_state.reminderDatabase->Close();
    m_state.reminderDatabase->SetBusyWaitObserver(nullptr);
    if (code != kNoError)
        return code;

    SetupSharedDataFolder(m_installation,
                          [this](const QString& text) { m_windows.ShowMessage(text, StartupWindows::Icon::Exclamation); });
    if (Ending())
        return kEndRequested;
    m_state.dataFolder = GetDataFolder(m_installation);
    RemoveStaleIssueFiles(m_state.dataFolder, QDateTime::currentDateTime());
    m_state.settingsFile = m_places.settingsFile;
    const SettingsFileOutcome settings =
        LoadOrCreateSettings(m_state.settingsFile, m_state.printSettings, m_state.hotelSettings);
    // A hotel's receipts are headed with its own data until someone writes other lines.
    if (HasDefaultPrintHeader(m_state.printSettings)) {
        SetHotelPrintHeader(m_state.printSettings, m_state.hotel);
        // Kept in memory when the file cannot be written: the next start tries again.
        SaveSettings(m_state.settingsFile, m_state.printSettings, m_state.hotelSettings);
    }
    if (!settings.setAside.isEmpty())
        m_windows.ShowMessage(LoadResString(kSettingsSetAsideString).arg(m_state.settingsFile, settings.setAside),
                              StartupWindows::Icon::Exclamation);
    else if (!settings.loaded && !settings.written && QFile::exists(m_state.settingsFile))
        m_windows.ShowMessage(LoadResString(kSettingsLeftString).arg(m_state.settingsFile),
                              StartupWindows::Icon::Exclamation);
    return kNoError;
}

int LodgixStartup::ReadInstallation()
{
    const InstallationSettings::LoadResult loaded = m_installation.Load();
    if (loaded == InstallationSettings::LoadResult::Unreadable)
        return kInstallationFailed;
    SetLanguage(m_installation.Language());
    Progress(kDatabaseProgressString);
    // A store never written, or one that could not be understood, is a workstation not configured.
    if (loaded != InstallationSettings::LoadResult::Loaded)
        return kDbNotConnected;
    switch (m_installation.InstallationMode()) {
    case InstallationSettings::kModeServer:
    case InstallationSettings::kModeSimulation:
        m_state.serverName = m_places.computerName();
        return kNoError;
    case InstallationSettings::kModeClient:
        m_state.serverName = m_installation.ServerName();
        return kNoError;
    default:
        return kDbNotConnected;
    }
}

int LodgixStartup::ConnectDatabase()
{
    m_state.database = std::make_unique<CHotelDatabase>(m_places.databaseParameters(m_installation.Database()));
    m_state.database->SetBusyWaitObserver(m_places.databaseWait);
    const int code = m_state.database->Connect(m_state.serverName);
    if (code != kNoError)
        return code;
    return m_state.database->PbxCount() == 0 ? kNoPbx : kNoError;
}

int LodgixStartup::FirstOperatorOrLogin()
{
    const int found = m_state.database->EnsureGlobalTable(HotelTable::kOperators, CHotelDatabase::kTestOnly);
    if (found == kDbRecordSelection)
        return CreateFirstOperator();
    return found == kNoError ? Login() : found;
}

int LodgixStartup::CreateFirstOperator()
{
    const bool proceed = m_windows.AskYesNo(LoadResString(kNoOperatorQuestionString), StartupWindows::Icon::Exclamation);
    if (Ending())
        return kEndRequested;
    if (!proceed)
        return kNoOperator;
    const QString password = m_windows.AskAdministratorPassword();
    if (Ending())
        return kEndRequested;
    if (!m_installation.CheckAccessPassword(password))
        return kWrongPassword;
    const std::optional<StartupWindows::OperatorEntry> entry = m_windows.AskFirstOperator();
    if (Ending())
        return kEndRequested;
    if (!entry)
        return kNoOperator;
    int code = m_state.database->EnsureGlobalTable(HotelTable::kOperators);
    int id = 0;
    if (code == kNoError)
        code = m_state.database->InsertOperator(entry->userName, entry->password, entry->administrator, id);
    if (code != kNoError)
        return code;
    m_state.currentOperator = {entry->userName, true, id};
    return kNoError;
}

int LodgixStartup::Login()
{
    for (;;) {
        const std::optional<StartupWindows::OperatorEntry> entry = m_windows.AskLogin();
        if (Ending())
            return kEndRequested;
        if (!entry)
            return kLoginCancelled;
        bool administrator = false;
        int id = 0;
        if (m_state.database->CheckOperatorLogin(entry->userName, entry->password, administrator, id)) {
            m_state.currentOperator = {entry->userName, administrator, id};
            return kNoError;
        }
        m_windows.ShowMessage(LoadResString(kLoginFailedString), StartupWindows::Icon::Error);
        if (Ending())
            return kEndRequested;
    }
}

int LodgixStartup::LoadHotel()
{
    CurrentHotel current;
    const int loaded = LoadFirstHotel(*m_state.database, current);
    if (loaded == kDbRecordSelection) {
        const bool proceed = m_windows.AskYesNo(LoadResString(kNoHotelQuestionString), StartupWindows::Icon::Information);
        if (Ending())
            return kEndRequested;
        if (!proceed)
            return kNoHotel;
        std::optional<CurrentHotel> created = m_windows.RunHotelWizard(*m_state.database);
        if (Ending())
            return kEndRequested;
        if (!created)
            return kNoHotel;
        current = std::move(*created);
        current.roomCount = static_cast<int>(current.rooms.size());
    } else if (loaded != kNoError) {
        return kDbNotConnected;
    }
    Progress(kLoadingProgressString, current.hotel.name);
    m_state.hotelId = current.id;
    m_state.hotel = std::move(current.hotel);
    m_state.hotelRoomCount = current.roomCount;
    m_state.rooms = std::move(current.rooms);
    m_state.roomCount = static_cast<int>(m_state.rooms.size());
    return kNoError;
}

void LodgixStartup::LinkEngine()
{
    // Looked up under the connection's wait notice: a name server that does not answer cannot hold the
    // start out of reach of Cancel and of a request to end the program.
    QString address;
    QString why;
    if (!m_state.database->LookUpAddress(m_state.serverName, address, why) ||
        QHostAddress(address).protocol() != QAbstractSocket::IPv4Protocol)
        return;
    auto engine = std::make_unique<CEngineClient>(address.toStdString(), m_places.enginePort);
    if (engine->PingServer() == kNoError)
        m_state.engine = std::move(engine);
}

}  // namespace lodgix
