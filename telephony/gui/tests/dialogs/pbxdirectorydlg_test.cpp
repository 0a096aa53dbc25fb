// The PBX phone-book editor against Simulvex's phone book through the engine Pultex in simulation, on
// SQLite and PostgreSQL: the books and their ranges, reading, writing address-book numbers, the requests
// each position takes, deleting and modifying, cancel and a silent PBX in the middle of a read, and the
// saved list.
#include "clippedtextcheck.h"
#include "consolewindowsfixture.h"
#include "language.h"
#include "numericedit.h"
#include "pbxdirectorydlg.h"
#include "progressdlg.h"
#include "sortlistctrl.h"
#include "stringtable.h"
#include "widgettesting.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

using namespace consolewindows;

// Timeout passed as the last argument of every engine client read and write the helpers make.
constexpr int kSeconds = 6;
// Simulvex's books: 32 common positions, 16 personal ones per extension, a global book of 16.
constexpr int kCommon = 32;
// Personal positions are numbered in the dialog after the common ones, so this station's book
// shows as 32 to 47.
constexpr int kPersonal = 16;

// Starts the simulated PBX and engine through the base fixture and loads the installation settings
// the dialog's context needs. Its helpers drive the dialog's widgets by numeric object name, and
// read or write the PBX's books directly through the engine client without going through the
// dialog.
class PbxDirectoryTest : public ConsoleWindowsTest {
protected:
    // Each test calls this first and repeats the skip and fatal-failure check itself, since
    // returning here cannot end the caller. The settings are owned by the fixture and only their
    // pointer goes into the context, so they outlive every dialog opened.
    void Start(const SimulvexModel& model = {})
    {
        StartOn(model);
        if (IsSkipped() || HasFatalFailure())
            return;
        m_installation = std::make_unique<InstallationSettings>();
        m_installation->Load();
        ASSERT_TRUE(m_installation->IsLoaded());
        m_context.installation = m_installation.get();
    }
    // Some tests switch to English, and later tests expect Italian texts, so the language is put
    // back after each one.
    void TearDown() override
    {
        SetLanguage(kLanguageItalian);
        ConsoleWindowsTest::TearDown();
    }

    // Calls OnInitDialog directly instead of showing the dialog, so the PBX and database reads of
    // initialisation finish before the test goes on. A failed init is recorded as a test failure,
    // but the dialog is still returned.
    std::unique_ptr<CPbxDirectoryDlg> Open()
    {
        auto dialog = std::make_unique<CPbxDirectoryDlg>(m_context);
        EXPECT_TRUE(dialog->OnInitDialog());
        return dialog;
    }
    // A widget's object name is its control id written as decimal text. A missing widget fails the
    // test with the id in the message and yields null.
    template <typename Widget>
    static Widget* Get(QWidget& dialog, int id)
    {
        auto widget = dialog.findChild<Widget*>(QString::number(id));
        EXPECT_NE(widget, nullptr) << id;
        return widget;
    }
    static void Click(QWidget& dialog, int id) { Get<QPushButton>(dialog, id)->click(); }
    static CSortListCtrl& Positions(QWidget& dialog) { return *Get<CSortListCtrl>(dialog, CPbxDirectoryDlg::kPositions); }
    // The listed positions as "position number name".
    static QStringList Listed(QWidget& dialog)
    {
        QStringList rows;
        CSortListCtrl& list = Positions(dialog);
        for (int row = 0; row < list.ItemCount(); ++row)
            rows << QStringList{list.ItemText(row, 0), list.ItemText(row, 1), list.ItemText(row, 2)}.join(u' ').trimmed();
        return rows;
    }
    // Both ends are set before Read is clicked. The range is inclusive: 2 to 6 lists positions 3
    // and 5 when only they are filled.
    static void ReadRange(QWidget& dialog, int first, int last)
    {
        Get<CNumericEdit>(dialog, CPbxDirectoryDlg::kFirst)->SetValue(first);
        Get<CNumericEdit>(dialog, CPbxDirectoryDlg::kLast)->SetValue(last);
        Click(dialog, CPbxDirectoryDlg::kRead);
    }
    // Types a position into the write position edit and commits it with Enter, as the operator does.
    static void TypePosition(QWidget& dialog, int position)
    {
        auto edit = Get<CNumericEdit>(dialog, CPbxDirectoryDlg::kPosition);
        // Selecting all first makes the typed digits replace the current value instead of being
        // added to it.
        edit->selectAll();
        QTest::keyClicks(edit, QString::number(position));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    static void Select(CSortListCtrl& list, std::initializer_list<int> rows)
    {
        // Clearing first makes the selection exactly the given rows, counted in the list's current
        // order.
        list.clearSelection();
        for (int row : rows)
            list.topLevelItem(row)->setSelected(true);
    }

    // The position is narrowed to one byte, so this helper reaches only common positions 0 to 255.
    void WriteCommon(int position, const char* number)
    {
        ASSERT_EQ(m_client->WriteDirectoryPosition(kPbx, static_cast<std::uint8_t>(position), number, kSeconds), kNoError);
    }
    // The book is an extension number or PbxDirectory::kGlobalBook. The position is counted inside
    // that book, not offset by the common size as the dialog shows it: entry 2 of this station
    // lists as 34.
    void WriteEntry(int book, int position, const char* number)
    {
        ASSERT_EQ(m_client->WriteDirectoryEntry(kPbx, static_cast<std::uint8_t>(book), static_cast<std::uint16_t>(position),
                                                number, kSeconds),
                  kNoError);
    }
    QString ReadCommon(int position)
    {
        std::string number;
        // A failed read is recorded as a test failure, and whatever number holds is still
        // returned; an empty position gives an empty string.
        EXPECT_EQ(m_client->ReadDirectoryPosition(kPbx, static_cast<std::uint8_t>(position), number, kSeconds), kNoError);
        return QString::fromStdString(number);
    }
    QString ReadEntry(int book, int position)
    {
        std::string number;
        // The raw entry bytes are read only because the call takes them; the tests compare the
        // number alone.
        std::array<std::uint8_t, PbxDirectory::kEntrySize> entry{};
        EXPECT_EQ(m_client->ReadDirectoryEntry(kPbx, static_cast<std::uint8_t>(book), static_cast<std::uint16_t>(position),
                                               entry, number, kSeconds),
                  kNoError);
        return QString::fromStdString(number);
    }
    // A contact of this workstation's book with its numbers in the order home 1, home 2, mobile 1, mobile 2,
    // office 1, office 2, home fax, office fax.
    void AddContact(const QString& name, const QStringList& numbers)
    {
        // The 16 fields the database insert takes are the name, seven empty fields and then eight
        // numbers. Missing numbers are padded with empty strings.
        QStringList contact{name};
        for (int field = 1; field < 8; ++field)
            contact << QString();
        contact << numbers;
        while (contact.size() < 16)
            contact << QString();
        // PostgreSQL's catalog outlives the test: a contact of an earlier run goes first.
        ASSERT_EQ(m_database->DeleteLocalContact(name), kNoError);
        ASSERT_EQ(m_database->InsertContactFromList(contact, false, false), kNoError);
    }

    std::unique_ptr<InstallationSettings> m_installation;
};

// Runs in both languages. The read book list holds the common book and this station's book, and
// the default range is the whole common book. Only filled positions are listed, and a position
// gets the name of the contact with the same number.
TEST_P(PbxDirectoryTest, AReadRangeAddsOnlyTheFilledPositionsWithTheirNames)
{
    Start();
    if (IsSkipped() || HasFatalFailure())
        return;
    WriteCommon(3, "0612345");
    WriteCommon(5, "0298765");
    WriteEntry(kOwnExtension, 2, "333");
    AddContact(QStringLiteral("Bianchi"), {QStringLiteral("0298765")});

    for (const int language : {kLanguageItalian, kLanguageEnglish}) {
        SetLanguage(language);
        const bool english = language == kLanguageEnglish;
        std::unique_ptr<CPbxDirectoryDlg> dialog = Open();
        auto books = Get<QComboBox>(*dialog, CPbxDirectoryDlg::kReadBook);
        ASSERT_EQ(books->count(), 2);
        EXPECT_EQ(books->itemText(0), english ? QStringLiteral("Common phone book") : QStringLiteral("Rubrica comune"));
        EXPECT_EQ(books->itemText(1), m_context.ExtensionName(kOwnExtension));
        EXPECT_EQ(Get<CNumericEdit>(*dialog, CPbxDirectoryDlg::kFirst)->GetValue(), 0);
        EXPECT_EQ(Get<CNumericEdit>(*dialog, CPbxDirectoryDlg::kLast)->GetValue(), kCommon - 1);
        EXPECT_EQ(dialog->AvailableCount(), kCommon - 1);
        EXPECT_EQ(Get<QLabel>(*dialog, CPbxDirectoryDlg::kAvailable)->text(),
                  english ? QStringLiteral("Positions available: 31") : QStringLiteral("Posizioni disponibili: 31"));
        // Nothing has been read and no contact is selected yet, so the buttons that act on listed
        // positions, save or import start disabled.
        for (const int id : {CPbxDirectoryDlg::kDelete, CPbxDirectoryDlg::kModify, CPbxDirectoryDlg::kSave,
                             CPbxDirectoryDlg::kImport})
            EXPECT_FALSE(Get<QPushButton>(*dialog, id)->isEnabled()) << id;

        // Positions 2, 4 and 6 are empty and left out. Position 5 matches the contact's number and
        // shows its name.
        ReadRange(*dialog, 2, 6);
        EXPECT_EQ(Listed(*dialog), (QStringList{"3 0612345", "5 0298765 Bianchi"}));
        EXPECT_TRUE(Get<QPushButton>(*dialog, CPbxDirectoryDlg::kSave)->isEnabled());
        // The personal book follows the common one.
        books->setCurrentIndex(1);
        EXPECT_EQ(Get<CNumericEdit>(*dialog, CPbxDirectoryDlg::kFirst)->GetValue(), kCommon);
        EXPECT_EQ(Get<CNumericEdit>(*dialog, CPbxDirectoryDlg::kLast)->GetValue(), kCommon + kPersonal - 1);
        // Reading the personal book adds to the list instead of replacing it. The common rows
        // stay, and personal entry 2 shows as 32 + 2 = 34.
        Click(*dialog, CPbxDirectoryDlg::kRead);
        EXPECT_EQ(Listed(*dialog), (QStringList{"3 0612345", "5 0298765 Bianchi", "34 333"}));

        // The clipping check and the screenshot need a shown window, so the test waits until it is
        // exposed before either one.
        dialog->show();
        ASSERT_TRUE(WaitFor([&] { return dialog->windowHandle() && dialog->windowHandle()->isExposed(); }));
        EXPECT_TRUE(HasNoClippedText(*dialog));
        SaveScreenshot(*dialog, english ? QStringLiteral("pbxdirectorydlg_en") : QStringLiteral("pbxdirectorydlg_it"));
    }
}

// The selected contacts' numbers go to consecutive positions from the write position. The frames
// the simulator logs show which request form each book used.
TEST_P(PbxDirectoryTest, ContactsGoToConsecutivePositionsByTheRequestOfTheirBook)
{
    Start();
    if (IsSkipped() || HasFatalFailure())
        return;
    AddContact(QStringLiteral("Prova Alfa"), {QStringLiteral("0611"), QString(), QStringLiteral("3331")});
    AddContact(QStringLiteral("Prova Beta"), {QString(), QString(), QString(), QString(), QStringLiteral("0622")});
    std::unique_ptr<CPbxDirectoryDlg> dialog = Open();
    Get<QLineEdit>(*dialog, CPbxDirectoryDlg::kSearchText)->setText(QStringLiteral("Prova"));
    Click(*dialog, CPbxDirectoryDlg::kSearch);
    auto& contacts = *Get<CSortListCtrl>(*dialog, CPbxDirectoryDlg::kContacts);
    ASSERT_EQ(contacts.ItemCount(), 2);
    EXPECT_EQ(contacts.ItemText(0, 0), QStringLiteral("Prova Alfa"));
    Select(contacts, {0, 1});
    // Two contacts give three numbers: the first has home 1 and mobile 1 with an empty field
    // between, and the second has office 1. Empty fields are not counted.
    EXPECT_EQ(dialog->SelectedCount(), 3);
    EXPECT_EQ(Get<QLabel>(*dialog, CPbxDirectoryDlg::kSelected)->text(), QStringLiteral("Numeri selezionati: 3"));
    auto import = Get<QPushButton>(*dialog, CPbxDirectoryDlg::kImport);
    EXPECT_TRUE(import->isEnabled());

    // Too many numbers for the positions left keep "Importa" disabled.
    TypePosition(*dialog, kCommon - 2);
    // From 30 only positions 30 and 31 remain, fewer than the three selected numbers, so import
    // stays disabled. From 29, three remain.
    EXPECT_EQ(dialog->AvailableCount(), 2);
    EXPECT_FALSE(import->isEnabled());
    TypePosition(*dialog, kCommon - 3);
    EXPECT_EQ(dialog->AvailableCount(), 3);
    EXPECT_TRUE(import->isEnabled());

    // The common book: one-byte position requests.
    ASSERT_EQ(Simulvex(QStringLiteral("frames clear")).left(2), QStringLiteral("OK"));
    import->click();
    // Numbers are written in contact order and, inside a contact, in field order, so the first
    // contact's two numbers take 29 and 30.
    EXPECT_EQ(ReadCommon(29), QStringLiteral("0611"));
    EXPECT_EQ(ReadCommon(30), QStringLiteral("3331"));
    EXPECT_EQ(ReadCommon(31), QStringLiteral("0622"));
    EXPECT_EQ(Listed(*dialog), (QStringList{"29 0611 Prova Alfa", "30 3331 Prova Alfa", "31 0622 Prova Beta"}));
    QString frames = Simulvex(QStringLiteral("frames"));
    // Only whether the logged frames contain this request is checked, as text and ignoring case.
    EXPECT_TRUE(frames.contains(QStringLiteral("031D0A06010100"), Qt::CaseInsensitive)) << frames.toStdString();

    // The personal book: entry requests for this station's extension at position - C.
    Get<QComboBox>(*dialog, CPbxDirectoryDlg::kWriteBook)->setCurrentIndex(1);
    // Switching the write book to the personal one moves the write position to 32, its first
    // position, with all 16 available.
    EXPECT_EQ(Get<CNumericEdit>(*dialog, CPbxDirectoryDlg::kPosition)->GetValue(), kCommon);
    EXPECT_EQ(dialog->AvailableCount(), kPersonal);
    Select(contacts, {1});
    EXPECT_EQ(dialog->SelectedCount(), 1);
    Simulvex(QStringLiteral("frames clear"));
    import->click();
    // The dialog's position 32 is entry 0 of this station's extension.
    EXPECT_EQ(ReadEntry(kOwnExtension, 0), QStringLiteral("0622"));
    frames = Simulvex(QStringLiteral("frames"));
    EXPECT_TRUE(frames.contains(QStringLiteral("03F00100000A06020200"), Qt::CaseInsensitive)) << frames.toStdString();
    EXPECT_EQ(Listed(*dialog).last(), QStringLiteral("32 0622 Prova Beta"));
}

// Numbers of the address book as an import brings them: spaces, signs, "+" and the own country code are
// dropped as the contact editor drops them; a number the PBX's book cannot hold is refused with its box.
TEST_P(PbxDirectoryTest, AddressBookNumbersAreCleanedAndWhatTheBookCannotHoldIsRefused)
{
    Start();
    if (IsSkipped() || HasFatalFailure())
        return;
    // The expected cleaning goes like this. "+39 06 1234" loses the own country code and spaces,
    // giving 061234. "(051) 22-33" loses its signs, giving 0512233. The foreign "+44 20 7946"
    // keeps its code with "+" written as 00, giving 0044207946.
    AddContact(QStringLiteral("Prova Gamma"),
               {QStringLiteral("+39 06 1234"), QString(), QStringLiteral("(051) 22-33"), QString(),
                QStringLiteral("+44 20 7946")});
    AddContact(QStringLiteral("Prova Delta"), {QStringLiteral("*21")});
    std::unique_ptr<CPbxDirectoryDlg> dialog = Open();
    Get<QLineEdit>(*dialog, CPbxDirectoryDlg::kSearchText)->setText(QStringLiteral("Prova"));
    Click(*dialog, CPbxDirectoryDlg::kSearch);
    auto& contacts = *Get<CSortListCtrl>(*dialog, CPbxDirectoryDlg::kContacts);
    ASSERT_EQ(contacts.ItemCount(), 2);
    ASSERT_EQ(contacts.ItemText(1, 0), QStringLiteral("Prova Gamma"));
    Select(contacts, {1});
    TypePosition(*dialog, kCommon - 3);
    auto import = Get<QPushButton>(*dialog, CPbxDirectoryDlg::kImport);
    ASSERT_TRUE(import->isEnabled());
    {
        // An import whose numbers all clean to digits must show no box at all.
        MessageBoxRecorder none;
        import->click();
        EXPECT_TRUE(none.Seen().empty());
    }
    EXPECT_EQ(ReadCommon(kCommon - 3), QStringLiteral("061234"));
    EXPECT_EQ(ReadCommon(kCommon - 2), QStringLiteral("0512233"));
    EXPECT_EQ(ReadCommon(kCommon - 1), QStringLiteral("0044207946"));
    EXPECT_EQ(Listed(*dialog), (QStringList{"29 061234 Prova Gamma", "30 0512233 Prova Gamma",
                                            "31 0044207946 Prova Gamma"}));

    // This contact's only number cannot be held by the book. The import must show one box starting
    // with resource 15061's text and write nothing.
    Select(contacts, {0});
    TypePosition(*dialog, 5);
    // Position 5 is filled beforehand so the test can see that the refused import leaves it
    // unchanged.
    WriteCommon(5, "777");
    MessageBoxRecorder boxes;
    import->click();
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_TRUE(boxes.Seen()[0].text.startsWith(LoadResString(15061))) << boxes.Seen()[0].text.toStdString();
    EXPECT_EQ(ReadCommon(5), QStringLiteral("777"));
    // No row is added for the refused number, so the list keeps its three rows.
    EXPECT_EQ(Listed(*dialog).size(), 3);
}

TEST_P(PbxDirectoryTest, DeleteAndModifyAddressAPositionByItsBook)
{
    Start();
    if (IsSkipped() || HasFatalFailure())
        return;
    WriteCommon(kCommon - 1, "111");
    WriteEntry(kOwnExtension, 1, "222");
    std::unique_ptr<CPbxDirectoryDlg> dialog = Open();
    Click(*dialog, CPbxDirectoryDlg::kRead);
    Get<QComboBox>(*dialog, CPbxDirectoryDlg::kReadBook)->setCurrentIndex(1);
    Click(*dialog, CPbxDirectoryDlg::kRead);
    // Personal entry 1 lists as 33 (32 + 1), after common position 31.
    ASSERT_EQ(Listed(*dialog), (QStringList{"31 111", "33 222"}));
    CSortListCtrl& list = Positions(*dialog);
    auto modify = Get<QPushButton>(*dialog, CPbxDirectoryDlg::kModify);
    auto remove = Get<QPushButton>(*dialog, CPbxDirectoryDlg::kDelete);
    // Modify needs exactly one selected row, while Delete takes one or more.
    Select(list, {1});
    EXPECT_TRUE(modify->isEnabled());
    EXPECT_TRUE(remove->isEnabled());
    Select(list, {0, 1});
    EXPECT_FALSE(modify->isEnabled());
    EXPECT_TRUE(remove->isEnabled());

    // Position C + 1 is the personal book's position 1; C - 1 the common book's.
    for (const int row : {1, 0}) {
        Select(list, {row});
        Simulvex(QStringLiteral("frames clear"));
        // Modify opens the number editor modally. The answerer types the new number into the edit
        // named 1080, clicks the button named 1081, and counts the modals it handled.
        ModalAnswerer answer([](QDialog* editor) {
            if (auto number = editor->findChild<QLineEdit*>(QStringLiteral("1080"))) {
                number->setText(QStringLiteral("4445"));
                editor->findChild<QPushButton*>(QStringLiteral("1081"))->click();
            }
        });
        modify->click();
        EXPECT_EQ(answer.Count(), 1);
        const QString frames = Simulvex(QStringLiteral("frames"));
        // Row 1 must go out as an entry request for this station's extension and row 0 as a
        // one-byte position request, both matched as logged text.
        const QString request = row == 1 ? QStringLiteral("03F00101000404040500") : QStringLiteral("031F0404040500");
        EXPECT_TRUE(frames.contains(request, Qt::CaseInsensitive)) << frames.toStdString();
    }
    EXPECT_EQ(ReadEntry(kOwnExtension, 1), QStringLiteral("4445"));
    EXPECT_EQ(ReadCommon(kCommon - 1), QStringLiteral("4445"));
    EXPECT_EQ(Listed(*dialog), (QStringList{"31 4445", "33 4445"}));

    // Deleting both rows at once empties the list, which disables Save, and clears both positions
    // on the PBX.
    Select(list, {0, 1});
    remove->click();
    EXPECT_EQ(list.ItemCount(), 0);
    EXPECT_FALSE(Get<QPushButton>(*dialog, CPbxDirectoryDlg::kSave)->isEnabled());
    EXPECT_EQ(ReadCommon(kCommon - 1), QString());
    EXPECT_EQ(ReadEntry(kOwnExtension, 1), QString());
}

TEST_P(PbxDirectoryTest, CancelEndsTheReadAndASilentPbxEndsItWithTheBox)
{
    Start();
    if (IsSkipped() || HasFatalFailure())
        return;
    for (int position = 0; position < 5; ++position)
        WriteCommon(position, "0612");
    std::unique_ptr<CPbxDirectoryDlg> dialog = Open();
    // Cancel pressed while the first position is read.
    QTimer::singleShot(0, dialog.get(), [&] {
        ASSERT_NE(dialog->Progress(), nullptr);
        dialog->Progress()->findChild<QPushButton*>(QString::number(CProgressDlg::kCancel))->click();
    });
    Click(*dialog, CPbxDirectoryDlg::kRead);
    // Cancel lets the position being read finish, so only position 0 is listed. Afterwards the
    // progress dialog is gone and the dialog is enabled again.
    EXPECT_EQ(Listed(*dialog), QStringList{"0 0612"});
    EXPECT_EQ(dialog->Progress(), nullptr);
    EXPECT_TRUE(dialog->isEnabled());

    // The PBX falls silent before position 2: the loop ends with the error box and keeps 0 and 1.
    Positions(*dialog).DeleteAllItems();
    bool silenced = false;
    // The watcher checks the progress status on every pass of the event loop. It silences the
    // simulator once, when the status text shows that position 2 is being read.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        CProgressDlg* progress = dialog->Progress();
        if (silenced || !progress)
            return;
        if (progress->findChild<QLabel*>(QString::number(CProgressDlg::kStatus))->text() ==
            QStringLiteral("Lettura posizione 2...")) {
            silenced = Simulvex(QStringLiteral("fault silence on")).startsWith(QStringLiteral("OK"));
        }
    });
    watch.start(0);
    MessageBoxRecorder boxes;
    ReadRange(*dialog, 0, 4);
    watch.stop();
    // Silence is lifted before any assertion can stop the test, so later steps and tests find a
    // PBX that answers.
    Simulvex(QStringLiteral("fault silence off"));
    EXPECT_TRUE(silenced);
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen().front().title, QStringLiteral("Fonivra"));
    EXPECT_EQ(boxes.Seen().front().icon, QMessageBox::Critical);
    EXPECT_EQ(Listed(*dialog), (QStringList{"0 0612", "1 0612"}));
    // Positions read before the failure stay listed and can still be saved.
    EXPECT_TRUE(Get<QPushButton>(*dialog, CPbxDirectoryDlg::kSave)->isEnabled());
}

TEST_P(PbxDirectoryTest, TheListIsSavedAsTabsOrAsCsvWithTheSeparatorQuoted)
{
    SetLanguage(kLanguageItalian);  // its list separator is ";"
    Start();
    if (IsSkipped() || HasFatalFailure())
        return;
    // The name contains the Italian list separator, so the CSV line must quote it.
    AddContact(QStringLiteral("Rossi; Mario"), {QStringLiteral("0655")});
    WriteCommon(4, "0655");
    std::unique_ptr<CPbxDirectoryDlg> dialog = Open();
    ReadRange(*dialog, 4, 4);
    ASSERT_EQ(Listed(*dialog), QStringList{"4 0655 Rossi; Mario"});
    QTemporaryDir folder;
    auto contents = [&](const QString& name) {
        QFile file(folder.path() + u'/' + name);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("(none)");
    };
    // Typed with ".txt", saved with the list separator as ".csv".
    EXPECT_TRUE(dialog->SaveList(folder.path() + QStringLiteral("/rubrica.txt"), CPbxDirectoryDlg::kCsvFilter));
    EXPECT_EQ(contents(QStringLiteral("rubrica.csv")),
              QStringLiteral("Posizione;Numero;Nome\r\n4;0655;\"Rossi; Mario\"\r\n"));
    EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("/rubrica.txt")));
    // A name ending in a dot gets .txt from the tab filter. Tab-separated fields are written
    // unquoted, even when they contain the separator.
    EXPECT_TRUE(dialog->SaveList(folder.path() + QStringLiteral("/centralino."), CPbxDirectoryDlg::kTabFilter));
    EXPECT_EQ(contents(QStringLiteral("centralino.txt")),
              QStringLiteral("Posizione\tNumero\tNome\r\n4\t0655\tRossi; Mario\r\n"));

    MessageBoxRecorder boxes;
    // A folder that does not exist makes the file fail to open. SaveList then returns false after
    // exactly one error box.
    EXPECT_FALSE(dialog->SaveList(folder.path() + QStringLiteral("/missing/rubrica"), CPbxDirectoryDlg::kTabFilter));
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen().front().text, QStringLiteral("Errore nell'apertura del file selezionato"));
}

TEST_P(PbxDirectoryTest, AGlobalBookIsReadAndWrittenByEntryRequestsOfBook255)
{
    SimulvexModel model;
    // This command sets bit 0x10 of configuration byte 1, which is checked below. With that bit
    // set, both book lists offer only the global book, and its 16 positions give a last position
    // of 15.
    model.configuration = {QStringLiteral("set config 1 16")};
    Start(model);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_EQ(m_state.firstConfiguration.bytes[1] & 0x10, 0x10);
    WriteEntry(PbxDirectory::kGlobalBook, 7, "0677");
    AddContact(QStringLiteral("Gamma"), {QStringLiteral("0688")});
    std::unique_ptr<CPbxDirectoryDlg> dialog = Open();
    for (const int id : {CPbxDirectoryDlg::kReadBook, CPbxDirectoryDlg::kWriteBook}) {
        auto books = Get<QComboBox>(*dialog, id);
        ASSERT_EQ(books->count(), 1);
        EXPECT_EQ(books->itemText(0), QStringLiteral("Rubrica globale"));
    }
    EXPECT_EQ(Get<CNumericEdit>(*dialog, CPbxDirectoryDlg::kLast)->GetValue(), 15);
    EXPECT_EQ(dialog->AvailableCount(), 15);
    Click(*dialog, CPbxDirectoryDlg::kRead);
    EXPECT_EQ(Listed(*dialog), QStringList{"7 0677"});

    Get<QLineEdit>(*dialog, CPbxDirectoryDlg::kSearchText)->setText(QStringLiteral("Gamma"));
    Click(*dialog, CPbxDirectoryDlg::kSearch);
    ASSERT_EQ(Get<CSortListCtrl>(*dialog, CPbxDirectoryDlg::kContacts)->ItemCount(), 1);
    Select(*Get<CSortListCtrl>(*dialog, CPbxDirectoryDlg::kContacts), {0});
    // The import goes to the default write position 1, written as entry 1 of the global book.
    Click(*dialog, CPbxDirectoryDlg::kImport);
    EXPECT_EQ(ReadEntry(PbxDirectory::kGlobalBook, 1), QStringLiteral("0688"));
    // Rows stay in position order, so the imported position 1 comes before 7.
    EXPECT_EQ(Listed(*dialog), (QStringList{"1 0688 Gamma", "7 0677"}));
    Select(Positions(*dialog), {1});
    Click(*dialog, CPbxDirectoryDlg::kDelete);
    EXPECT_EQ(ReadEntry(PbxDirectory::kGlobalBook, 7), QString());
    EXPECT_EQ(Listed(*dialog), QStringList{"1 0688 Gamma"});
}

TEST_P(PbxDirectoryTest, ACommonBookPast256StopsAtPosition255AndAnEmptyBookOffersNoRange)
{
    SimulvexModel model;
    // The simulated common book is larger than 256 positions. The dialog caps it at 256, so the
    // last position and the write position's maximum are both 255.
    model.configuration = {QStringLiteral("set phonebook 300 0")};
    Start(model);
    if (IsSkipped() || HasFatalFailure())
        return;
    // Position 0 is filled so the test can show that an import at 255 does not wrap round onto it.
    WriteCommon(0, "0100");
    WriteCommon(254, "0254");
    AddContact(QStringLiteral("Limite Uno"), {QStringLiteral("0711")});
    AddContact(QStringLiteral("Limite Due"), {QStringLiteral("0722"), QStringLiteral("0723")});
    std::unique_ptr<CPbxDirectoryDlg> dialog = Open();
    EXPECT_EQ(dialog->CommonSize(), 256);
    EXPECT_EQ(Get<CNumericEdit>(*dialog, CPbxDirectoryDlg::kLast)->GetValue(), 255);
    EXPECT_EQ(Get<CNumericEdit>(*dialog, CPbxDirectoryDlg::kPosition)->GetMaximum(), 255);
    ReadRange(*dialog, 250, 255);
    EXPECT_EQ(Listed(*dialog), QStringList{"254 0254"});

    // Two numbers do not fit from position 255 on; one goes there and position 0 keeps its number.
    Get<QLineEdit>(*dialog, CPbxDirectoryDlg::kSearchText)->setText(QStringLiteral("Limite"));
    Click(*dialog, CPbxDirectoryDlg::kSearch);
    auto& contacts = *Get<CSortListCtrl>(*dialog, CPbxDirectoryDlg::kContacts);
    ASSERT_EQ(contacts.ItemCount(), 2);
    // From 255 one position is left. The two-number contact cannot be imported, but the one-number
    // contact can.
    TypePosition(*dialog, 255);
    EXPECT_EQ(dialog->AvailableCount(), 1);
    Select(contacts, {0});  // "Limite Due", two numbers
    EXPECT_FALSE(Get<QPushButton>(*dialog, CPbxDirectoryDlg::kImport)->isEnabled());
    Select(contacts, {1});
    ASSERT_TRUE(Get<QPushButton>(*dialog, CPbxDirectoryDlg::kImport)->isEnabled());
    Click(*dialog, CPbxDirectoryDlg::kImport);
    EXPECT_EQ(ReadCommon(255), QStringLiteral("0711"));
    EXPECT_EQ(ReadCommon(0), QStringLiteral("0100"));

    // The personal book has no positions: nothing to read, nowhere to write.
    Get<QComboBox>(*dialog, CPbxDirectoryDlg::kReadBook)->setCurrentIndex(1);
    Get<QComboBox>(*dialog, CPbxDirectoryDlg::kWriteBook)->setCurrentIndex(1);
    EXPECT_FALSE(Get<QPushButton>(*dialog, CPbxDirectoryDlg::kRead)->isEnabled());
    EXPECT_FALSE(Get<CNumericEdit>(*dialog, CPbxDirectoryDlg::kPosition)->isEnabled());
    EXPECT_EQ(dialog->AvailableCount(), 0);
    EXPECT_FALSE(Get<QPushButton>(*dialog, CPbxDirectoryDlg::kImport)->isEnabled());
}

TEST_P(PbxDirectoryTest, AnEmptyGlobalBookOffersNoRangeAndEverySelectedPositionIsDeleted)
{
    SimulvexModel model;
    // The second command leaves the global book with no positions. Read is then disabled and the
    // last edit's maximum is 0.
    model.configuration = {QStringLiteral("set config 1 16"), QStringLiteral("set phonebook 32 0 0")};
    Start(model);
    if (IsSkipped() || HasFatalFailure())
        return;
    {
        std::unique_ptr<CPbxDirectoryDlg> dialog = Open();
        EXPECT_EQ(dialog->GlobalSize(), 0);
        EXPECT_FALSE(Get<QPushButton>(*dialog, CPbxDirectoryDlg::kRead)->isEnabled());
        EXPECT_EQ(Get<CNumericEdit>(*dialog, CPbxDirectoryDlg::kLast)->GetMaximum(), 0);
        EXPECT_EQ(dialog->AvailableCount(), 0);
    }
    // A global book of 2 x 256 + 8 positions, all filled and all deleted at once.
    constexpr int kPositions = 520;
    ASSERT_EQ(Simulvex(QStringLiteral("set phonebook 32 8 2")), QStringLiteral("OK"));
    for (int position = 0; position < kPositions; ++position)
        WriteEntry(PbxDirectory::kGlobalBook, position, "0612");
    std::unique_ptr<CPbxDirectoryDlg> dialog = Open();
    EXPECT_EQ(Get<CNumericEdit>(*dialog, CPbxDirectoryDlg::kLast)->GetValue(), kPositions - 1);
    Click(*dialog, CPbxDirectoryDlg::kRead);
    CSortListCtrl& list = Positions(*dialog);
    // All 520 entries are listed, so the read carried two-byte positions past 255 and 511.
    ASSERT_EQ(list.ItemCount(), kPositions);
    list.selectAll();
    Click(*dialog, CPbxDirectoryDlg::kDelete);
    EXPECT_EQ(list.ItemCount(), 0);
    // Positions on both sides of 512 are checked to show that the single Delete reached every part
    // of the book.
    for (const int position : {0, 511, 512, kPositions - 1})
        EXPECT_EQ(ReadEntry(PbxDirectory::kGlobalBook, position), QString()) << position;
}

TEST_P(PbxDirectoryTest, OpeningFailsWithTheBoxWithoutADatabaseOrAnAnswerOfThePbx)
{
    Start();
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case {
        const InstallationSettings* installation;
        const char* fault;
        QString text;
    };
    InstallationSettings missing(QStringLiteral("/nonexistent/Installation.ini"));
    // Each expected error code is matched only as part of the box text.
    const Case cases[] = {{&missing, nullptr, QStringLiteral("Codice errore 151")},
                          {m_installation.get(), "fault silence", QStringLiteral("Codice errore 30")}};
    for (const Case& c : cases) {
        // The first case changes the context's settings for the rest of the test, and the second
        // case puts the loaded settings back.
        m_context.installation = c.installation;
        if (c.fault)
            Simulvex(QLatin1StringView(c.fault) + QStringLiteral(" on"));
        MessageBoxRecorder boxes;
        CPbxDirectoryDlg dialog(m_context);
        // Opening fails inside exec. The dialog is rejected and never left visible, after exactly
        // one box.
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        // The fault is lifted before the assertions, so a failing one cannot leave the PBX silent
        // for the next case.
        if (c.fault)
            Simulvex(QLatin1StringView(c.fault) + QStringLiteral(" off"));
        ASSERT_EQ(boxes.Seen().size(), 1u);
        EXPECT_EQ(boxes.Seen().front().title, QStringLiteral("Fonivra"));
        EXPECT_TRUE(boxes.Seen().front().text.contains(c.text)) << boxes.Seen().front().text.toStdString();
        EXPECT_FALSE(dialog.isVisible());
    }
}

// Copies the texts of the boxes a recorder saw, in order, so a case can return them after its
// recorder goes out of scope.
QStringList Texts(const MessageBoxRecorder& recorder)
{
    QStringList texts;
    for (const SeenMessageBox& box : recorder.Seen())
        texts << box.text;
    return texts;
}

// Another operator stores an entry at the position between this dialog's read and its write.
TEST_P(PbxDirectoryTest, AnEntryStoredMeanwhileByAnotherOperatorIsNotOverwritten)
{
    Start();
    if (IsSkipped() || HasFatalFailure())
        return;
    AddContact(QStringLiteral("Prova Delta"), {QStringLiteral("0655")});
    struct Case {
        const char* what;
        int position;  // in the common book
        std::function<QStringList(QWidget& dialog)> act;  // the texts of the boxes it showed
    };
    const Case cases[] = {
        // One watcher answers both the number editor and the box that follows it: two watchers would race
        // for whichever modal comes first.
        {"modify", 3,
         [](QWidget& dialog) {
             Select(Positions(dialog), {0});
             QStringList boxes;
             // Both a QMessageBox and the number editor arrive through this one callback. The box
             // texts are collected, and the editor gets the new number and its button click.
             ModalAnswerer answer([&boxes](QDialog* modal) {
                 if (auto box = qobject_cast<QMessageBox*>(modal))
                     boxes << box->text();
                 else if (auto number = modal->findChild<QLineEdit*>(QStringLiteral("1080"))) {
                     number->setText(QStringLiteral("4445"));
                     modal->findChild<QPushButton*>(QStringLiteral("1081"))->click();
                 }
             });
             Click(dialog, CPbxDirectoryDlg::kModify);
             return boxes;
         }},
        {"delete", 3,
         [](QWidget& dialog) {
             Select(Positions(dialog), {0});
             MessageBoxRecorder recorder;
             Click(dialog, CPbxDirectoryDlg::kDelete);
             return Texts(recorder);
         }},
        {"import", 4,
         [](QWidget& dialog) {
             Get<QLineEdit>(dialog, CPbxDirectoryDlg::kSearchText)->setText(QStringLiteral("Prova Delta"));
             Click(dialog, CPbxDirectoryDlg::kSearch);
             Select(*Get<CSortListCtrl>(dialog, CPbxDirectoryDlg::kContacts), {0});
             TypePosition(dialog, 4);
             MessageBoxRecorder recorder;
             Click(dialog, CPbxDirectoryDlg::kImport);
             return Texts(recorder);
         }},
    };
    // Each case resets position 3 to 111 and position 4 to empty, then reads both. It then writes
    // 999 at the case's position from outside the dialog. The action must leave 999 on the PBX,
    // show exactly one box with resource 60745's text naming the position, and list the position
    // with 999.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        WriteCommon(3, "111");
        // An empty number clears position 4, so the import finds it free when the dialog reads it.
        WriteCommon(4, "");
        std::unique_ptr<CPbxDirectoryDlg> dialog = Open();
        ReadRange(*dialog, 3, 4);
        ASSERT_EQ(Listed(*dialog), QStringList{"3 111"});
        WriteCommon(test.position, "999");  // the other operator, through its own engine connection
        const QStringList boxes = test.act(*dialog);
        EXPECT_EQ(ReadCommon(test.position), QStringLiteral("999"));
        EXPECT_EQ(boxes, QStringList{LoadResString(60745).arg(test.position)});
        // Containment is checked instead of equality because the import case lists position 4
        // while row 3 stays.
        EXPECT_TRUE(Listed(*dialog).contains(QStringLiteral("%1 999").arg(test.position)));
    }
}

// Runs every test above once for each parameter this macro instantiates.
INSTANTIATE_CONSOLE_WINDOWS_TEST(PbxDirectoryTest);

}  // namespace
