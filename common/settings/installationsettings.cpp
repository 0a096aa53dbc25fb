/*
 * Loads and saves the workstation's installation record as an INI file through QSettings. Load
 * resets the fields, sorts the store into first start, unreadable, damaged or mode-unreadable, and
 * leaves m_loaded and m_lastLoad for the accessors. Read pulls each field through a FieldReader
 * that keeps only the first misfit, while ReadMode judges the mode apart, so a bad mode alone does
 * not discard the rest. A damaged or mode-unreadable load sets m_keepDamagedCopy, which makes the
 * next Save copy the old file aside before it rewrites every key.
 */
#include "installationsettings.h"

#include "folders.h"
#include "privatefile.h"
#include "writeproblem.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <iterator>

namespace {

// The trailing slash lets the key constants be joined directly and lets ReadMode pick the group's
// keys by prefix; QSettings stores "Installation/ServerName" as ServerName under the
// [Installation] section.
const QString kInstallationGroup = QStringLiteral("Installation/");
const QString kDatabaseGroup = QStringLiteral("Database/");
const QString kServerNameKey = kInstallationGroup + QStringLiteral("ServerName");
const QString kModeKey = kInstallationGroup + QStringLiteral("Mode");
const QString kPbxKey = kInstallationGroup + QStringLiteral("PbxIdentifier");
const QString kExtensionKey = kInstallationGroup + QStringLiteral("AssociatedExtension");
const QString kLanguageKey = kInstallationGroup + QStringLiteral("Language");
const QString kProtectionKey = kInstallationGroup + QStringLiteral("Protection");
const QString kPasswordSaltKey = kInstallationGroup + QStringLiteral("AccessPasswordSalt");
const QString kPasswordHashKey = kInstallationGroup + QStringLiteral("AccessPasswordHash");
const QString kPasswordIterationsKey = kInstallationGroup + QStringLiteral("AccessPasswordIterations");
const QString kBackendKey = kDatabaseGroup + QStringLiteral("Backend");
const QString kFileKey = kDatabaseGroup + QStringLiteral("File");
const QString kHostKey = kDatabaseGroup + QStringLiteral("Host");
const QString kPortKey = kDatabaseGroup + QStringLiteral("Port");
const QString kUserKey = kDatabaseGroup + QStringLiteral("User");
const QString kDbPasswordKey = kDatabaseGroup + QStringLiteral("Password");
const QString kCatalogKey = kDatabaseGroup + QStringLiteral("Catalog");
const QString kSqliteName = QStringLiteral("sqlite");
const QString kPostgresName = QStringLiteral("postgresql");
// Appended to the store's path to name the copy that Save keeps of a store that could not be fully
// read.
const QString kDamagedSuffix = QStringLiteral(".damaged");
// The installation group's keys. Any of them but the language (which the first start saves before the
// wizard has run) tells a store that the console configured, whose mode is then required.
const QString kInstallationKeys[] = {kServerNameKey,   kModeKey,         kPbxKey,
                                     kExtensionKey,    kLanguageKey,     kProtectionKey,
                                     kPasswordSaltKey, kPasswordHashKey, kPasswordIterationsKey};

// Reads the store's values and notes the first one that does not fit its field.
class FieldReader {
public:
    // Holds a reference, so the reader must not outlive the QSettings it was built on; in Read it
    // lives only for the call.
    explicit FieldReader(const QSettings& store) : m_store(store) {}

    // The text is returned even when too long, so the caller still gets a value and only the
    // problem is noted; a maxLength of -1 skips the check.
    QString Text(const QString& key, qsizetype maxLength = -1)
    {
        const QString text = m_store.value(key).toString();
        if (maxLength >= 0 && text.size() > maxLength)
            Refuse(key, QStringLiteral("longer than %1 characters").arg(maxLength));
        return text;
    }

    // A missing key gives the default without complaint, while a present key that is not a decimal
    // integer within low..high is refused and also gives the default; for example Port " 5432 "
    // reads as 5432 after trimming, and Port 70000 is refused and falls back.
    int Number(const QString& key, int defaultValue, int low, int high)
    {
        if (!m_store.contains(key))
            return defaultValue;
        bool ok = false;
        const int value = m_store.value(key).toString().trimmed().toInt(&ok, 10);
        if (!ok || value < low || value > high) {
            Refuse(key, QStringLiteral("not a number from %1 to %2").arg(low).arg(high));
            return defaultValue;
        }
        return value;
    }

    // Number's 0 to 255 range means the cast never truncates; a stored 300 is refused and yields
    // the default.
    std::uint8_t Byte(const QString& key, std::uint8_t defaultValue)
    {
        return static_cast<std::uint8_t>(Number(key, defaultValue, 0, 255));
    }

    // Only the first refusal is kept, so the problem names the earliest misfit in Read's order and
    // later ones are dropped.
    void Refuse(const QString& key, const QString& why)
    {
        if (m_problem.isEmpty())
            m_problem = key + QStringLiteral(": ") + why;
    }

    QString Problem() const { return m_problem; }

private:
    const QSettings& m_store;
    QString m_problem;
};

}  // namespace

InstallationSettings::InstallationSettings(const QString& storePath) : m_storePath(storePath) {}

QString InstallationSettings::DefaultStorePath() { return GetSharedFolder() + QStringLiteral("Installation.ini"); }

// Only the record's fields; Load resets its own bookkeeping (m_loaded, problems, the keep flag)
// itself.
void InstallationSettings::ResetToDefaults()
{
    m_serverName.clear();
    m_mode = kModeNotConfigured;
    m_pbx = 0;
    m_extension = 0;
    m_language = 0;
    m_protection = kProtectionAdministrator;
    m_accessPassword = SaltedPassword();
    m_database = DatabaseSettings();
}

InstallationSettings::LoadResult InstallationSettings::Load()
{
    // Every load starts from defaults and clears the previous load's state, so a second Load never
    // mixes in old values.
    ResetToDefaults();
    m_loaded = false;
    m_problem.clear();
    m_keepDamagedCopy = false;
    m_modeReadable = true;
    m_storedModeText.clear();
    m_unknownKeys.clear();

    // A missing file is not an error, and m_keepDamagedCopy stays false, so the first save writes
    // a fresh store with nothing kept aside.
    if (!QFileInfo::exists(m_storePath)) {
        m_loaded = true;
        return m_lastLoad = LoadResult::FirstStart;
    }
    // A store that an earlier version left readable by everyone holds the database's password.
    KeepFromOtherUsers(m_storePath);
    // The probe tells a file that exists but cannot be opened from one that QSettings only
    // misparses, and gives LoadProblem the system's reason; m_loaded stays false, so the getters
    // read as not loaded.
    QFile probe(m_storePath);
    if (!probe.open(QIODevice::ReadOnly)) {
        m_problem = probe.errorString();
        return m_lastLoad = LoadResult::Unreadable;
    }
    probe.close();

    const QSettings store(m_storePath, QSettings::IniFormat);
    if (store.status() == QSettings::AccessError) {
        m_problem = QStringLiteral("the file cannot be read");
        return m_lastLoad = LoadResult::Unreadable;
    }
    // From here the record counts as loaded even when damaged, since either the read values or the
    // defaults are usable.
    m_loaded = true;
    // A format error skips Read; Loaded needs both a clean Read and a readable mode. A refused
    // field leaves m_problem set, so the chain passes the mode branch and falls to the reset
    // below.
    if (store.status() == QSettings::FormatError)
        m_problem = QStringLiteral("the file is not a settings file");
    else if (Read(store) && m_modeReadable)
        return m_lastLoad = LoadResult::Loaded;
    else if (m_problem.isEmpty()) {
        // Only the mode is wanting: the other settings stay as stored, and so does the file, until the
        // user chooses to run the setup again.
        m_mode = kModeNotLoaded;
        // For example Mode "abc" gives "Installation/Mode: not a number from 0 to 255", and a
        // configured store whose only mode key is misspelt "Mod" gives ": missing (unknown keys:
        // Mod)". An empty stored value also takes the missing wording.
        m_problem = m_storedModeText.isEmpty() ? kModeKey + QStringLiteral(": missing")
                                               : kModeKey + QStringLiteral(": not a number from 0 to 255");
        if (!m_unknownKeys.isEmpty())
            m_problem += QStringLiteral(" (unknown keys: %1)").arg(m_unknownKeys.join(QStringLiteral(", ")));
        // The file itself stays untouched; only a later Save copies it aside.
        m_keepDamagedCopy = true;
        return m_lastLoad = LoadResult::ModeUnreadable;
    }
    // Any other failure discards what Read set, so a damaged store never yields a half-read
    // record.
    ResetToDefaults();
    m_keepDamagedCopy = true;
    return m_lastLoad = LoadResult::Damaged;
}

// Every field is read even after one is refused, so the problem names the first bad key in this
// order; the result is true only when no field was refused. The mode's outcome goes to members,
// not the reader, so it does not count here.
bool InstallationSettings::Read(const QSettings& store)
{
    FieldReader reader(store);
    m_serverName = reader.Text(kServerNameKey, kServerNameMaxLength);
    ReadMode(store);
    m_pbx = reader.Byte(kPbxKey, 0);
    m_extension = reader.Byte(kExtensionKey, 0);
    m_language = reader.Byte(kLanguageKey, 0);
    m_protection = reader.Byte(kProtectionKey, kProtectionAdministrator);
    // A store without a count holds the earlier single SHA-256 form.
    const int iterations = reader.Number(kPasswordIterationsKey, SaltedPassword::kLegacyIterations, 0,
                                         SaltedPassword::kMaxIterations);
    // A salt, hash and count that FromStored does not accept are refused under the hash key.
    if (!SaltedPassword::FromStored(reader.Text(kPasswordSaltKey), reader.Text(kPasswordHashKey), iterations,
                                    m_accessPassword))
        reader.Refuse(kPasswordHashKey, QStringLiteral("not a salted password hash"));

    // An empty or missing backend means SQLite, and names compare ignoring case; an unknown name
    // leaves the default from ResetToDefaults and marks the store damaged.
    const QString backend = reader.Text(kBackendKey).trimmed();
    if (backend.isEmpty() || backend.compare(kSqliteName, Qt::CaseInsensitive) == 0)
        m_database.backend = DatabaseSettings::Backend::Sqlite;
    else if (backend.compare(kPostgresName, Qt::CaseInsensitive) == 0)
        m_database.backend = DatabaseSettings::Backend::PostgreSql;
    else
        reader.Refuse(kBackendKey, QStringLiteral("neither %1 nor %2").arg(kSqliteName, kPostgresName));
    m_database.file = reader.Text(kFileKey);
    m_database.host = reader.Text(kHostKey);
    // A missing port gives the PostgreSQL default even for an SQLite store.
    m_database.port = reader.Number(kPortKey, DatabaseSettings::kDefaultPostgresPort, 1, 65535);
    m_database.user = reader.Text(kUserKey);
    m_database.password = reader.Text(kDbPasswordKey);
    m_database.catalog = reader.Text(kCatalogKey).trimmed();

    m_problem = reader.Problem();
    return m_problem.isEmpty();
}

void InstallationSettings::ReadMode(const QSettings& store)
{
    bool configured = false;
    // Any group key other than the language marks the store as configured, unknown ones included;
    // a store with only Installation/Language and Database keys is not configured. Unknown keys
    // are collected without the group prefix.
    for (const QString& key : store.allKeys()) {
        if (!key.startsWith(kInstallationGroup))
            continue;
        if (std::find(std::begin(kInstallationKeys), std::end(kInstallationKeys), key) == std::end(kInstallationKeys))
            m_unknownKeys << key.mid(kInstallationGroup.size());
        configured = configured || key != kLanguageKey;
    }
    m_mode = kModeNotConfigured;
    // Without a mode, an unconfigured store stays readable with kModeNotConfigured so the wizard
    // runs, while a configured one becomes mode-unreadable.
    if (!store.contains(kModeKey)) {
        // A store the technician began with only its database settings has no mode yet: the wizard asks.
        m_modeReadable = !configured;
        return;
    }
    // The raw text is kept so Load can tell a missing key (empty) from a value that is not a
    // number.
    m_storedModeText = store.value(kModeKey).toString();
    bool ok = false;
    const int mode = m_storedModeText.trimmed().toInt(&ok, 10);
    // " 4 " reads as 4; "256" or "x" is unreadable and leaves kModeNotConfigured here, which Load
    // then replaces with kModeNotLoaded.
    m_modeReadable = ok && mode >= 0 && mode <= 255;
    if (m_modeReadable)
        m_mode = static_cast<std::uint8_t>(mode);
}

bool InstallationSettings::Save()
{
    m_saveProblem.clear();
    // What could not be read is kept aside before it is overwritten.
    if (m_keepDamagedCopy && QFileInfo::exists(m_storePath)) {
        // QFile::copy does not overwrite an existing file, so an older kept copy is removed first.
        const QString keptCopy = m_storePath + kDamagedSuffix;
        QFile::remove(keptCopy);
        // On failure nothing is written and the flag stays set, so a later save tries the copy
        // again.
        if (!QFile::copy(m_storePath, keptCopy) || !KeepFromOtherUsers(keptCopy)) {
            m_saveProblem = keptCopy + QStringLiteral(": ") + WriteProblem(keptCopy);
            return false;
        }
        // Cleared only after the copy, so a second save does not replace the kept copy with the
        // rewritten store.
        m_keepDamagedCopy = false;
    }

    // The store holds the database's password: it is made, and kept when rewritten (the rewrite takes
    // the permissions of the file it replaces), for its owner and group only.
    if (!KeepFromOtherUsers(m_storePath)) {
        m_saveProblem = WriteProblem(m_storePath);
        return false;
    }
    QSettings store(m_storePath, QSettings::IniFormat);
    // Dropping every key removes unknown and misspelt ones too, so the file holds exactly the keys
    // written below.
    store.clear();
    store.setValue(kServerNameKey, m_serverName);
    store.setValue(kModeKey, m_mode);
    store.setValue(kPbxKey, m_pbx);
    store.setValue(kExtensionKey, m_extension);
    store.setValue(kLanguageKey, m_language);
    store.setValue(kProtectionKey, m_protection);
    store.setValue(kPasswordSaltKey, m_accessPassword.SaltHex());
    store.setValue(kPasswordHashKey, m_accessPassword.HashHex());
    // With no password there is no count, and Read then falls back to kLegacyIterations.
    if (!m_accessPassword.IsEmpty())
        store.setValue(kPasswordIterationsKey, m_accessPassword.Iterations());
    store.setValue(kBackendKey, m_database.backend == DatabaseSettings::Backend::PostgreSql ? kPostgresName : kSqliteName);
    store.setValue(kFileKey, m_database.file);
    store.setValue(kHostKey, m_database.host);
    store.setValue(kPortKey, m_database.port);
    store.setValue(kUserKey, m_database.user);
    store.setValue(kDbPasswordKey, m_database.password);
    if (!m_database.catalog.isEmpty())  // files of installations on the usual catalog stay as they were
        store.setValue(kCatalogKey, m_database.catalog);
    // sync writes the file; a write failure shows afterwards as AccessError.
    store.sync();
    // A format error left from reading a damaged file does not matter: the file was written anew.
    if (store.status() != QSettings::AccessError && KeepFromOtherUsers(m_storePath))
        return true;
    m_saveProblem = WriteProblem(m_storePath);
    return false;
}

QString InstallationSettings::ServerName() const { return m_loaded ? m_serverName : QString(); }
// After a ModeUnreadable load m_loaded is true but m_mode was set to kModeNotLoaded, so the mode
// reads 255 in both cases.
std::uint8_t InstallationSettings::InstallationMode() const { return m_loaded ? m_mode : kModeNotLoaded; }
std::uint8_t InstallationSettings::PbxIdentifier() const { return m_loaded ? m_pbx : 0; }
std::uint8_t InstallationSettings::AssociatedExtension() const { return m_loaded ? m_extension : 0; }

// Through InstallationMode, an unloaded record never asks for the wizard.
bool InstallationSettings::NeedsSetupWizard() const
{
    const std::uint8_t mode = InstallationMode();
    return mode == kModeNotConfigured || mode == kModeReconfigure;
}

// Likewise an unloaded record never counts as a server.
bool InstallationSettings::IsServerStation() const
{
    const std::uint8_t mode = InstallationMode();
    return mode == kModeServer || mode == kModeSimulation;
}

// Once a password is stored, the built-in default no longer opens the configuration.
bool InstallationSettings::CheckAccessPassword(const SaltedPassword& stored, const QString& typed)
{
    if (stored.IsEmpty())
        return typed == kDefaultAccessPassword;
    return stored.Matches(typed);
}

// Cut silently here, while Read refuses a longer stored name; a name set here therefore reads back
// without refusal.
void InstallationSettings::SetServerName(const QString& name) { m_serverName = name.left(kServerNameMaxLength); }

bool InstallationSettings::SetAccessPassword(const QString& text)
{
    // The limit counts UTF-16 code units, as QString::size does.
    if (text.size() > kAccessPasswordMaxLength)
        return false;
    m_accessPassword = SaltedPassword::FromText(text);
    return true;
}
