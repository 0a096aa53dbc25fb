// The address book dialog over the catalog of both backends, with contacts of this and of another
// workstation: which buttons a selection allows, what each command does and says, and the list after it.
#include "contactmanagerdlg.h"

#include "callcontactdlg.h"
#include "contactdialogsfixture.h"
#include "contacteditdlg.h"
#include "contactimportdlg.h"
#include "engineerrorcode.h"
#include "stringtable.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace consolewindows;

// Fixture helpers for the address book tests, all built on the base fixture's Find and List
// accessors. Each helper reads or drives a CContactManagerDlg through its child widgets, found by
// id, or through its list, so the tests can compare plain strings rather than widget state.
class ContactManagerDlgTest : public ContactDialogsTest {
protected:
    // The state of the four buttons: "E" enabled, "-" disabled for Modifica, Elimina, lock, share, then
    // the captions of lock and share when they are enabled.
    static QString Buttons(CContactManagerDlg& dialog)
    {
        QString state;
        // The order of these ids fixes the order of the four letters. For example, "EE-E" means
        // Modifica and Elimina are enabled, lock is disabled and share is enabled.
        for (int id : {CContactManagerDlg::kEdit, CContactManagerDlg::kDelete, CContactManagerDlg::kLock,
                       CContactManagerDlg::kShare})
            state += Find<QPushButton>(dialog, id)->isEnabled() ? u'E' : u'-';
        // A disabled button contributes an empty caption, so the captions part of the string
        // describes only buttons the selection allows.
        const auto caption = [&dialog](int id) {
            auto button = Find<QPushButton>(dialog, id);
            return button->isEnabled() ? button->text() : QString();
        };
        // A full result reads like "EEEE Blocca/Non condividere": four state letters, a space,
        // then the lock caption and the share caption split by '/'.
        return state + u' ' + caption(CContactManagerDlg::kLock) + u'/' + caption(CContactManagerDlg::kShare);
    }
    // Searches every book by name and returns the row of a name and owner.
    static int RowOf(CContactManagerDlg& dialog, const QString& name, const QString& owner)
    {
        // A linear scan over column 0 (name) and column 16 (owner), the same columns Listed reads
        // as name and owner. Two contacts with one name are told apart only by their owner.
        for (int row = 0; row < dialog.List().ItemCount(); ++row)
            if (dialog.List().ItemText(row, 0) == name && dialog.List().ItemText(row, 16) == owner)
                return row;
        // A missing row records a non-fatal failure and returns row 0. The test therefore goes on,
        // and its later steps act on the first row.
        ADD_FAILURE() << name.toStdString() << " of " << owner.toStdString();
        return 0;
    }
    static void SearchBoth(CContactManagerDlg& dialog)
    {
        // Book index 2 is chosen before OnSearch so the search covers both books. The five-row
        // assertion in the first test depends on this, since the private contact is listed too.
        Find<QComboBox>(dialog, CContactManagerDlg::kBook)->setCurrentIndex(2);
        dialog.OnSearch();
    }
    // Runs a command, answering its boxes Yes and its contact editor with `editor`, and returns the
    // boxes' texts.
    static QStringList RunAnswered(const std::function<void()>& command,
                                   const std::function<void(QDialog*)>& editor = {})
    {
        QStringList texts;
        // Every modal dialog the command opens reaches this callback. A message box is recorded
        // and answered Yes. Any other modal is handed to `editor`, but only when one was given and
        // the modal's object name is "192"; other modals get no action here.
        ModalAnswerer answers([&texts, &editor](QDialog* modal) {
            if (auto box = qobject_cast<QMessageBox*>(modal)) {
                texts << box->text();
                PressButton(box, QMessageBox::Yes);
            } else if (editor && modal->objectName() == QStringLiteral("192")) {
                editor(modal);
            }
        });
        // The command runs while the answerer is in scope. The texts are appended in the order the
        // boxes appeared.
        command();
        return texts;
    }
    // The listing of the dialog's rows: name|owner|shared|editable|home number.
    static std::vector<std::string> Listed(CContactManagerDlg& dialog)
    {
        std::vector<std::string> listing;
        for (int row = 0; row < dialog.List().ItemCount(); ++row) {
            // Each entry joins columns 0, 16, 17, 18 and 8 with '|'. "X" marks a set flag and an
            // empty field an unset one. For example, "Rossi|<here>|X||061" is a shared contact of
            // this workstation that is closed to changes.
            const CSortListCtrl& list = dialog.List();
            listing.push_back(QStringList{list.ItemText(row, 0), list.ItemText(row, 16), list.ItemText(row, 17),
                                          list.ItemText(row, 18), list.ItemText(row, 8)}
                                  .join(u'|')
                                  .toStdString());
        }
        return listing;
    }
    static std::vector<std::string> Strings(const QStringList& texts)
    {
        // Converting to std::string lets the expectations compare and print the box texts as
        // std::string vectors.
        std::vector<std::string> strings;
        for (const QString& text : texts)
            strings.push_back(text.toStdString());
        return strings;
    }
};

TEST_P(ContactManagerDlgTest, SelectionsAllowWhatTheOwnershipRulesAllow)
{
    if (!Start())
        return;
    // Store takes the contact, then "shared", then "open to changes", then the owner, which
    // defaults to this workstation when omitted. The five contacts cover each mix that the case
    // names below describe.
    Store(Contact(QStringLiteral("Aperto"), QStringLiteral("061")), true, true, kOtherComputer);
    Store(Contact(QStringLiteral("Chiuso"), QStringLiteral("062")), true, false, kOtherComputer);
    Store(Contact(QStringLiteral("Privato"), QStringLiteral("063")), false, false);
    Store(Contact(QStringLiteral("Condiviso"), QStringLiteral("064")), true, true);
    Store(Contact(QStringLiteral("Bloccato"), QStringLiteral("065")), true, false);
    CContactManagerDlg dialog(m_context);
    dialog.show();
    EXPECT_EQ(dialog.List().ItemCount(), 0);  // empty until the first search
    SearchBoth(dialog);
    // Five rows show that both books were searched, the private contact included.
    ASSERT_EQ(dialog.List().ItemCount(), 5);
    const QString here = Here();
    // Single selections: another workstation's contact allows edit and delete only when it is
    // open. One of our contacts also allows share, and lock only while it is shared; the lock
    // caption is Blocca when the contact is open and Sblocca when it is closed. Multiple
    // selections: edit is off in every case; delete is on only if each row could be deleted alone;
    // lock and share are on only when the selected rows agree on that state.
    const struct {
        const char* name;
        std::vector<std::pair<QString, QString>> rows;
        const char* buttons;
    } cases[] = {
        {"nothing", {}, "---- /"},
        {"another's open contact", {{"Aperto", kOtherComputer}}, "EE-- /"},
        {"another's closed contact", {{"Chiuso", kOtherComputer}}, "---- /"},
        {"our private contact", {{"Privato", here}}, "EE-E /Condividi con tutti"},
        {"our shared open contact", {{"Condiviso", here}}, "EEEE Blocca/Non condividere"},
        {"our shared closed contact", {{"Bloccato", here}}, "EEEE Sblocca/Non condividere"},
        {"private and shared of ours", {{"Privato", here}, {"Condiviso", here}}, "-E-- /"},
        {"open and closed of ours", {{"Condiviso", here}, {"Bloccato", here}}, "-E-E /Non condividere"},
        // The first row (by list order) is another's open one, the second ours: both may be deleted.
        {"another's open and ours", {{"Condiviso", here}, {"Aperto", kOtherComputer}}, "-E-- /"},
        {"ours and another's closed", {{"Condiviso", here}, {"Chiuso", kOtherComputer}}, "---- /"},
    };
    for (const auto& c : cases) {
        // The selection is cleared first so each case's rows do not add to the previous case's
        // selection.
        dialog.List().clearSelection();
        for (const auto& [name, owner] : c.rows)
            dialog.List().topLevelItem(RowOf(dialog, name, owner))->setSelected(true);
        EXPECT_EQ(Buttons(dialog), QString::fromUtf8(c.buttons)) << c.name;
    }
    // A search resets the buttons and their captions.
    dialog.OnSearch();
    EXPECT_EQ(Buttons(dialog), "---- /");
    // These captions are read straight from the buttons because Buttons drops the captions of
    // disabled ones. After a search, lock reads Sblocca and share reads Condividi con tutti.
    EXPECT_EQ(Find<QPushButton>(dialog, CContactManagerDlg::kLock)->text(), "Sblocca");
    EXPECT_EQ(Find<QPushButton>(dialog, CContactManagerDlg::kShare)->text(), "Condividi con tutti");
}

TEST_P(ContactManagerDlgTest, AnotherWorkstationsOpenContactIsEditedAndDeletedInItsOwnRow)
{
    if (!Start())
        return;
    // Two shared contacts of one name, one of each workstation, both open to changes.
    Store(Contact(QStringLiteral("Hotel"), QStringLiteral("061")), true, true);
    // Both contacts have the same name, so every row below is located by its owner.
    Store(Contact(QStringLiteral("Hotel"), QStringLiteral("062")), true, true, kOtherComputer);
    CContactManagerDlg dialog(m_context);
    dialog.show();
    SearchBoth(dialog);
    const QString here = Here();

    // Editing the other workstation's one rewrites that one and keeps its owner.
    Select(dialog.List(), {RowOf(dialog, QStringLiteral("Hotel"), kOtherComputer)});
    {
        // In the contact editor, the callback types into field kEditIds[8], which the listing
        // shows as the home number, and then confirms.
        ModalAnswerer editor([](QDialog* modal) {
            Find<QLineEdit>(*modal, CContactEditDlg::kEditIds[8])->setText(QStringLiteral("+39 069"));
            Find<QPushButton>(*modal, CContactEditDlg::kOk)->click();
        });
        Find<QPushButton>(dialog, CContactManagerDlg::kEdit)->click();
        // Only one modal was answered, so the edit asked for no confirmation box.
        EXPECT_EQ(editor.Count(), 1);
    }
    // After the edit, our row keeps 061, while the other workstation's row shows 069 from the
    // typed "+39 069" and keeps its owner and both flags.
    const std::vector<std::string> edited{("Hotel|" + here + "|X|X|061").toStdString(),
                                          ("Hotel|" + kOtherComputer + "|X|X|069").toStdString()};
    EXPECT_EQ(Listed(dialog), edited);  // the list repeats the search
    // The repeated search leaves nothing selected, so every button is off.
    EXPECT_EQ(Buttons(dialog), "---- /");

    // Deleting the one shown leaves the other workstation's.
    Select(dialog.List(), {RowOf(dialog, QStringLiteral("Hotel"), here)});
    // Delete raises exactly one confirmation box, which RunAnswered answers Yes.
    EXPECT_TRUE(RunAnswered([&] { Find<QPushButton>(dialog, CContactManagerDlg::kDelete)->click(); }) ==
                QStringList{"Sei sicuro?"});
    EXPECT_EQ(Listed(dialog), std::vector<std::string>{("Hotel|" + kOtherComputer + "|X|X|069").toStdString()});
    // Only one row remains, so row 0 is the other workstation's contact. Deleting it empties both
    // the list and the store.
    Select(dialog.List(), {0});
    RunAnswered([&] { Find<QPushButton>(dialog, CContactManagerDlg::kDelete)->click(); });
    EXPECT_EQ(dialog.List().ItemCount(), 0);
    EXPECT_TRUE(Stored().isEmpty());
}

TEST_P(ContactManagerDlgTest, SharingAndLockingActOnOurContactsAndSayWhatIsRefused)
{
    if (!Start())
        return;
    Store(Contact(QStringLiteral("Rossi"), QStringLiteral("061")), false, false);
    Store(Contact(QStringLiteral("Verdi"), QStringLiteral("062")), true, true, kOtherComputer);
    Store(Contact(QStringLiteral("Bianchi"), QStringLiteral("063")), true, true, kOtherComputer);
    CContactManagerDlg dialog(m_context);
    dialog.show();
    SearchBoth(dialog);
    const std::string here = Here().toStdString();
    const std::string other = kOtherComputer.toStdString();

    // Sharing moves the private contact into the shared book, closed to changes; unlocking opens it.
    Select(dialog.List(), {RowOf(dialog, QStringLiteral("Rossi"), Here())});
    Find<QPushButton>(dialog, CContactManagerDlg::kShare)->click();
    // The repeated search lists the rows by name: Bianchi, Rossi, Verdi. Rossi shows as shared
    // with an empty editable column.
    EXPECT_EQ(Listed(dialog), (std::vector<std::string>{"Bianchi|" + other + "|X|X|063", "Rossi|" + here + "|X||061",
                                                        "Verdi|" + other + "|X|X|062"}));
    // Each command repeats the search and leaves nothing selected, so Rossi is selected again
    // before the buttons are read.
    Select(dialog.List(), {RowOf(dialog, QStringLiteral("Rossi"), Here())});
    EXPECT_EQ(Buttons(dialog), "EEEE Sblocca/Non condividere");
    Find<QPushButton>(dialog, CContactManagerDlg::kLock)->click();
    Select(dialog.List(), {RowOf(dialog, QStringLiteral("Rossi"), Here())});
    // After the unlock, the lock button offers Blocca instead of Sblocca.
    EXPECT_EQ(Buttons(dialog), "EEEE Blocca/Non condividere");
    Find<QPushButton>(dialog, CContactManagerDlg::kShare)->click();
    // Unsharing returns Rossi to the private book. In the stored text both of its flags are now
    // empty.
    EXPECT_EQ(Stored(), (QStringList{"Bianchi|" + kOtherComputer + "|X|X|063", "Rossi|" + Here() + "|||061",
                                     "Verdi|" + kOtherComputer + "|X|X|062"}));

    // 56: the edited number belongs to another contact of the book.
    Select(dialog.List(), {RowOf(dialog, QStringLiteral("Verdi"), kOtherComputer)});
    // This builds an editor callback that types the given home number into the contact editor and
    // presses OK.
    const auto homeNumber = [](const char* number) {
        return [number](QDialog* modal) {
            Find<QLineEdit>(*modal, CContactEditDlg::kEditIds[8])->setText(QString::fromUtf8(number));
            Find<QPushButton>(*modal, CContactEditDlg::kOk)->click();
        };
    };
    // Giving Verdi the number 063, which Bianchi already has, is refused with a single box that
    // names both contacts.
    QStringList texts = RunAnswered([&] { dialog.OnEdit(); }, homeNumber("063"));
    EXPECT_EQ(Strings(texts), std::vector<std::string>{"Impossibile inserire o aggiornare o rimuovere il contatto Verdi "
                                                       "in quanto uno dei numeri immessi risulta appartenente al "
                                                       "contatto Bianchi\""});

    // 57 and 54: the other workstation closed its contacts after the search; each row has its box and
    // the rows after a refused one are still done.
    Store(Contact(QStringLiteral("Neri"), QStringLiteral("064")), false, false);
    // The rows come from this search. The saves below happen behind the dialog, so it still shows
    // Verdi and Bianchi as open.
    dialog.OnSearch();
    // Each of the other workstation's contacts is saved again under its own name and number. The
    // final listing shows that these saves leave both contacts closed to changes.
    m_database->SetComputerName(kOtherComputer);
    QString found;
    for (const char* name : {"Verdi", "Bianchi"})
        ASSERT_EQ(m_database->SaveContact(Contact(QString::fromUtf8(name), name[0] == 'V' ? "062" : "063"), true,
                                          false, true, QString::fromUtf8(name), found),
                  kNoError);
    // This workstation's name is restored so the dialog's next commands act as this workstation.
    m_database->SetComputerName(ComputerName());
    Select(dialog.List(), {RowOf(dialog, QStringLiteral("Verdi"), kOtherComputer)});
    // The refusal names the workstation that closed the contact.
    texts = RunAnswered([&] { dialog.OnEdit(); }, homeNumber("062"));
    EXPECT_EQ(Strings(texts), std::vector<std::string>{"Impossibile inserire o aggiornare o rimuovere il contatto "
                                                       "Verdi in quanto è stato reso non modificabile da " + other + "\""});
    Select(dialog.List(), {RowOf(dialog, QStringLiteral("Bianchi"), kOtherComputer),
                           RowOf(dialog, QStringLiteral("Neri"), Here())});
    // Bianchi comes first and is refused, yet Neri is still deleted. The texts are therefore one
    // confirmation followed by one refusal box.
    texts = RunAnswered([&] { dialog.OnDelete(); });
    EXPECT_EQ(Strings(texts), (std::vector<std::string>{"Sei sicuro?", "Impossibile inserire o aggiornare o rimuovere il "
                                                        "contatto Bianchi in quanto è stato reso non modificabile da " +
                                                            other + "\""}));
    // Neri is gone; Bianchi and Verdi remain but are now closed, and Rossi stays private.
    EXPECT_EQ(Listed(dialog), (std::vector<std::string>{"Bianchi|" + other + "|X||063", "Rossi|" + here + "|||061",
                                                        "Verdi|" + other + "|X||062"}));
}

TEST_P(ContactManagerDlgTest, AddContactsRunsTheImportAndTheListShowsWhatItAdded)
{
    if (!Start())
        return;
    Store(Contact(QStringLiteral("Rossi"), QStringLiteral("061")), false, false);
    CContactManagerDlg dialog(m_context);
    dialog.show();
    SearchBoth(dialog);
    // The import dialog: a contact of the mail contacts added to the shared book.
    PlaceContactsFile(ContactSource::kMailContactsName, QStringLiteral("contacts.csv"),
                      "Name,Mobile Phone\r\nVerdi,333 1\r\n");
    // Inside the import dialog, the callback loads the file, selects its first row and adds it to
    // the address book. Any other modal is left alone.
    ModalAnswerer answers([](QDialog* modal) {
        if (auto import = qobject_cast<CContactImportDlg*>(modal)) {
            import->OnImport();
            Select(import->List(), {0});
            import->OnAddToAddressBook();
        }
    });
    // The button opens the import dialog as a modal. By the time the click returns, the manager's
    // list already shows the added contact.
    Find<QPushButton>(dialog, CContactManagerDlg::kAddContacts)->click();
    EXPECT_EQ(answers.Count(), 1);
    // There are two rows: Rossi first, then the imported Verdi.
    ASSERT_EQ(dialog.List().ItemCount(), 2);
    EXPECT_EQ(dialog.List().ItemText(1, 0), "Verdi");
    // The imported "333 1" appears in column 10 as "3331", with its space removed.
    EXPECT_EQ(dialog.List().ItemText(1, 10), "3331");
    EXPECT_EQ(dialog.List().ItemText(1, 17), "X");
    EXPECT_EQ(Buttons(dialog), "---- /");
}

// The address book and the call-contact dialog: a search that fails shows the error box with its code,
// not an empty list as if nothing matched.
TEST_P(ContactManagerDlgTest, AFailedSearchShowsTheErrorAndNotAnEmptyList)
{
    if (!Start())
        return;
    Store(Contact(QStringLiteral("Rossi"), QStringLiteral("0612")), true, true);
    CContactManagerDlg manager(m_context);
    CCallContactDlg caller(m_context);
    // Each dialog runs the same search twice. The first run is on the intact catalog, where no box
    // may appear; the second comes after the table is dropped.
    const std::vector<std::pair<QDialog*, std::function<void()>>> searches = {
        {&manager, [&] { SearchBoth(manager); }}, {&caller, [&] { caller.OnSearch(); }}};
    for (const auto& [dialog, search] : searches) {
        MessageBoxRecorder none;
        search();
        // The dialog's class name shows which of the two searches failed the expectation.
        EXPECT_TRUE(none.Seen().empty()) << dialog->metaObject()->className();
    }
    // Dropping the AddressBook table makes every later search statement fail.
    ASSERT_EQ(m_database->OpenRecordset(QStringLiteral("DROP TABLE AddressBook")), kNoError);
    for (const auto& [dialog, search] : searches) {
        MessageBoxRecorder boxes;
        search();
        // Exactly one box is allowed per failed search, so the dialog must not also report an
        // empty result.
        ASSERT_EQ(boxes.Seen().size(), 1u) << dialog->metaObject()->className();
        EXPECT_EQ(boxes.Seen()[0].title, QStringLiteral("Fonivra"));
        EXPECT_EQ(boxes.Seen()[0].icon, QMessageBox::Critical);
        // Only the start of the text is compared: the resource string at 15000 +
        // kDbStatementFailed, whatever the box appends after it.
        EXPECT_TRUE(boxes.Seen()[0].text.startsWith(LoadResString(15000 + kDbStatementFailed)))
            << boxes.Seen()[0].text.toStdString();
    }
}

TEST_P(ContactManagerDlgTest, ShowsWholeInBothLanguages)
{
    if (!Start())
        return;
    Store(Contact(QStringLiteral("Rossi"), QStringLiteral("061")), true, true);
    Store(Contact(QStringLiteral("Verdi"), QStringLiteral("062")), false, false);
    for (int language : {kLanguageItalian, kLanguageEnglish}) {
        SetLanguage(language);
        const bool english = language == kLanguageEnglish;
        // The dialog is built after SetLanguage, so its combo items, columns and title come from
        // the chosen language.
        CContactManagerDlg dialog(m_context);
        auto field = Find<QComboBox>(dialog, CContactManagerDlg::kField);
        // The field combo has nine search fields, from Name at index 0 to Numbers at index 8.
        ASSERT_EQ(field->count(), 9);
        EXPECT_EQ(field->itemText(0), english ? "Search by Name" : "Ricerca per Nome");
        EXPECT_EQ(field->itemText(8), english ? "Search by Numbers" : "Ricerca per Numeri");
        // The book combo opens on index 0; index 2 is set below so the screenshot shows both
        // books.
        EXPECT_EQ(Find<QComboBox>(dialog, CContactManagerDlg::kBook)->currentIndex(), 0);
        EXPECT_EQ(dialog.List().columnCount(), 19);
        EXPECT_EQ(dialog.windowTitle(), english ? "Contact management" : "Gestione contatti");
        dialog.show();
        Find<QComboBox>(dialog, CContactManagerDlg::kBook)->setCurrentIndex(2);
        dialog.OnSearch();
        ShowAndShoot(dialog, QStringLiteral("contactmanagerdlg_") + (english ? "en" : "it"));
    }
}

INSTANTIATE_CONSOLE_WINDOWS_TEST(ContactManagerDlgTest);

}  // namespace
