// CSqlDatabase: the address book that the operator consoles of all workstations share. A contact is this
// workstation's private one (Manager "@@@LOCAL@@@" + computer name) or a shared one ("@@@GLOBAL@@@" +
// the owner's computer name), which Updatable 0 closes to changes by other workstations.
#include "sqldatabase.h"

#include "computername.h"
#include "engineerrorcode.h"
#include "rowsink.h"
#include "sqlname.h"

namespace {

// The first sixteen columns of the table are the contact's own texts, in the same order as the
// positions of a contact list. Columns 16 and 17 hold the owner marker and the Updatable flag.
// ContactValues fits list positions 0-15 to these columns one by one.
constexpr int kContactTexts = 16;  // Name ... OfficeFaxNumber
// The numbers are the last eight texts, columns 8 to 15. Every loop over them runs from
// kFirstNumber up to, but not including, kFirstNumber + kNumbers.
constexpr int kFirstNumber = 8;    // HomeNumber1
constexpr int kNumbers = 8;        // HomeNumber1 ... OfficeFaxNumber
// These are positions in the table's column run. SearchContacts reads columns 0-17 in order, so
// they are also the positions of Manager and Updatable in each row's texts before that row is
// reshaped.
constexpr int kManagerColumn = 16;
constexpr int kUpdatableColumn = 17;
// Values of the book argument. BookCondition treats any other value, such as the 2 that
// FindContactByNumber passes, as both books together.
constexpr int kLocalBook = 0;
constexpr int kSharedBook = 1;
// Both SetComputerName and the fallback in ThisComputer cut the name to this length. Markers built
// now therefore match the Manager values stored under the same cut.
constexpr int kMaxComputerName = 100;  // what the markers keep of a computer's name
// Results of the address book beyond 0, 44 and 47.
constexpr int kContactKept = kDbTableDropFailed;         // 54: not overwritten, or closed to deletion
constexpr int kNumberTaken = kDbTableUpdateFailed;       // 56: another contact holds one of the numbers
constexpr int kContactClosed = kDbRowInsertFailed;       // 57: another workstation's, closed to changes
// Shown in both flag columns of a row whose Manager carries neither marker.
const QString kShownOwnerless = QStringLiteral("XXX");
// Marks "yes" in the shared column and in the open-to-changes column. An empty text means "no".
const QString kShownYes = QStringLiteral("X");

// Fetches the table's column run again on every call. ColumnName indexes it by position, so the
// column must be a valid index of that run.
ColumnRun Columns() { return Table(EngineTable::kAddressBook).columns; }
QString ColumnName(int column) { return QString::fromLatin1(Columns()[static_cast<std::size_t>(column)].name); }

// Search fields 0-7: Name, Address, City, Provincie, CAP, Country, MailAddress, WebAddress.
constexpr int kSearchColumns[] = {0, 1, 2, 4, 3, 5, 6, 7};

}  // namespace

// Once set, this name replaces the system's computer name in every marker this object builds.
void CSqlDatabase::SetComputerName(const QString& name) { m_computerName = name.left(kMaxComputerName); }

QString CSqlDatabase::ThisComputer() const
{
    // Only a null m_computerName falls back to the system's name. A name set through
    // SetComputerName is used as it is.
    return m_computerName.isNull() ? ComputerName().left(kMaxComputerName) : m_computerName;
}

// The Manager value of every private contact of this workstation. BookCondition,
// DeleteLocalContact and the local insert all build it this way.
QString CSqlDatabase::LocalMarker() const { return kLocalContactMarker + ThisComputer(); }

// The condition of a book: this workstation's private contacts, the shared ones, or both.
QString CSqlDatabase::BookCondition(int book, QVariantList& values) const
{
    // The shared condition takes no parameter, because the marker is written into the LIKE text.
    // Only the local and both-books cases add a value. Callers append their own values first,
    // because this condition always comes last in their SQL.
    const QString shared = QStringLiteral("Manager LIKE '") + kSharedContactMarker + QStringLiteral("%'");
    if (book == kSharedBook)
        return shared;
    // For book 2 this gives "(Manager = ? OR Manager LIKE '<shared marker>%')" with a single
    // value, this workstation's local marker.
    values << LocalMarker();
    if (book == kLocalBook)
        return QStringLiteral("Manager = ?");
    return QStringLiteral("(Manager = ? OR ") + shared + u')';
}

// Builds a prefix search on one field, or on all eight numbers, limited to a book. The values are
// appended to match the placeholders from left to right.
QString CSqlDatabase::ContactSearch(int field, const QString& text, int book, QVariantList& values) const
{
    // The text is escaped so that % and _ in it match literally. The trailing % makes a prefix
    // match: "Ros" finds "Rossi".
    const QString pattern = EscapeLike(text) + u'%';
    QString condition;
    // Fields 0-7 map through kSearchColumns to one column. Fields 3 and 4 read columns 4 and 3.
    // Any other field, negative or 8 and above, searches the eight number columns instead.
    if (field >= 0 && field < static_cast<int>(std::size(kSearchColumns))) {
        condition = ColumnName(kSearchColumns[field]) + QStringLiteral(" LIKE ? ESCAPE '\\'");
        values << pattern;
    } else {
        // Each number column gets its own placeholder and its own copy of the pattern, so this
        // branch adds eight values.
        QStringList numbers;
        for (int column = kFirstNumber; column < kFirstNumber + kNumbers; ++column) {
            numbers << ColumnName(column) + QStringLiteral(" LIKE ? ESCAPE '\\'");
            values << pattern;
        }
        condition = u'(' + numbers.join(QStringLiteral(" OR ")) + u')';
    }
    // The book's condition follows the field's, and BookCondition appends its value after the
    // pattern values. This keeps the placeholder order.
    condition = u'(' + condition + QStringLiteral(" AND ") + BookCondition(book, values) + u')';
    return QStringLiteral("SELECT * FROM AddressBook WHERE ") + condition + QStringLiteral(" ORDER BY Name");
}

int CSqlDatabase::SearchContacts(int field, const QString& text, int book, RowSink& rows)
{
    if (!IsOpen())
        return kDbNotConnected;
    QVariantList values;
    const QString sql = ContactSearch(field, text, book, values);
    QStringList columns;
    // Reads all eighteen columns, so Manager and Updatable arrive at positions 16 and 17 of each
    // row's texts.
    for (int column = 0; column <= kUpdatableColumn; ++column)
        columns << ColumnName(column);
    // The owner without its marker, "X" for a shared contact and "X" for one open to changes.
    return FillRows(sql, values, columns, {}, rows,
                    [](QStringList& texts) {
                        // Both takes use the same index. Removing Manager moves Updatable down to
                        // position 16, and the three texts appended after it keep each row at
                        // eighteen texts.
                        const QString manager = texts.takeAt(kManagerColumn);
                        const QString updatable = texts.takeAt(kManagerColumn);
                        // For example, a shared contact with Updatable 0 ends in [owner, "X", ""],
                        // and a private one ends in [owner, "", ""]. A Manager with neither marker
                        // is shown whole, followed by "XXX" and "XXX".
                        if (manager.startsWith(kSharedContactMarker))
                            texts << manager.mid(kSharedContactMarker.size()) << kShownYes
                                  << (updatable != QStringLiteral("0") ? kShownYes : QString());
                        else if (manager.startsWith(kLocalContactMarker))
                            texts << manager.mid(kLocalContactMarker.size()) << QString() << QString();
                        else
                            texts << manager << kShownOwnerless << kShownOwnerless;
                    },
                    kDbStatementFailed);
}

// Runs the same search as SearchContacts but returns nine columns, Name and the eight numbers,
// with no reshaping.
int CSqlDatabase::SearchContactNumbers(int field, const QString& text, int book, RowSink& rows)
{
    if (!IsOpen())
        return kDbNotConnected;
    QVariantList values;
    const QString sql = ContactSearch(field, text, book, values);
    QStringList columns{ColumnName(0)};
    for (int column = kFirstNumber; column < kFirstNumber + kNumbers; ++column)
        columns << ColumnName(column);
    return FillRows(sql, values, columns, {}, rows, {}, kDbStatementFailed);
}

int CSqlDatabase::FindContactByNumber(const QString& number, QString& name)
{
    // Cleared first, so every early return leaves the caller with an empty name.
    name.clear();
    if (!IsOpen())
        return kDbNotConnected;
    QVariantList values;
    QStringList numbers;
    // The number must equal one of the eight columns exactly. This adds eight copies of the
    // number, followed by the local marker from BookCondition(2), which searches both books.
    for (int column = kFirstNumber; column < kFirstNumber + kNumbers; ++column) {
        numbers << ColumnName(column) + QStringLiteral(" = ?");
        values << number;
    }
    const QString sql = QStringLiteral("SELECT Name FROM AddressBook WHERE ((") + numbers.join(QStringLiteral(" OR ")) +
                        QStringLiteral(") AND ") + BookCondition(2, values) + u')';
    if (OpenRecordset(sql, values) != kNoError)
        return kDbStatementFailed;
    if (IsEof()) {
        CloseRecordset();
        // Returned when no contact of either book holds the number.
        return kDbTableCheckFailed;  // no contact holds the number
    }
    // Only the first row is read. Without an ORDER BY, the server decides which one comes first
    // when several contacts share the number.
    const int result = FieldText(QStringLiteral("Name"), name);
    CloseRecordset();
    return result == kNoError ? kNoError : kDbStatementFailed;
}

// Positions missing from a short list read as empty texts. Each text is fitted by FitColumn to its
// own column's definition, so writes and comparisons see the same values.
QVariantList CSqlDatabase::ContactValues(const QStringList& contact) const
{
    QVariantList values;
    for (int column = 0; column < kContactTexts; ++column)
        values << FitColumn(contact.value(column), Columns()[static_cast<std::size_t>(column)]);
    return values;
}

// Always stores the contact as this workstation's own, with its marker and the Updatable flag as 1
// or 0. The placeholders are counted from the values, eighteen in all. The caller holds no lock
// here, unless it comes through SaveContactLocked.
int CSqlDatabase::InsertContactFromList(const QStringList& contact, bool shared, bool updatable)
{
    if (!IsOpen())
        return kDbNotConnected;
    QStringList names;
    for (int column = 0; column <= kUpdatableColumn; ++column)
        names << ColumnName(column);
    QVariantList values = ContactValues(contact);
    values << FitColumn((shared ? kSharedContactMarker : kLocalContactMarker) + ThisComputer(), Columns()[kManagerColumn])
           << (updatable ? 1 : 0);
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    return Run(QStringLiteral("INSERT INTO AddressBook(%1) VALUES (%2)").arg(names.join(u','), marks.join(u',')), values,
               kDbStatementFailed);
}

// Clears found before the connection check, so every path leaves found either empty or holding the
// contact that blocked the save.
int CSqlDatabase::SaveContact(const QStringList& contact, bool shared, bool updatable, bool overwrite,
                              const QString& previousName, QString& found, const QString& previousOwner,
                              const QStringList* asRead)
{
    found.clear();
    if (!IsOpen())
        return kDbNotConnected;
    // The checks and the write stand together under the book's write lock: no other workstation stores a
    // number or changes the contact between them.
    return WithWriteLock(QStringLiteral("AddressBook"), [&] {
        return SaveContactLocked(contact, shared, updatable, overwrite, previousName, found, previousOwner, asRead);
    });
}

// Looks for number clashes in the book, finds the stored contact, and then updates it, inserts it
// as new, or refuses.
int CSqlDatabase::SaveContactLocked(const QStringList& contact, bool shared, bool updatable, bool overwrite,
                                    const QString& previousName, QString& found, const QString& previousOwner,
                                    const QStringList* asRead)
{
    // The name the contact is stored under now. An empty previousName means the name is not being
    // changed. For example, renaming "Rossi" to "Rossi Srl" passes "Rossi" here.
    const QString previous = previousName.isEmpty() ? contact.value(0) : previousName;
    const QString manager = (shared ? kSharedContactMarker : kLocalContactMarker) + ThisComputer();
    const int book = shared ? kSharedBook : kLocalBook;

    // Another contact of the book with one of the numbers. Without numbers there is nothing to check.
    QVariantList values;
    QStringList numbers;
    for (int column = kFirstNumber; column < kFirstNumber + kNumbers; ++column) {
        // Only numbers that are filled in are checked, so empty numbers never clash with each
        // other.
        if (!contact.value(column).isEmpty()) {
            numbers << ColumnName(column) + QStringLiteral("=?");
            values << contact.value(column);
        }
    }
    if (!numbers.isEmpty()) {
        const QString sql = QStringLiteral("SELECT Name FROM AddressBook WHERE ((") + numbers.join(QStringLiteral(" OR ")) +
                            QStringLiteral(") AND ") + BookCondition(book, values) + u')';
        if (OpenRecordset(sql, values) != kNoError)
            return kDbStatementFailed;
        for (; !IsEof(); MoveNext()) {
            QString name;
            if (FieldText(QStringLiteral("Name"), name) != kNoError)
                return kDbStatementFailed;
            // A row with the stored name, compared without case, is the contact itself and is
            // skipped. The first row with any other name stops the save and is reported in found.
            if (name.compare(previous, Qt::CaseInsensitive) != 0) {
                CloseRecordset();
                found = name;
                return kNumberTaken;
            }
        }
        CloseRecordset();
    }

    // The contact being changed, in its book: a shared one of the owner given, when one is.
    values.clear();
    values << previous;
    QString bookCondition;
    // With an owner given, only that owner's shared row of this name is looked up. Otherwise the
    // lookup takes the book's condition, and for the shared book that means any owner.
    if (shared && !previousOwner.isEmpty()) {
        bookCondition = QStringLiteral("Manager = ?");
        values << kSharedContactMarker + previousOwner;
    } else {
        bookCondition = BookCondition(book, values);
    }
    const QString sql = QStringLiteral("SELECT Manager,Updatable FROM AddressBook WHERE Name = ? AND ") + bookCondition;
    if (OpenRecordset(sql, values) != kNoError)
        return kDbStatementFailed;
    // With no row found, the contact is inserted as new, and always under this workstation's
    // marker.
    if (IsEof()) {
        CloseRecordset();
        // A contact read earlier and gone since is not stored again as new.
        return asRead != nullptr ? kRecordRemoved : InsertContactFromList(contact, shared, updatable);
    }
    QString storedManager;
    QString storedUpdatable;
    if (FieldText(QStringLiteral("Manager"), storedManager) != kNoError ||
        FieldText(QStringLiteral("Updatable"), storedUpdatable) != kNoError)
        return kDbStatementFailed;
    CloseRecordset();
    // asRead goes through ContactValues, just as a write does, so the comparison is made between
    // fitted texts. The row is keyed by the stored name and Manager, which picks out the exact row
    // found.
    if (asRead != nullptr) {
        // The texts as the window read them: another operator's change meanwhile is never overwritten.
        GuardedRow row;
        row.table = QStringLiteral("AddressBook");
        row.AddKey(QStringLiteral("Name"), previous);
        row.AddKey(QStringLiteral("Manager"), storedManager);
        const QVariantList texts = ContactValues(*asRead);
        for (int column = 0; column < kContactTexts; ++column)
            row.Add(ColumnName(column), StoredKind::kText, texts[column]);
        if (const int result = StoredRowMatches(row); result != kNoError)
            return result;
    }
    // Compared without case, in line with the name comparisons above.
    const bool ours = storedManager.compare(manager, Qt::CaseInsensitive) == 0;
    // Only another workstation's shared contact can fail here. found gets the owner's name with
    // the shared marker removed.
    if (!ours && storedUpdatable == QStringLiteral("0")) {
        found = storedManager.mid(kSharedContactMarker.size());
        return kContactClosed;
    }
    // Every check has passed, but the caller has not allowed an overwrite. It can call again with
    // overwrite set.
    if (!overwrite)
        return kContactKept;

    // Only the row found is changed; another workstation's contact keeps its owner and its Updatable.
    QStringList assignments;
    for (int column = 0; column < kContactTexts; ++column)
        assignments << ColumnName(column) + QStringLiteral("=?");
    values = ContactValues(contact);
    // For its own contact, Manager is rewritten with its stored text and Updatable with the new
    // flag. Another workstation's contact gets only the sixteen texts.
    if (ours) {
        assignments << QStringLiteral("Manager=?") << QStringLiteral("Updatable=?");
        values << storedManager << (updatable ? 1 : 0);
    }
    // The WHERE values come last, after the SET values. Its own contact has 16 + 2 + 2 = 20 values
    // in all, another's has 16 + 2 = 18.
    values << previous << storedManager;
    return Run(QStringLiteral("UPDATE AddressBook SET ") + assignments.join(u',') +
                   QStringLiteral(" WHERE Name = ? AND Manager = ?"),
               values, kDbStatementFailed);
}

// Removes only this workstation's private row of that name. Private rows of other workstations
// with the same name stay.
int CSqlDatabase::DeleteLocalContact(const QString& name)
{
    if (!IsOpen())
        return kDbNotConnected;
    return Run(QStringLiteral("DELETE FROM AddressBook WHERE Name = ? AND Manager = ?"), {name, LocalMarker()},
               kDbStatementFailed);
}

int CSqlDatabase::DeleteSharedContact(const QString& name, QString& owner, const QString& rowOwner)
{
    owner.clear();
    if (!IsOpen())
        return kDbNotConnected;
    // With rowOwner given, only that owner's row is read. Otherwise every shared row of the name
    // is read, whoever owns it.
    const bool ownerGiven = !rowOwner.isEmpty();
    const QString sql = QStringLiteral("SELECT Manager,Updatable FROM AddressBook WHERE Name = ? AND ") +
                        (ownerGiven ? QStringLiteral("Manager = ?")
                                    : QStringLiteral("Manager LIKE '") + kSharedContactMarker + QStringLiteral("%'"));
    QVariantList values{name};
    if (ownerGiven)
        values << kSharedContactMarker + rowOwner;
    if (OpenRecordset(sql, values) != kNoError)
        return kDbStatementFailed;
    // This workstation's own contact of that name first; else the first other one.
    const QString own = kSharedContactMarker + ThisComputer();
    QString manager;
    QString updatable;
    for (; !IsEof(); MoveNext()) {
        QString rowManager;
        QString rowUpdatable;
        if (FieldText(QStringLiteral("Manager"), rowManager) != kNoError ||
            FieldText(QStringLiteral("Updatable"), rowUpdatable) != kNoError)
            return kDbStatementFailed;
        // The first row is kept until a row of this workstation's own turns up. For example, rows
        // [A, own, B] end with own chosen, because B cannot replace it.
        if (manager.isEmpty() || rowManager.compare(own, Qt::CaseInsensitive) == 0) {
            manager = rowManager;
            updatable = rowUpdatable;
        }
    }
    CloseRecordset();
    // In this case owner stays empty as well.
    if (manager.isEmpty())
        return kNoError;  // no shared contact of that name
    // Another workstation's contact that is closed to changes is not deleted. owner gets that
    // workstation's name, without the marker.
    if (manager.compare(own, Qt::CaseInsensitive) != 0 && updatable == QStringLiteral("0")) {
        owner = manager.mid(kSharedContactMarker.size());
        return kContactKept;
    }
    // Deletes the exact row chosen, by name and by its full Manager text.
    return Run(QStringLiteral("DELETE FROM AddressBook WHERE Name = ? AND Manager = ?"), {name, manager},
               kDbStatementFailed);
}

// Changes only this workstation's own shared contact of that name.
int CSqlDatabase::SetSharedContactUpdatable(const QString& name, bool updatable)
{
    if (!IsOpen())
        return kDbNotConnected;
    // Only the flag of the stored contact changes: its texts stay as they are stored.
    if (OpenRecordset(QStringLiteral("UPDATE AddressBook SET Updatable = ? WHERE Name = ? AND Manager = ?"),
                      {updatable ? 1 : 0, name, kSharedContactMarker + ThisComputer()}) != kNoError)
        return kDbStatementFailed;
    // When no row changed, the contact is gone or is not this workstation's own shared one. Both
    // cases return kRecordRemoved.
    const int rows = RowsAffected();
    CloseRecordset();
    return rows > 0 ? kNoError : kRecordRemoved;
}

// share moves a private contact into the shared book, and false moves a shared one back. The texts
// are copied from the stored row and saved in the other book. The old row is then deleted, all
// under the book's write lock.
int CSqlDatabase::MoveContactToBook(const QString& name, bool share, QString& found)
{
    found.clear();
    if (!IsOpen())
        return kDbNotConnected;
    return WithWriteLock(QStringLiteral("AddressBook"), [&] {
        // The contact as stored in the book it leaves, not a list's copy of it.
        const QString from = (share ? kLocalContactMarker : kSharedContactMarker) + ThisComputer();
        QStringList columns;
        for (int column = 0; column < kContactTexts; ++column)
            columns << ColumnName(column);
        if (OpenRecordset(QStringLiteral("SELECT %1 FROM AddressBook WHERE Name = ? AND Manager = ?").arg(columns.join(u',')),
                          {name, from}) != kNoError)
            return static_cast<int>(kDbStatementFailed);
        if (IsEof()) {
            CloseRecordset();
            return static_cast<int>(kRecordRemoved);
        }
        QStringList stored;
        for (const QString& column : columns) {
            QString text;
            if (FieldText(column, text) != kNoError) {
                CloseRecordset();
                return static_cast<int>(kDbStatementFailed);
            }
            stored << text;
        }
        CloseRecordset();
        // Saved with Updatable 0, with overwrite allowed, under its current name. A contact of
        // that name in the target book is overwritten when the rules above allow it. Otherwise the
        // contact is inserted.
        int result = SaveContact(stored, share, false, true, name, found, ThisComputer());
        // The old row is deleted only after the save succeeds, so a failed save leaves the contact
        // in its old book.
        if (result == kNoError) {
            QString owner;
            // When leaving the shared book, rowOwner limits the delete to this workstation's own
            // shared row. The owner it reports is not used.
            result = share ? DeleteLocalContact(name) : DeleteSharedContact(name, owner, ThisComputer());
        }
        return result;
    });
}
