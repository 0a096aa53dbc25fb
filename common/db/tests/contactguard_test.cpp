// Contacts saved, locked and shared from a list read earlier, at two workstations on one catalog.
#include "sqldatabase.h"

#include "dbtest.h"
#include "engineerrorcode.h"
#include "guardedrace.h"
#include "rowlist.h"

#include <functional>

namespace {

const QString kHere = QStringLiteral("DESK1");
const QString kThere = QStringLiteral("DESK2");
const QString kName = QStringLiteral("Hotel Bellavista");
// Positions in the 16 texts of a contact; position 0 holds the name, as Contact fills it.
constexpr int kAddress = 1;
constexpr int kCity = 2;
constexpr int kHomeNumber = 8;
constexpr int kMobileNumber = 10;
// Book arguments of SearchContacts: after an unshare the contact is still found with kAnyBook but
// no longer with kSharedBook.
constexpr int kSharedBook = 1;
constexpr int kAnyBook = 2;

class ContactGuardTest : public DbTest {
protected:
    // The first connection starts the engine database; the second joins the same catalog under
    // another computer name, so the two act as two workstations on one catalog.
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        m_here = StartEngineDatabaseWithPbx(0, QStringLiteral("PBX1"));
        m_here->SetComputerName(kHere);
        m_there = Open(kThere);
    }

    // EXPECT rather than ASSERT, so a failed connect is reported and the object is still returned.
    std::unique_ptr<CSqlDatabase> Open(const QString& computer)
    {
        auto database = std::make_unique<CSqlDatabase>(Parameters());
        EXPECT_EQ(database->Connect(kServer), kNoError);
        database->SetComputerName(computer);
        return database;
    }

    CSqlDatabase& Here() { return *m_here; }
    CSqlDatabase& There() { return *m_there; }

    // The contact's row as a search of the books lists it: 16 texts, owner, shared and editable marks.
    static QStringList Row(CSqlDatabase& database, const QString& name = kName, int book = kAnyBook)
    {
        RowList rows;
        EXPECT_EQ(database.SearchContacts(0, name, book, rows), kNoError);
        // Zero or several matches both give an empty list, so a deleted contact compares equal to
        // an empty stored row. A found row has 19 entries: the 16 texts, then owner (16), shared
        // (17) and editable (18).
        return rows.Count() == 1 ? rows.Rows()[0].texts : QStringList();
    }
    // Drops the three marks, leaving the texts in the form SaveContact takes as its as-read list.
    static QStringList Texts(const QStringList& row) { return row.mid(0, 16); }

    // Every text but the name and the home number is empty, so the address starts empty.
    static QStringList Contact(const QString& home)
    {
        QStringList texts(16);
        texts[0] = kName;
        texts[kHomeNumber] = home;
        return texts;
    }

private:
    std::unique_ptr<CSqlDatabase> m_here;
    std::unique_ptr<CSqlDatabase> m_there;
};

// What the other operator does to the shared contact between this one's read and its save.
struct ElsewhereCase {
    const char* what;
    std::function<int(CSqlDatabase&, const QStringList& row)> change;
    int refusal;
};

TEST_P(ContactGuardTest, ASaveOverAContactChangedOrDeletedElsewhereIsRefusedAndWritesNothing)
{
    const ElsewhereCase cases[] = {
        {"mobile number stored",
         [](CSqlDatabase& db, const QStringList& row) {
             QStringList texts = Texts(row);
             texts[kMobileNumber] = QStringLiteral("3331234567");
             QString found;
             const QStringList asRead = Texts(row);
             // The other side saves with its fresh read as the as-read texts, so this change is
             // stored.
             return db.SaveContact(texts, true, true, true, kName, found, kHere, &asRead);
         },
         CSqlDatabase::kRecordChanged},
        {"city corrected in case",
         [](CSqlDatabase& db, const QStringList& row) {
             QStringList texts = Texts(row);
             // Only the letter case differs from "Roma", and the expected refusal is still
             // kRecordChanged.
             texts[kCity] = QStringLiteral("ROMA");
             QString found;
             const QStringList asRead = Texts(row);
             return db.SaveContact(texts, true, true, true, kName, found, kHere, &asRead);
         },
         CSqlDatabase::kRecordChanged},
        {"deleted",
         [](CSqlDatabase& db, const QStringList&) {
             QString owner;
             return db.DeleteSharedContact(kName, owner, kHere);
         },
         CSqlDatabase::kRecordRemoved},
    };
    for (const ElsewhereCase& test : cases) {
        SCOPED_TRACE(test.what);
        QString owner;
        // Clears the contact left by the previous case, so each case starts from the same stored
        // row.
        ASSERT_EQ(Here().DeleteSharedContact(kName, owner, kHere), kNoError);
        QStringList texts = Contact(QStringLiteral("0612"));
        texts[kCity] = QStringLiteral("Roma");
        ASSERT_EQ(Here().InsertContactFromList(texts, true, true), kNoError);
        // Both sides read before the change, so hereRow goes stale once the change is made.
        const QStringList hereRow = Row(Here());
        const QStringList thereRow = Row(There());
        ASSERT_EQ(hereRow.size(), 19);
        ASSERT_EQ(test.change(There(), thereRow), kNoError);
        // Captured after the change: the refused save below must leave exactly this. After a
        // deletion it is empty, and the save must not bring the contact back.
        const QStringList stored = Row(There());

        QStringList edited = Texts(hereRow);
        edited[kAddress] = QStringLiteral("Via Appia 1");
        QString found;
        const QStringList asRead = Texts(hereRow);
        // The as-read texts are the stale ones, so the stored row no longer matches them.
        EXPECT_EQ(Here().SaveContact(edited, true, true, true, kName, found, kHere, &asRead), test.refusal);
        EXPECT_EQ(Row(Here()), stored);  // as the other operator left it
    }
}

TEST_P(ContactGuardTest, ASaveOverTheContactAsReadKeepsTheNameAndNumberChecks)
{
    // The guard itself passes here, since nothing changed after the read; the refusal below comes
    // only from the home number being another contact's.
    ASSERT_EQ(Here().InsertContactFromList(Contact(QStringLiteral("0612")), true, true), kNoError);
    QStringList other = Contact(QStringLiteral("0699"));
    other[0] = QStringLiteral("Taxi");
    ASSERT_EQ(There().InsertContactFromList(other, true, true), kNoError);
    const QStringList asRead = Texts(Row(There()));
    QStringList edited = asRead;
    QString found;
    edited[kHomeNumber] = QStringLiteral("0699");  // the taxi's number
    EXPECT_EQ(There().SaveContact(edited, true, true, true, kName, found, kHere, &asRead), 56);
    // found is filled with the name of the contact already holding the number.
    EXPECT_EQ(found, QStringLiteral("Taxi"));
    edited[kHomeNumber] = QStringLiteral("0613");
    EXPECT_EQ(There().SaveContact(edited, true, true, true, kName, found, kHere, &asRead), kNoError);
    // The second save reuses the same asRead, so the first refused save left nothing behind that
    // changes the guard.
    EXPECT_EQ(Texts(Row(Here())), edited);
}

TEST_P(ContactGuardTest, LockAndShareActOnTheStoredContact)
{
    // Two windows of this workstation: the list of one is read before the other changes the contact.
    const std::unique_ptr<CSqlDatabase> window = Open(kHere);
    ASSERT_EQ(Here().InsertContactFromList(Contact(QStringLiteral("0612")), true, true), kNoError);
    ASSERT_EQ(Row(Here()).size(), 19);
    const QStringList asRead = Texts(Row(There()));
    QStringList changed = asRead;
    changed[kCity] = QStringLiteral("Pisa");
    QString found;
    // window's connection never reads after this, yet the lock and the move below act on the
    // stored city, Pisa.
    ASSERT_EQ(There().SaveContact(changed, true, true, true, kName, found, kHere, &asRead), kNoError);

    // Locking keeps the texts as stored, whatever the list read before showed.
    ASSERT_EQ(window->SetSharedContactUpdatable(kName, false), kNoError);
    QStringList row = Row(Here());
    EXPECT_EQ(row.value(kCity), QStringLiteral("Pisa"));
    EXPECT_EQ(row.value(18), QString());  // closed to changes
    // So does unsharing: the contact moves, as stored, to this workstation's own book.
    ASSERT_EQ(window->MoveContactToBook(kName, false, found), kNoError);
    row = Row(Here());
    EXPECT_EQ(row.value(kCity), QStringLiteral("Pisa"));
    EXPECT_EQ(row.value(17), QString());  // not shared
    EXPECT_TRUE(Row(Here(), kName, kSharedBook).isEmpty());
    // A contact gone meanwhile is neither locked nor moved.
    EXPECT_EQ(window->SetSharedContactUpdatable(kName, true), CSqlDatabase::kRecordRemoved);
    ASSERT_EQ(Here().DeleteLocalContact(kName), kNoError);
    EXPECT_EQ(window->MoveContactToBook(kName, true, found), CSqlDatabase::kRecordRemoved);
    EXPECT_TRUE(Row(Here()).isEmpty());
}

// Each operator appends its own letter to the address of the shared contact it read, both at once.
class ContactRaceSide : public RaceSide {
public:
    ContactRaceSide(std::unique_ptr<CSqlDatabase> database, QChar letter)
        : m_database(std::move(database)), m_letter(letter) {}
    bool Read() override
    {
        RowList rows;
        if (m_database->SearchContacts(0, kName, kAnyBook, rows) != kNoError || rows.Count() != 1)
            return false;
        m_read = rows.Rows()[0].texts.mid(0, 16);
        return true;
    }
    int Write() override
    {
        QStringList edited = m_read;
        // Each stored save adds exactly one letter. The address starts empty, so its letters count
        // the stores.
        edited[kAddress] += m_letter;
        QString found;
        return m_database->SaveContact(edited, true, true, true, kName, found, kHere, &m_read);
    }

private:
    std::unique_ptr<CSqlDatabase> m_database;
    QChar m_letter;
    QStringList m_read;
};

TEST_P(ContactGuardTest, TwoOperatorsRacingOnOneContactLoseNoStoredChange)
{
    constexpr int kRounds = 40;
    const QChar letters[] = {u'a', u'b'};
    ASSERT_EQ(Here().InsertContactFromList(Contact(QStringLiteral("0612")), true, true), kNoError);
    const RaceTally tally = RaceGuardedWrites(
        kRounds,
        [&](int side) -> std::unique_ptr<RaceSide> {
            // Each side opens its own connection; a failed connect yields no side.
            auto database = std::make_unique<CSqlDatabase>(Parameters());
            if (database->Connect(kServer) != kNoError)
                return nullptr;
            // Side 0 takes this workstation's name, side 1 the other's.
            database->SetComputerName(side == 0 ? kHere : kThere);
            return std::make_unique<ContactRaceSide>(std::move(database), letters[side]);
        },
        {CSqlDatabase::kRecordChanged});
    EXPECT_EQ(tally.failed, 0);
    const QString address = Row(Here()).value(kAddress);
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        // Every letter reported stored is stored; a refused save added none.
        EXPECT_EQ(address.count(letters[side]), tally.stored[static_cast<std::size_t>(side)]);
        EXPECT_EQ(tally.stored[static_cast<std::size_t>(side)] + tally.refused[static_cast<std::size_t>(side)], kRounds);
    }
    // The stores of both sides add up to the rounds: 23 + 17 = 40.
    EXPECT_EQ(tally.stored[0] + tally.stored[1], kRounds);  // one save of each round found the contact as read
}

INSTANTIATE_DB_TEST(ContactGuardTest);

}  // namespace
