/*
 * Keeps the console's address book in memory as a vector of contacts plus a vector of their
 * numbers sorted by UTF-8 bytes, and turns a caller's number into a contact name. The start-up
 * reads the location's country code, loads the tab-separated file, then imports from the chosen
 * source. Each import makes the numbers international, replaces contacts by name, rebuilds the
 * whole index and rewrites the file through QSaveFile. Index entries hold positions in the contact
 * vector, so a change to the contacts needs RebuildIndex or IndexContact afterwards, and look-ups
 * rely on the index staying sorted.
 */
#include "contactcache.h"

#include "binaryrecord.h"
#include "contactsource.h"
#include "enginesettings.h"
#include "folders.h"
#include "registrykey.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace {

// The string table id that the warning shows when the location gives no country code.
constexpr unsigned kNoCountryCodeString = 10089;
// The name and four numbers; LoadFromFile stops at a line that has fewer fields.
constexpr int kFieldCount = 5;

// A field of the file: a tab or a line end inside it would shift every later field.
QString FileField(const QString& text)
{
    // Works on a copy: "Rossi\tMario" is written as "Rossi Mario".
    QString field = text;
    for (QChar& c : field)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    return field;
}

// The check on unicode() < 128 keeps only ASCII digits, so digits of other scripts are dropped, as
// are spaces, dashes and brackets.
bool KeepsDialChar(QChar c) { return (c.isDigit() && c.unicode() < 128) || c == u'#' || c == u'*' || c == u'+'; }

}  // namespace

QString CContactCache::FilePath() { return GetSharedFolder() + kFileName; }

void CContactCache::SyncAtStartup(const EngineSettings& settings, const Warning& warn)
{
    // Everything is reset first, so a second start-up begins from an empty cache instead of
    // merging into the old one.
    Clear();
    m_countryCode.clear();
    m_cityCode.clear();
    const RegistryKey location(kLocationKey);
    m_countryCode = location.ReadString(kCountryCodeName).trimmed();
    m_cityCode = location.ReadString(kCityCodeName).trimmed();
    // The warning comes before the default is set and returns only once the user has read it.
    if (m_countryCode.isEmpty()) {
        if (warn)
            warn(kNoCountryCodeString);
        m_countryCode = kDefaultCountryCode;
    }
    LoadFromFile();
    // With a nonzero skip, the cache holds only what the file gave.
    if (settings.skipAddressBookSync != 0)
        return;
    int added = 0;
    // A nonzero source means the address book, zero means the mail program's default export; the
    // import's result and its count are both dropped.
    if (settings.addressBookSource != 0)
        ImportFromWab(added);
    else
        ImportFromOutlook(added, true);
}

void CContactCache::Clear()
{
    m_contacts.clear();
    m_index.clear();
}

int CContactCache::AddContact(const QString& name, const QString& home, const QString& mobile, const QString& office,
                              const QString& officeFax)
{
    // The full check comes before the name search, so at 1000 contacts even a name that is already
    // stored gets -1.
    if (ContactCount() >= kMaxContacts)
        return -1;
    // Cuts names to 63 characters and numbers to 31 before they are compared or stored.
    const Contact contact{home.left(kMaxNumberLength), mobile.left(kMaxNumberLength), office.left(kMaxNumberLength),
                          officeFax.left(kMaxNumberLength), name.left(kMaxNameLength)};
    // A linear, case-sensitive search on the shortened name.
    const auto same = std::find_if(m_contacts.begin(), m_contacts.end(),
                                   [&contact](const Contact& stored) { return stored.name == contact.name; });
    if (same != m_contacts.end()) {
        *same = contact;
        return static_cast<int>(same - m_contacts.begin());
    }
    m_contacts.push_back(contact);
    return ContactCount() - 1;
}

void CContactCache::AddNumberIndex(const QString& number, int contact)
{
    // With four numbers per contact, 500 full contacts fill the index; any further numbers are not
    // indexed.
    if (IndexCount() >= kMaxIndexEntries)
        return;
    // The order is that of the bytes, as the look-up compares them.
    const QByteArray key = number.toUtf8();
    // upper_bound places a repeated number after the equal entries already there; each comparison
    // encodes the entry's number again.
    const auto position = std::upper_bound(m_index.begin(), m_index.end(), key,
                                           [](const QByteArray& k, const NumberEntry& e) { return k < e.number.toUtf8(); });
    // The narrowing to 16 bits holds because contacts stop at 1000.
    m_index.insert(position, {number.left(kMaxNumberLength), static_cast<std::uint16_t>(contact)});
}

std::uint16_t CContactCache::FindNumber(const QString& number) const
{
    // Needed because size() - 1 on an empty vector would wrap around.
    if (m_index.empty())
        return kNoMatch;
    const QByteArray key = number.toUtf8();
    // If the key is present it lies between low and high; each round checks both ends before
    // halving.
    std::size_t low = 0;
    std::size_t high = m_index.size() - 1;
    for (;;) {
        if (m_index[low].number.toUtf8() == key)
            return static_cast<std::uint16_t>(low);
        if (m_index[high].number.toUtf8() == key)
            return static_cast<std::uint16_t>(high);
        // Once the ends are adjacent or equal and neither matches, nothing lies between them. For
        // example, with five entries: low 0, high 4, middle 2; a key above entry 2 gives low 2,
        // then middle 3.
        if (high - low < 2)
            return kNoMatch;
        const std::size_t middle = low + (high - low) / 2;
        if (key < m_index[middle].number.toUtf8())
            high = middle;
        else
            low = middle;
    }
}

QString CContactCache::FindNameByNumber(const QString& number) const
{
    QString international = number;
    // With country code 39, "0612345678" becomes "+390612345678" and "0044207" becomes "+44207"; a
    // one-character number is looked up as given. No characters are filtered out here, so a number
    // containing spaces finds nothing.
    if (number.size() >= 2 && !number.startsWith(QLatin1Char('+'))) {
        international = number.startsWith(QLatin1String("00")) ? QLatin1Char('+') + number.mid(2)
                                                               : QLatin1Char('+') + m_countryCode + number;
    }
    const std::uint16_t entry = FindNumber(international);
    if (entry == kNoMatch)
        return {};
    // The position is checked against the contact vector before the name is read.
    const std::size_t contact = m_index[entry].contact;
    return contact < m_contacts.size() ? m_contacts[contact].name : QString();
}

void CContactCache::IndexContact(int contact)
{
    const Contact& stored = m_contacts[static_cast<std::size_t>(contact)];
    // Empty numbers are skipped; one contact can have up to four entries.
    for (const QString* number : {&stored.home, &stored.mobile, &stored.office, &stored.officeFax})
        if (!number->isEmpty())
            AddNumberIndex(*number, contact);
}

void CContactCache::LoadFromFile()
{
    QFile file(FilePath());
    // A missing file leaves the cache as it is.
    if (!file.open(QIODevice::ReadOnly))
        return;
    while (!file.atEnd()) {
        QByteArray bytes = file.readLine();
        // Strips the "\r\n" that SaveToFile writes, as well as a bare "\n".
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        // The fifth field runs to the end of the line, tabs and all.
        const QStringList fields = DecodeUtf8OrAnsi(bytes).split(u'\t');
        // break, not continue: a short line ends the reading.
        if (fields.size() < kFieldCount)
            break;
        // SaveToFile never writes a tab inside a field, so this join only matters for files
        // written by something else.
        const QString officeFax = fields.mid(kFieldCount - 1).join(u'\t');
        const int contact = AddContact(fields[0], fields[1], fields[2], fields[3], officeFax);
        if (contact >= 0)
            IndexContact(contact);
    }
}

void CContactCache::RebuildIndex()
{
    m_index.clear();
    for (int contact = 0; contact < ContactCount(); ++contact)
        IndexContact(contact);
}

// The member pointer picks the field; a negative or too large index gives the empty text.
QString CContactCache::Field(int contact, QString Contact::* field) const
{
    return contact >= 0 && contact < ContactCount() ? m_contacts[static_cast<std::size_t>(contact)].*field : QString();
}

QString CContactCache::GetContactName(int contact) const { return Field(contact, &Contact::name); }
QString CContactCache::GetHomeNumber(int contact) const { return Field(contact, &Contact::home); }
QString CContactCache::GetMobileNumber(int contact) const { return Field(contact, &Contact::mobile); }
QString CContactCache::GetOfficeNumber(int contact) const { return Field(contact, &Contact::office); }
QString CContactCache::GetOfficeFaxNumber(int contact) const { return Field(contact, &Contact::officeFax); }

void CContactCache::ToInternationalNumber(QString& number) const
{
    QString kept;
    for (QChar c : number)
        if (KeepsDialChar(c))
            kept += c;
    // An empty result stays empty, which StoreImported counts as having no number. For example,
    // "(06) 123-45" becomes "+390612345".
    if (!kept.isEmpty() && !kept.startsWith(u'+'))
        kept = QLatin1Char('+') + m_countryCode + kept;
    number = kept;
}

bool CContactCache::SaveToFile() const
{
    // QSaveFile writes to a temporary file and replaces the old one only on commit; cancelWriting
    // leaves the old file in place.
    QSaveFile file(FilePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const Contact& contact : m_contacts) {
        const QString line = FileField(contact.name) + u'\t' + FileField(contact.home) + u'\t' + FileField(contact.mobile)
                             + u'\t' + FileField(contact.office) + u'\t' + FileField(contact.officeFax)
                             + QStringLiteral("\r\n");
        if (file.write(line.toUtf8()) < 0) {
            file.cancelWriting();
            return false;
        }
    }
    return file.commit();
}

void CContactCache::ClearAndDeleteFile()
{
    Clear();
    QFile::remove(FilePath());
}

int CContactCache::StoreImported(const ContactReadResult& read, bool primaryFax, int& added)
{
    // For each contact of the read result, the four numbers are made international before it is
    // stored.
    for (const ContactRecord& record : read.contacts) {
        // With primaryFax, a record whose office fax is empty gets its home fax as the fourth
        // number; the mail import always takes the office fax.
        QString numbers[] = {record.home, record.mobile, record.business,
                             primaryFax && record.businessFax.isEmpty() ? record.homeFax : record.businessFax};
        bool anyNumber = false;
        for (QString& number : numbers) {
            ToInternationalNumber(number);
            anyNumber = anyNumber || !number.isEmpty();
        }
        // A contact needs a name and at least one number left after the conversion.
        if (record.name.isEmpty() || !anyNumber)
            continue;
        // A contact that replaced one of the same name is counted too.
        if (AddContact(record.name, numbers[0], numbers[1], numbers[2], numbers[3]) >= 0)
            ++added;
    }
    // Contacts replaced or added leave the index stale, even when the file broke off.
    RebuildIndex();
    // A broken read keeps its contacts in memory but does not write the file.
    if (read.status == ContactReadResult::Status::Broken)
        return kImportBroken;
    // An empty cache does not overwrite the file; SaveToFile's result is not passed on.
    if (ContactCount() > 0)
        SaveToFile();
    return kImportDone;
}

int CContactCache::ImportFromWab(int& added)
{
    // Reset before any early return, so a failed import reports zero added.
    added = 0;
    const ContactReadResult read = ContactSource::ReadAddressBook(ContactSource::AddressBookPlace());
    switch (read.status) {
    case ContactReadResult::Status::CannotOpen: return kImportCannotOpen;
    case ContactReadResult::Status::NotContacts: return kImportNotContacts;
    default: return StoreImported(read, true, added);
    }
}

int CContactCache::ImportFromOutlook(int& added, bool defaultFolder, const PickFile& pick)
{
    added = 0;
    QString file = ContactSource::MailContactsPlace();
    if (!defaultFolder) {
        // Having no pick function counts as nothing picked.
        file = pick ? pick() : QString();
        if (file.isEmpty())
            return kImportNothingPicked;
    }
    const ContactReadResult read = ContactSource::ReadContactsExport(file);
    switch (read.status) {
    // A file the user picked that cannot be opened is reported as not being contacts; only the
    // default export gives kImportCannotOpen.
    case ContactReadResult::Status::CannotOpen: return defaultFolder ? kImportCannotOpen : kImportNotContacts;
    case ContactReadResult::Status::NotContacts: return kImportNotContacts;
    default: return StoreImported(read, false, added);
    }
}
