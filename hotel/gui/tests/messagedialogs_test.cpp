// The guest message dialogs: the edit dialog's captions and its required text, the list of one stay's
// messages with its buttons, opening, hiding and changing messages on a real database (each backend).
#include "clippedtextcheck.h"
#include "hoteldbtest.h"
#include "language.h"
#include "messageeditdlg.h"
#include "messagelistdlg.h"
#include "modalscript.h"
#include "sortlistctrl.h"
#include "stringtable.h"
#include "widgettesting.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

// Gives gtest a printable form of QString, so a failed EXPECT_EQ between texts shows both sides as
// quoted UTF-8 strings.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace lodgix {
namespace {

// Fixed instant returned by the clock injected in SavingAnOpenedMessageDatesItNowByTheOperator; it
// carries seconds, so the stored date is compared to the second after its round trip through the
// database.
const QDateTime kSaved(QDate(2024, 3, 10), QTime(9, 15, 30));

// Finds a push button whose object name is the decimal form of id; findChild returns nullptr when
// no child matches, and the callers use the result without a check.
QPushButton* Button(QWidget& dialog, int id)
{
    return dialog.findChild<QPushButton*>(QString::number(id));
}

TEST(MessageEditDlgTest, CaptionsOfANewAndOfAnExistingMessage)
{
    // Each pass sets the language first and only then builds its dialogs, so both dialogs are
    // built while that language is set.
    for (const int language : {kLanguageItalian, kLanguageEnglish}) {
        SetLanguage(language);
        const bool english = language == kLanguageEnglish;
        CMessageEditDlg created;
        created.show();
        EXPECT_EQ(created.windowTitle(), english ? QStringLiteral("New message") : QStringLiteral("Nuovo messaggio"));
        EXPECT_EQ(Button(created, CMessageEditDlg::kOk)->text(), QStringLiteral("OK"));
        EXPECT_EQ(Button(created, CMessageEditDlg::kCancel)->text(), english ? QStringLiteral("Cancel") : QStringLiteral("Annulla"));
        EXPECT_EQ(created.findChild<QLabel*>(QStringLiteral("1260"))->text(),
                  english ? QStringLiteral("Text *") : QStringLiteral("Testo *"));
        EXPECT_TRUE(HasNoClippedText(created));
        SaveScreenshot(created, QStringLiteral("messageeditdlg_new") + (english ? QStringLiteral("_en") : QStringLiteral("_it")));

        CMessageEditDlg existing;
        // An empty sender with a non-empty text is enough to turn the dialog into its change form:
        // the title and the OK caption below differ from the new-message ones.
        existing.SetMessage(QString(), QStringLiteral("Richiamare il sig. Bianchi"));
        existing.show();
        EXPECT_EQ(existing.windowTitle(), english ? QStringLiteral("Change message") : QStringLiteral("Modifica messaggio"));
        EXPECT_EQ(Button(existing, CMessageEditDlg::kOk)->text(), english ? QStringLiteral("Change") : QStringLiteral("Modifica"));
        EXPECT_TRUE(HasNoClippedText(existing));
        SaveScreenshot(existing, QStringLiteral("messageeditdlg_existing") + (english ? QStringLiteral("_en") : QStringLiteral("_it")));
    }
    // Puts Italian back after the English pass, so later tests that expect Italian texts are not
    // affected.
    SetLanguage(kLanguageItalian);
}

TEST(MessageEditDlgTest, TheTextIsRequiredAndCutToItsColumn)
{
    SetLanguage(kLanguageItalian);
    CMessageEditDlg dialog;
    dialog.show();
    dialog.findChild<QLineEdit*>(QStringLiteral("1257"))->setText(QStringLiteral("Reception"));
    // The sender is filled but the text area is left empty, so the single box recorded here is the
    // one about missing required data.
    MessageBoxRecorder boxes;
    Button(dialog, CMessageEditDlg::kOk)->click();
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].text, QStringLiteral("Mancano alcuni dati obbligatori"));
    EXPECT_EQ(boxes.Seen()[0].title, QStringLiteral("Lodgix"));
    EXPECT_EQ(boxes.Seen()[0].icon, QMessageBox::Critical);
    // A refused OK leaves the dialog open and its result at 0, neither Accepted nor Rejected.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);

    // 600 characters is more than the text column holds; the check on Text() below shows the text
    // is cut to kTextLength rather than refused.
    dialog.findChild<QPlainTextEdit*>(QStringLiteral("1259"))->setPlainText(QString(600, u'x'));
    Button(dialog, CMessageEditDlg::kOk)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.From(), QStringLiteral("Reception"));
    EXPECT_EQ(dialog.Text().size(), CMessageEditDlg::kTextLength);
    // The sender field is limited to 63 characters on the widget itself.
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("1257"))->maxLength(), 63);
}

class MessageListDlgTest : public HotelDbTest {
protected:
    void SetUp() override
    {
        HotelDbTest::SetUp();
        // When the backend for this parameter cannot run, the setup stops here and touches no
        // database.
        if (IsSkipped())
            return;
        SetLanguage(kLanguageItalian);
        m_hotelId = PrepareHotel();
        // Two operators: m_writer is the author of every message, m_reader is the one the dialog
        // is opened for, so a save can be told apart from the original author.
        ASSERT_EQ(Db().InsertOperator(QStringLiteral("mario"), QStringLiteral("pw"), false, m_writer), kNoError);
        ASSERT_EQ(Db().InsertOperator(QStringLiteral("lucia"), QStringLiteral("pw"), false, m_reader), kNoError);
        RoomRecord room;
        room.label = QStringLiteral("101");
        ASSERT_EQ(Db().InsertRoom(m_hotelId, room), kNoError);
        // The room is read back because InsertRoom's record is local; m_rooms supplies the room id
        // and label the dialog needs.
        ASSERT_EQ(Db().LoadRooms(m_hotelId, m_rooms), kNoError);
        m_stay = Stay();
        m_other = Stay();
        // Three messages go to the stay the dialog shows and one to a second stay in the same
        // room, so the list can be checked for leaving out the other stay's message.
        for (const char* text : {"uno", "due", "tre"})
            m_ids.push_back(Message(m_stay, QString::fromLatin1(text)));
        Message(m_other, QStringLiteral("di un'altra camera"));
    }

    int Stay()
    {
        CheckInRecord stay;
        stay.roomId = m_rooms[0].id;
        stay.startDate = OleDate(2024, 3, 8);
        stay.endDate = OleDate(2024, 3, 12);
        stay.checkInDate = OleDate(2024, 3, 8, 15, 0, 0);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return void and cannot be used
        // in a function that returns int.
        EXPECT_EQ(Db().InsertCheckIn(m_hotelId, stay), kNoError);
        // InsertCheckIn writes the new id back into the record; this value becomes m_stay or
        // m_other.
        return stay.checkInId;
    }

    int Message(int stay, const QString& text)
    {
        MessageRecord message;
        message.checkInId = stay;
        message.userId = m_writer;
        message.from = QStringLiteral("Reception");
        message.text = text;
        EXPECT_EQ(Db().InsertMessage(m_hotelId, message), kNoError);
        // As with Stay(), the new id comes back in the record; the three ids for m_stay are kept
        // in m_ids.
        return message.messageId;
    }

    std::unique_ptr<CMessageListDlg> Dialog()
    {
        // The dialog is given m_reader as the current operator, the room list, the stay and the
        // room id, and it is shown so visibility and layout checks work.
        auto dialog = std::make_unique<CMessageListDlg>(Db(), m_hotelId, m_reader, m_rooms, m_stay, m_rooms[0].id);
        dialog->show();
        return dialog;
    }

    void SelectRows(CMessageListDlg& dialog, std::initializer_list<int> rows)
    {
        // Clearing first makes the selection exactly the rows given; each setSelected changes the
        // selection, which is what enables or disables the Open and Delete buttons.
        dialog.List()->clearSelection();
        for (const int row : rows)
            dialog.List()->topLevelItem(row)->setSelected(true);
    }

    QStringList Texts(CMessageListDlg& dialog)
    {
        QStringList texts;
        for (int row = 0; row < dialog.List()->ItemCount(); ++row)
            texts << dialog.List()->ItemText(row, 2);
        // Sorted so comparisons do not depend on the order in which the list shows its rows.
        texts.sort();
        return texts;
    }

    MessageRecord Stored(int id)
    {
        std::vector<MessageRecord> messages;
        // LoadMessages leaves out hidden messages (four inserted, one hidden, three returned in
        // AMessageReadAndCancelledIsHiddenOnYes), so finding an id here means the message is still
        // to be read.
        EXPECT_EQ(Db().LoadMessages(m_hotelId, messages), kNoError);
        for (const MessageRecord& message : messages)
            if (message.messageId == id)
                return message;
        // An id that is not found yields a default record, whose messageId does not equal the id
        // being checked, so the caller's comparison fails.
        return {};
    }

    int m_hotelId = 0;
    int m_writer = 0;
    int m_reader = 0;
    std::vector<RoomRecord> m_rooms;
    int m_stay = 0;
    int m_other = 0;
    std::vector<int> m_ids;
};

TEST_P(MessageListDlgTest, ListsTheStaysMessagesAndEnablesTheButtonsBySelection)
{
    auto dialog = Dialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Lista messaggi Camera 101"));
    EXPECT_EQ(Texts(*dialog), QStringList({"due", "tre", "uno"}));  // not the other stay's
    EXPECT_EQ(dialog->List()->ItemText(0, 1), QStringLiteral("Reception"));
    EXPECT_EQ(dialog->List()->ItemText(0, 3), QStringLiteral("mario"));
    QPushButton* open = Button(*dialog, CMessageListDlg::kOpen);
    QPushButton* remove = Button(*dialog, CMessageListDlg::kDelete);
    // Open needs exactly one selected row and Delete at least one: no selection disables both, one
    // row enables both, and rows 0 and 2 together enable only Delete.
    EXPECT_FALSE(open->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    SelectRows(*dialog, {0});
    EXPECT_TRUE(open->isEnabled());
    EXPECT_TRUE(remove->isEnabled());
    SelectRows(*dialog, {0, 2});
    EXPECT_FALSE(open->isEnabled());
    EXPECT_TRUE(remove->isEnabled());

    // Elimina hides the selected ones after the question.
    ModalAnswerer answer([](QDialog* box) { PressButton(box, QMessageBox::Yes); });
    // With rows 0 and 2 selected, row 1 is the only message that must survive the removal.
    const QString kept = dialog->List()->ItemText(1, 2);
    remove->click();
    EXPECT_EQ(answer.Count(), 1);
    EXPECT_EQ(Texts(*dialog), QStringList({kept}));
    // After the removal nothing is selected, so Delete is disabled again.
    EXPECT_FALSE(remove->isEnabled());
}

TEST_P(MessageListDlgTest, MessagesTheDatabaseWillNotAllHideAreToldAndNoneIsHidden)
{
    auto dialog = Dialog();
    SelectRows(*dialog, {0, 1, 2});
    // The database refuses to hide one of them.
    const QString table = HotelTableName(HotelTable::kRoomMessages, m_hotelId);
    // Hiding is an UPDATE, so a BEFORE UPDATE trigger on the second message's id makes one of the
    // three hides fail. SQLite takes the condition in the trigger; PostgreSQL needs a plpgsql
    // function that raises and a per-row trigger that calls it.
    const QString sql =
        GetParam() == DbBackend::kSqlite
            ? QStringLiteral("CREATE TRIGGER refuse_one BEFORE UPDATE ON %1 WHEN OLD.MessageID = %2 "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END")
            : QStringLiteral("CREATE OR REPLACE FUNCTION refuse_write() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                             "'refused'; END $$ LANGUAGE plpgsql; CREATE TRIGGER refuse_one BEFORE UPDATE ON %1 "
                             "FOR EACH ROW WHEN (OLD.MessageID = %2) EXECUTE FUNCTION refuse_write()");
    // OpenRecordset runs the DDL; the recordset is closed at once, since the statement returns no
    // rows.
    ASSERT_EQ(Db().OpenRecordset(sql.arg(table).arg(m_ids[1])), kNoError) << Db().LastError().toStdString();
    Db().CloseRecordset();
    QStringList boxes;
    {
        // The answerer lives only inside these braces, so it takes just the boxes opened by the
        // click.
        ModalAnswerer answer([&boxes](QDialog* box) {
            boxes << qobject_cast<QMessageBox*>(box)->text();
            PressButton(box, QMessageBox::Yes);
        });
        Button(*dialog, CMessageListDlg::kDelete)->click();
    }
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("Confermi l'eliminazione dei messaggi selezionati"),
                                  QStringLiteral("Errore esecuzione query database")}));
    // The failure on one message undoes the hiding of all: the list keeps its three rows and
    // Stored still finds each id.
    EXPECT_EQ(Texts(*dialog), QStringList({"due", "tre", "uno"})) << "the list as it was";
    for (const int id : m_ids)
        EXPECT_EQ(Stored(id).messageId, id) << "still to be read";
}

// A refusal met after a first message was hidden is told once the transaction has ended: no message is
// held while the box waits for the user (another desk, and the server's idle limit, would wait on it).
TEST_P(MessageListDlgTest, ARefusedHideHoldsNoMessageWhileItsErrorShows)
{
    auto dialog = Dialog();
    SelectRows(*dialog, {0, 1, 2});
    const QString table = HotelTableName(HotelTable::kRoomMessages, m_hotelId);
    // The catalog helper is armed for UPDATE on the messages table, and the table is first checked
    // to be unlocked.
    ASSERT_TRUE(Catalog().RefuseSecondWrite(table, QStringLiteral("UPDATE")));
    ASSERT_TRUE(Catalog().NoTransactionHolds(table));
    // The first box, the confirmation, gets Yes; the second, the error, checks that no transaction
    // holds the table at the moment it shows, and only then gets Ok.
    ModalScript script({ModalScript::Yes(), [&](QDialog* box) {
                            EXPECT_TRUE(Catalog().NoTransactionHolds(table)) << "a message held while the box shows";
                            PressButton(box, QMessageBox::Ok);
                        }});
    Button(*dialog, CMessageListDlg::kDelete)->click();
    EXPECT_EQ(script.Boxes(), (QStringList{QStringLiteral("Confermi l'eliminazione dei messaggi selezionati"),
                                           QStringLiteral("Errore esecuzione query database")}));
    EXPECT_EQ(Texts(*dialog), QStringList({"due", "tre", "uno"})) << "the list as it was";
    for (const int id : m_ids)
        EXPECT_EQ(Stored(id).messageId, id) << "still to be read";
}

TEST_P(MessageListDlgTest, AMessageReadAndCancelledIsHiddenOnYes)
{
    auto dialog = Dialog();
    SelectRows(*dialog, {0});
    const QString read = dialog->List()->ItemText(0, 2);
    QStringList seen;
    ModalAnswerer answer([&seen](QDialog* modal) {
        seen << modal->windowTitle();
        // The confirmation that follows the edit dialog is a QMessageBox and is answered Yes; any
        // other modal is the edit dialog, whose text is recorded before its 1263 button is
        // clicked.
        if (auto box = qobject_cast<QMessageBox*>(modal)) {
            seen << box->text();
            PressButton(box, QMessageBox::Yes);
        } else {
            seen << modal->findChild<QPlainTextEdit*>(QStringLiteral("1259"))->toPlainText();
            modal->findChild<QPushButton*>(QStringLiteral("1263"))->click();
        }
    });
    Button(*dialog, CMessageListDlg::kOpen)->click();
    // The title is the change form's, the text is the one in row 0, then the box with the
    // program's title asks about removing the message from those to read.
    EXPECT_EQ(seen, QStringList({"Modifica messaggio", read, "Lodgix",
                                 "Eliminare il messaggio dalla lista dei messaggi da leggere?"}));
    EXPECT_EQ(dialog->List()->ItemCount(), 2);
    EXPECT_FALSE(Texts(*dialog).contains(read));
    // Hidden, not deleted: the row is still in the table.
    std::vector<MessageRecord> visible;
    ASSERT_EQ(Db().LoadMessages(m_hotelId, visible), kNoError);
    // Four messages were inserted and one is now hidden, so LoadMessages returns three.
    EXPECT_EQ(visible.size(), 3u);
}

TEST_P(MessageListDlgTest, SavingAnOpenedMessageDatesItNowByTheOperator)
{
    // The database clock is fixed at kSaved, so the date the save writes can be compared exactly.
    Db().SetClock([] { return OleDate::FromDateTime(kSaved); });
    auto dialog = Dialog();
    SelectRows(*dialog, {0});
    // The row's item data holds the message id.
    const int id = static_cast<int>(dialog->List()->ItemData(0));
    ModalAnswerer answer([](QDialog* modal) {
        modal->findChild<QPlainTextEdit*>(QStringLiteral("1259"))->setPlainText(QStringLiteral("cambiato"));
        modal->findChild<QPushButton*>(QStringLiteral("1262"))->click();
    });
    Button(*dialog, CMessageListDlg::kOpen)->click();
    EXPECT_EQ(answer.Count(), 1);
    const MessageRecord stored = Stored(id);
    EXPECT_EQ(stored.text, QStringLiteral("cambiato"));
    // The stored author becomes m_reader, the operator the list was opened for, not m_writer who
    // inserted it; the stay is unchanged.
    EXPECT_EQ(stored.userId, m_reader);
    EXPECT_EQ(stored.checkInId, m_stay);
    EXPECT_EQ(stored.date.ToDateTime(), kSaved);
    EXPECT_TRUE(Texts(*dialog).contains(QStringLiteral("cambiato")));
}

// Another desk hides the message while this desk has it open: this desk's text is refused with the message
// of a removal at another workstation, and the message stays hidden.
TEST_P(MessageListDlgTest, AMessageHiddenAtAnotherDeskWhileOpenIsNotShownAgain)
{
    auto dialog = Dialog();
    SelectRows(*dialog, {0});
    const int id = static_cast<int>(dialog->List()->ItemData(0));
    QStringList boxes;
    ModalAnswerer answer([&](QDialog* modal) {
        if (auto box = qobject_cast<QMessageBox*>(modal)) {
            boxes << box->text();
            PressButton(box, QMessageBox::Ok);
            return;
        }
        // Before this desk saves, a second connection removes the same message, so the save meets
        // a message that is no longer there.
        EXPECT_EQ(Connect()->DeleteMessage(m_hotelId, id), kNoError);
        modal->findChild<QPlainTextEdit*>(QStringLiteral("1259"))->setPlainText(QStringLiteral("cambiato"));
        modal->findChild<QPushButton*>(QStringLiteral("1262"))->click();
    });
    Button(*dialog, CMessageListDlg::kOpen)->click();
    // The only box is the string-table text with id 60001.
    EXPECT_EQ(boxes, QStringList{LoadResString(60001)});
    std::vector<MessageRecord> visible;
    ASSERT_EQ(Db().LoadMessages(m_hotelId, visible), kNoError);
    // The message stays absent from LoadMessages, and the refused text never reaches the list.
    EXPECT_TRUE(std::none_of(visible.begin(), visible.end(), [&](const MessageRecord& m) { return m.messageId == id; }));
    EXPECT_FALSE(Texts(*dialog).contains(QStringLiteral("cambiato")));
}

TEST_P(MessageListDlgTest, ScreenshotsInBothLanguages)
{
    for (const int language : {kLanguageItalian, kLanguageEnglish}) {
        SetLanguage(language);
        auto dialog = Dialog();
        // Row 1 is selected so the picture shows a selection with both buttons enabled.
        SelectRows(*dialog, {1});
        EXPECT_TRUE(HasNoClippedText(*dialog));
        SaveScreenshot(*dialog, QStringLiteral("messagelistdlg") +
                                    (language == kLanguageEnglish ? QStringLiteral("_en") : QStringLiteral("_it")));
    }
    // Italian is restored for the tests that follow.
    SetLanguage(kLanguageItalian);
}

// Runs every TEST_P of the fixture once per database backend; GetParam() in them gives the
// DbBackend.
INSTANTIATE_DB_TEST(MessageListDlgTest);

}  // namespace
}  // namespace lodgix
