/*
 * Drives the global configuration sheet the way a user would and checks which tabs it shows, what
 * the system page offers, how PBXs and labels are added, changed and removed, how the access
 * password is changed, and what OK saves. SheetTest builds on ConfigurationCatalog, which supplies
 * the catalog database through Engine() and its Parameters() for each backend given by GetParam.
 * SetUp leaves the installation in server mode with Italian, and OpenSheet builds and shows a
 * sheet from m_installation, m_settings and those parameters. Each step opens a modal dialog and
 * answers it through a ModalAnswerer callback, while MessageBoxRecorder captures the boxes raised.
 * The test then checks the widgets, the sheet's Values() and the catalog. The two plain TEST cases
 * give an unreachable database and need no backend.
 */
#include "globalconfiguration.h"

#include "configurationcatalog.h"
#include "configurationwidgets.h"
#include "enginesettingsfile.h"
#include "globalsystem.h"
#include "installationsettings.h"
#include "language.h"
#include "labeldlg.h"
#include "pbxentrydlg.h"
#include "qstringprinter.h"
#include "stringtable.h"
#include "systemlabel.h"
#include "tempsuite.h"
#include "widgettesting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using ::testing::TestWithParam;

// Returns the tab texts in their on-screen order. Tests compare whole lists, so both order and
// count matter, and Page uses it to find a tab's index by its title.
QStringList TabTitles(const CGlobalConfiguration& sheet)
{
    QStringList titles;
    for (int tab = 0; tab < sheet.Tabs()->count(); ++tab)
        titles << sheet.Tabs()->tabText(tab);
    return titles;
}

// A workstation in the sheet's hands: its installation store and engine settings in a suite tree.
class SheetTest : public ConfigurationCatalog {
protected:
    // The base class runs first. When it marks the test skipped (IsSkipped), nothing is loaded,
    // and the test body is expected to stop there too.
    void SetUp() override
    {
        ConfigurationCatalog::SetUp();
        if (IsSkipped())
            return;
        // Load comes first so that the mode and language set next override whatever the stored
        // installation held. Italian makes every expected string in these tests Italian.
        m_installation.Load();
        m_installation.SetInstallationMode(InstallationSettings::kModeServer);
        m_installation.SetLanguage(kLanguageItalian);
    }

    // The caption comes from the string table and gives the window title checked later. The sheet
    // is shown so that enabled states and its own size behave as on screen, and the caller owns it
    // through the unique_ptr.
    std::unique_ptr<CGlobalConfiguration> OpenSheet(const DbParameters& parameters)
    {
        auto sheet = std::make_unique<CGlobalConfiguration>(LoadResString(CGlobalConfiguration::kCaptionString),
                                                            m_installation, m_settings, parameters);
        sheet->show();
        return sheet;
    }
    // Uses the fixture's own catalog parameters, so the sheet opens on the backend of the current
    // parameter.
    std::unique_ptr<CGlobalConfiguration> OpenSheet() { return OpenSheet(Parameters()); }

    // A missing title is only a non-fatal expectation. The index is then -1 and QTabWidget::widget
    // returns null, so later Find calls fail rather than act on the wrong page. Selecting the tab
    // mirrors a user opening it.
    QWidget* Page(CGlobalConfiguration& sheet, const QString& title)
    {
        const int tab = TabTitles(sheet).indexOf(title);
        EXPECT_GE(tab, 0) << title.toStdString();
        sheet.Tabs()->setCurrentIndex(tab);
        return sheet.Tabs()->widget(tab);
    }

    // Declared before the settings members, so the temporary suite tree exists while they are
    // constructed and is destroyed after them, since members are destroyed in reverse order.
    TempSuite m_suite{QStringLiteral("Pultex")};
    InstallationSettings m_installation;
    EngineSettings m_settings;
};

// Without a database, construction itself reports the failure once, and the sheet shrinks to its
// system page with the PBX and extension combos disabled.
TEST(GlobalConfiguration, WithoutADatabaseOnlySistemaWithBothCombosDisabled)
{
    TempSuite suite(QStringLiteral("Pultex"));
    InstallationSettings installation;
    installation.Load();
    installation.SetInstallationMode(InstallationSettings::kModeServer);
    EngineSettings settings;
    // A file under /dev/null, which is a device and not a folder, cannot be opened, so the
    // connection fails.
    DbParameters unreachable;
    unreachable.file = QStringLiteral("/dev/null/Corvanti.sqlite");

    // The recorder must exist before the sheet is built, because the error box is raised inside
    // the constructor.
    MessageBoxRecorder boxes;
    CGlobalConfiguration sheet(QStringLiteral("Configurazione di Pultex"), installation, settings, unreachable);
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].title, QStringLiteral("Pultex - Messaggio di errore"));
    EXPECT_EQ(boxes.Seen()[0].text, QStringLiteral("Impossibile connettersi al database"));
    EXPECT_EQ(sheet.Database(), nullptr);
    EXPECT_EQ(TabTitles(sheet), QStringList{QStringLiteral("Sistema")});
    EXPECT_FALSE(Find<QComboBox>(sheet, "1012")->isEnabled());
    EXPECT_FALSE(Find<QComboBox>(sheet, "1014")->isEnabled());
    // The sheet is shown only after the checks, for the screenshot.
    sheet.show();
    SaveScreenshot(sheet, QStringLiteral("CGlobalConfiguration-no-database"));
}

TEST_P(SheetTest, TheTabsFollowTheModeAndTheSystemPageShowsTheBoundPbxAndItsExtensions)
{
    // The first argument of SaveDerivedLabel is the PBX and the second the extension. Here
    // extension 0 of Centrale2 is named, and the installation is bound to Centrale2 and its
    // extension 2.
    Engine({QStringLiteral("Centrale1"), QStringLiteral("Centrale2")});
    ASSERT_EQ(Engine().SaveDerivedLabel(1, 0, QStringLiteral("Reception")), kNoError);
    m_installation.SetPbxIdentifier(1);
    m_installation.SetAssociatedExtension(2);

    const QStringList serverTabs = {QStringLiteral("Sistema"), QStringLiteral("Centralini"),
                                    QStringLiteral("Etichette Derivati"), QStringLiteral("Etichette Linee esterne"),
                                    QStringLiteral("Etichette Citofoni"), QStringLiteral("Etichette Allarmi"),
                                    QStringLiteral("Etichette Relays")};
    // Server and simulation show all seven tabs. Client mode drops only "Centralini", so
    // removeAt(1) derives its list from the server one.
    for (std::uint8_t mode : {InstallationSettings::kModeServer, InstallationSettings::kModeSimulation,
                              InstallationSettings::kModeClient}) {
        m_installation.SetInstallationMode(mode);
        auto sheet = OpenSheet();
        QStringList expected = serverTabs;
        if (mode == InstallationSettings::kModeClient)
            expected.removeAt(1);
        EXPECT_EQ(TabTitles(*sheet), expected) << int(mode);
    }

    m_installation.SetInstallationMode(InstallationSettings::kModeServer);
    auto sheet = OpenSheet();
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Configurazione di Pultex"));
    auto pbxs = Find<QComboBox>(*sheet, "1012");
    auto extensions = Find<QComboBox>(*sheet, "1014");
    EXPECT_TRUE(pbxs->isEnabled());
    EXPECT_EQ(ComboItems(pbxs), (QStringList{QStringLiteral("Centrale1"), QStringLiteral("Centrale2")}));
    // The bound identifier 1 selects Centrale2, the second entry.
    EXPECT_EQ(pbxs->currentIndex(), 1);
    ASSERT_TRUE(extensions->isEnabled());
    const QStringList names = ComboItems(extensions);
    ASSERT_EQ(names.size(), kExtensions);
    EXPECT_EQ(names[0], QStringLiteral("Reception"));
    // An extension with no label is listed with an "INT. " prefix, and a labeled one is listed by
    // its label alone.
    EXPECT_TRUE(names[1].startsWith(QStringLiteral("INT. "))) << names[1].toStdString();
    EXPECT_EQ(names[3], QStringLiteral("FAIL"));  // its programming record is missing
    // Index 2 is the associated extension set above.
    EXPECT_EQ(extensions->currentIndex(), 2);

    // Another PBX resets the extension to the first.
    pbxs->setCurrentIndex(0);
    // PbxIndex and ExtensionIndex follow the combos at once, before any accept.
    EXPECT_EQ(extensions->currentIndex(), 0);
    EXPECT_EQ(sheet->PbxIndex(), 0);
    EXPECT_EQ(sheet->ExtensionIndex(), 0);
    extensions->setCurrentIndex(1);
    // Only accept copies the combos into Values(): PBX 0 and the extension picked after the reset.
    sheet->accept();
    EXPECT_EQ(sheet->Values().pbxIdentifier, 0);
    EXPECT_EQ(sheet->Values().associatedExtension, 1);

    for (int language : {kLanguageItalian, kLanguageEnglish}) {
        SetLanguage(language);
        auto shown = OpenSheet();
        // At the size the sheet takes by itself: the tab bar scrolls instead of widening it.
        EXPECT_TRUE(shown->Tabs()->usesScrollButtons());
        // The sheet's natural width stays under 700 pixels in both languages because the tab bar
        // scrolls.
        EXPECT_LT(shown->width(), 700);
        for (int tab = 0; tab < shown->Tabs()->count(); ++tab) {
            shown->Tabs()->setCurrentIndex(tab);
            // Names carry backend, tab index and language, for example
            // CGlobalConfiguration-<backend>-3-en, so each screenshot is distinct.
            SaveScreenshot(*shown, QStringLiteral("CGlobalConfiguration-%1-%2-%3")
                                       .arg(BackendName(GetParam()))
                                       .arg(tab)
                                       .arg(language == kLanguageEnglish ? QStringLiteral("en") : QStringLiteral("it")));
        }
    }
    // Italian is restored because the later tests expect Italian strings.
    SetLanguage(kLanguageItalian);
}

TEST_P(SheetTest, PbxPageLimitsNewPbxsProtectsTheBoundOneAndMovesTheIndexOnRemoval)
{
    // Three PBXs, with a label on extension 1 of the third one, which the installation is bound
    // to. The removal below shows both moving down.
    Engine({QStringLiteral("Centrale1"), QStringLiteral("Centrale2"), QStringLiteral("Centrale3")});
    ASSERT_EQ(Engine().SaveDerivedLabel(2, 1, QStringLiteral("Portineria")), kNoError);
    m_installation.SetPbxIdentifier(2);
    auto sheet = OpenSheet();
    QWidget* page = Page(*sheet, QStringLiteral("Centralini"));
    auto list = Find<QTreeWidget>(*page, "1042");
    EXPECT_EQ(Column(list, 0), (QStringList{QStringLiteral("Centrale1"), QStringLiteral("Centrale2"), QStringLiteral("Centrale3")}));
    // The catalog gives the PBXs LAN, COM2 and COM3 as their ports, which are the resources
    // checked for clashes below.
    EXPECT_EQ(Column(list, 1), (QStringList{QStringLiteral("LAN"), QStringLiteral("COM2"), QStringLiteral("COM3")}));
    // With no row selected, change (1045) and remove (1044) are disabled, and only new (1043) is
    // allowed.
    EXPECT_FALSE(Find<QPushButton>(*page, "1045")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(*page, "1044")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(*page, "1043")->isEnabled());

    // The bound PBX: it can be changed, not removed.
    list->setCurrentItem(list->topLevelItem(2));
    EXPECT_TRUE(Find<QPushButton>(*page, "1045")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(*page, "1044")->isEnabled());

    // Removing the first moves the bound PBX, its index and its rows down by one.
    list->setCurrentItem(list->topLevelItem(0));
    // The first row is neither selected for binding nor protected, so removing it is allowed.
    ASSERT_TRUE(Find<QPushButton>(*page, "1044")->isEnabled());
    QStringList questions;
    {
        // The answerer records title and text of the confirmation and presses Yes. Its scope ends
        // before the checks, so it answers only this click.
        ModalAnswerer answer([&](QDialog* dialog) {
            auto box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_NE(box, nullptr);
            questions << box->windowTitle() + u'|' + box->text();
            PressButton(box, QMessageBox::Yes);
        });
        Click(*page, "1044");
    }
    EXPECT_EQ(questions, QStringList{QStringLiteral("Pultex - Messaggio di attenzione|Sei sicuro di voler rimuovere il centralino Centrale1")});
    EXPECT_EQ(Column(list, 0), (QStringList{QStringLiteral("Centrale2"), QStringLiteral("Centrale3")}));
    // The bound PBX moves from index 2 to 1, and its label moves from (2,1) to (1,1).
    EXPECT_EQ(sheet->PbxIndex(), 1);
    EXPECT_EQ(Engine().GetDerivedLabel(1, 1), QStringLiteral("Portineria"));

    // "No" keeps the PBX.
    list->setCurrentItem(list->topLevelItem(0));
    {
        // Pressing No must leave both remaining PBXs.
        ModalAnswerer answer([](QDialog* dialog) { PressButton(dialog, QMessageBox::No); });
        Click(*page, "1044");
    }
    EXPECT_EQ(list->topLevelItemCount(), 2);

    // New PBXs up to five; an identifier differing only in case, or a used port, is refused.
    struct Entry {
        const char* identifier;
        const char* resource;
        const char* error;  // null: stored
    };
    // Traced: CENTRALE2 clashes with Centrale2 despite case, and COM3 is held by Centrale3.
    // Centrale4 to Centrale6 raise the count from 2 to 5. LAN is free again since Centrale1 was
    // removed.
    const Entry entries[] = {
        {"CENTRALE2", "COM9", "Identificativo già esistente"},
        {"Centrale9", "COM3", "Risorsa già esistente"},
        {"Centrale4", "COM4", nullptr},
        {"Centrale5", "LAN", nullptr},
        {"Centrale6", "COM6", nullptr},
    };
    for (const Entry& entry : entries) {
        QStringList errors;
        // A message box is only recorded here. Any other dialog is the PBX entry dialog:
        // identifier (1020) and port (1023) are filled and OK (1024) is pressed.
        ModalAnswerer answer([&](QDialog* dialog) {
            if (auto box = qobject_cast<QMessageBox*>(dialog)) {
                errors << box->text();
                return;
            }
            Find<QLineEdit>(*dialog, "1020")->setText(QString::fromUtf8(entry.identifier));
            Find<QComboBox>(*dialog, "1023")->setCurrentText(QString::fromUtf8(entry.resource));
            Click(*dialog, "1024");
        });
        Click(*page, "1043");
        // A refused entry yields exactly its one error text, and a stored one yields no box.
        EXPECT_EQ(errors, entry.error ? QStringList{QString::fromUtf8(entry.error)} : QStringList{}) << entry.identifier;
    }
    EXPECT_EQ(Column(list, 0), (QStringList{QStringLiteral("Centrale2"), QStringLiteral("Centrale3"), QStringLiteral("Centrale4"),
                                            QStringLiteral("Centrale5"), QStringLiteral("Centrale6")}));
    // At five PBXs, new is disabled.
    EXPECT_FALSE(Find<QPushButton>(*page, "1043")->isEnabled());
    SaveScreenshot(*sheet, QStringLiteral("CSystemPbx-five-%1").arg(BackendName(GetParam())));

    // A change keeps its own identifier and port, and takes a new port.
    list->setCurrentItem(list->topLevelItem(2));
    {
        ModalAnswerer answer([&](QDialog* dialog) {
            EXPECT_EQ(Find<QLineEdit>(*dialog, "1020")->text(), QStringLiteral("Centrale4"));
            Find<QComboBox>(*dialog, "1023")->setCurrentText(QStringLiteral("COM8"));
            Click(*dialog, "1024");
        });
        Click(*page, "1045");
    }
    // The list's second column shows the changed port without reopening the page.
    EXPECT_EQ(list->topLevelItem(2)->text(1), QStringLiteral("COM8"));
}

TEST(GlobalConfiguration, PasswordChangeChecksItsEntriesInOrder)
{
    TempSuite suite(QStringLiteral("Pultex"));
    InstallationSettings installation;
    installation.Load();
    EngineSettings settings;
    DbParameters unreachable;
    unreachable.file = QStringLiteral("/dev/null/Corvanti.sqlite");
    // The hash is built once and reused for every row with a stored password.
    const SaltedPassword storedHash = SaltedPassword::FromText(QStringLiteral("segreta"));
    struct Case {
        bool hasStored;
        const char* oldPassword;
        const char* newPassword;
        const char* repeated;
        const char* box;
        const char* opensAfter;  // the password that opens the configuration afterwards
    };
    // Traced: an empty new entry, or one repeated in another case, fails before the old password
    // matters, even with the right old one. A wrong old password fails once the entries agree.
    // Tamp5830 is refused over a stored hash, but with none stored it is the only old password
    // accepted, and it opens the sheet until changed. Eight characters pass and nine fail.
    const Case cases[] = {
        {true, "segreta", "", "", "Errore immissione password", "segreta"},
        {true, "segreta", "nuova", "Nuova", "Errore immissione password", "segreta"},
        {true, "sbagliata", "nuova", "nuova", "Vecchia password non valida", "segreta"},
        {true, "Tamp5830", "nuova", "nuova", "Vecchia password non valida", "segreta"},
        {false, "", "nuova", "nuova", "Vecchia password non valida", "Tamp5830"},
        {false, "Tamp5830", "nuova", "nuova", "Modifica password accettata", "nuova"},
        {true, "segreta", "12345678", "12345678", "Modifica password accettata", "12345678"},
        {true, "segreta", "123456789", "123456789", "Nuova password non valida, la lunghezza non deve superare gli 8 caratteri.", "segreta"},
    };
    for (const Case& row : cases) {
        // An empty SaltedPassword stands for no stored password, the case the three false rows
        // check.
        installation.SetAccessPassword(row.hasStored ? storedHash : SaltedPassword());
        std::unique_ptr<CGlobalConfiguration> sheet;
        {
            // The no-database box raised by construction is swallowed in its own scope, so it is
            // not counted with the change's box.
            MessageBoxRecorder noDatabase;
            sheet = std::make_unique<CGlobalConfiguration>(QString(), installation, settings, unreachable);
        }
        Find<QLineEdit>(*sheet, "1114")->setText(QString::fromUtf8(row.oldPassword));
        Find<QLineEdit>(*sheet, "1115")->setText(QString::fromUtf8(row.newPassword));
        Find<QLineEdit>(*sheet, "1120")->setText(QString::fromUtf8(row.repeated));
        std::vector<SeenMessageBox> seen;
        {
            MessageBoxRecorder boxes;
            Click(*sheet, "1116");
            seen = boxes.Seen();
        }
        ASSERT_EQ(seen.size(), 1u) << row.newPassword;
        EXPECT_EQ(seen[0].text, QString::fromUtf8(row.box)) << row.oldPassword << " " << row.newPassword;
        // Acceptance is read from the Information icon, and the title must match it: attention
        // when accepted, error otherwise.
        const bool accepted = seen[0].icon == QMessageBox::Information;
        EXPECT_EQ(seen[0].title, accepted ? QStringLiteral("Pultex - Messaggio di attenzione")
                                          : QStringLiteral("Pultex - Messaggio di errore"));
        // All three fields are emptied whatever the outcome, so no typed password stays on screen.
        for (const char* id : {"1114", "1115", "1120"})
            EXPECT_TRUE(Find<QLineEdit>(*sheet, id)->text().isEmpty()) << id;
        // The sheet's hash must open with the expected password, whether the old one was kept or
        // the new one taken.
        EXPECT_TRUE(InstallationSettings::CheckAccessPassword(sheet->AccessPassword(), QString::fromUtf8(row.opensAfter)))
            << row.opensAfter;
        // Only a hash is kept.
        EXPECT_FALSE(sheet->AccessPassword().HashHex().contains(QString::fromUtf8(row.opensAfter)));
    }
}

TEST_P(SheetTest, OkSavesTheIntervalTheOperatorConsoleStartAndTheRestartRequest)
{
    Engine({QStringLiteral("Centrale1")});
    // Combo entries 0 to 4 map to these day counts, so entry 3 saves 30 and entry 4 saves 255.
    const std::uint8_t expected[] = {0, 7, 14, 30, 255};
    for (int entry = 0; entry < 5; ++entry) {
        auto sheet = OpenSheet();
        Find<QComboBox>(*sheet, "1016")->setCurrentIndex(entry);
        // Odd entries check the box, so the saved start flag alternates with the entry.
        Find<QCheckBox>(*sheet, "1111")->setChecked(entry % 2 == 1);
        sheet->accept();
        EngineSettings saved;
        // LoadEngineSettings returns 1 when it read the saved file back.
        ASSERT_EQ(LoadEngineSettings(saved), 1);
        EXPECT_EQ(saved.updateIntervalDays, expected[entry]);
        EXPECT_EQ(saved.startOperatorConsole, entry % 2);
        EXPECT_EQ(sheet->Values().restartRequest, ConfigurationSheetValues::kNoRestart);
    }
    // A stored interval that is none of the entries shows "Mai".
    m_settings.updateIntervalDays = 3;
    auto sheet = OpenSheet();
    EXPECT_EQ(Find<QComboBox>(*sheet, "1016")->currentText(), QStringLiteral("Mai"));
    // With box 1041 checked and combo 1018 at its second entry, accept asks for the general
    // configuration at the next start and sets the user protection.
    Find<QCheckBox>(*sheet, "1041")->setChecked(true);
    Find<QComboBox>(*sheet, "1018")->setCurrentIndex(1);
    sheet->accept();
    EXPECT_EQ(sheet->Values().restartRequest, ConfigurationSheetValues::kGeneralConfigurationAtNextStart);
    EXPECT_EQ(sheet->Values().protection, InstallationSettings::kProtectionUser);

    // Both languages are offered, the installation's own selected; another one asks for a restart.
    m_installation.SetLanguage(kLanguageEnglish);
    // The installation's own language is preselected, and accepting it unchanged asks for no
    // restart.
    auto english = OpenSheet();
    auto languages = Find<QComboBox>(*english, "1109");
    EXPECT_EQ(ComboItems(languages), (QStringList{QStringLiteral("ITALIANO"), QStringLiteral("ENGLISH")}));
    EXPECT_EQ(languages->currentIndex(), 1);
    english->accept();
    EXPECT_EQ(english->Values().language, kLanguageEnglish);
    EXPECT_EQ(english->Values().restartRequest, ConfigurationSheetValues::kNoRestart);
    // This sheet also opens from the English installation, so picking Italian is a change and sets
    // kLanguageChanged.
    auto toItalian = OpenSheet();
    Find<QComboBox>(*toItalian, "1109")->setCurrentIndex(0);
    toItalian->accept();
    EXPECT_EQ(toItalian->Values().language, kLanguageItalian);
    EXPECT_EQ(toItalian->Values().restartRequest, ConfigurationSheetValues::kLanguageChanged);
}

TEST_P(SheetTest, ASettingsFileThatCannotBeWrittenIsReportedAndTheSheetStaysOpen)
{
    Engine({QStringLiteral("Centrale1")});
    const QString path = EngineSettingsPath();
    ASSERT_TRUE(QDir().mkpath(path));  // a folder where the file should be
    m_settings.updateIntervalDays = EngineSettings::kCheckEveryWeek;
    auto sheet = OpenSheet();
    // Entry 3 differs from the stored weekly interval, so OK has something to write.
    Find<QComboBox>(*sheet, "1016")->setCurrentIndex(3);
    MessageBoxRecorder boxes;
    // The OK button is clicked rather than calling accept, so the failure is reported through the
    // button's own path.
    Click(*sheet, "IDOK");
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].title, QStringLiteral("Pultex - Messaggio di errore"));
    // The text gives the failing path in native separators after the error code line.
    EXPECT_TRUE(boxes.Seen()[0].text.startsWith(QStringLiteral("Impossibile salvare le impostazioni di Pultex\n"
                                                               "Codice errore:  19\n") + QDir::toNativeSeparators(path)))
        << boxes.Seen()[0].text.toStdString();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_NE(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(Find<QComboBox>(*sheet, "1016")->currentIndex(), 3);  // what the user chose stays
    // The failed save leaves the fixture's settings at their old interval.
    EXPECT_EQ(m_settings.updateIntervalDays, EngineSettings::kCheckEveryWeek);
    // Removes the folder that blocked the file.
    QDir(path).removeRecursively();
}

TEST_P(SheetTest, APbxOrLabelThatCannotBeWrittenIsReportedAndOfferedAgainAsTyped)
{
    Engine({QStringLiteral("Centrale1")});
    auto sheet = OpenSheet();
    CSqlDatabase& engine = Engine();

    // The PBX page: the catalog lost its list of PBXs.
    ASSERT_EQ(engine.OpenRecordset(QStringLiteral("DROP TABLE EngineConfiguration")), kNoError);
    QWidget* pbxPage = Page(*sheet, QStringLiteral("Centralini"));
    QStringList seen;
    {
        // Boxes keep their title, the first two lines, and the text without its last
        // space-separated field, which drops the error number. "Codice errore:  19" has two
        // spaces, so the empty field keeps "Codice errore: ".
        ModalAnswerer answer([&](QDialog* dialog) {
            if (auto box = qobject_cast<QMessageBox*>(dialog)) {
                seen << box->windowTitle() + u'|' + box->text().section(u'\n', 0, 1).section(u' ', 0, -2);
                return;
            }
            const QString identifier = Find<QLineEdit>(*dialog, "1020")->text();
            seen << dialog->windowTitle() + u'|' + identifier +
                        (identifier.isEmpty() ? QString() : u'|' + Find<QComboBox>(*dialog, "1023")->currentText());
            // Only the first, empty dialog is filled and confirmed. The second comes back with the
            // typed entry and is left unanswered, ending the loop.
            if (identifier.isEmpty()) {
                Find<QLineEdit>(*dialog, "1020")->setText(QStringLiteral("Nuova"));
                Find<QComboBox>(*dialog, "1023")->setCurrentText(QStringLiteral("COM1"));
                Click(*dialog, "1024");
            }
        });
        Click(*pbxPage, "1043");
    }
    // The list of PBXs cannot be read again either: told, and the page keeps the list it showed.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Nuovo centralino|"),
                                 QStringLiteral("Pultex - Messaggio di errore|Impossibile salvare il centralino\nCodice errore: "),
                                 QStringLiteral("Pultex - Messaggio di errore|Errore tabella DB\nCodice errore: "),
                                 QStringLiteral("Nuovo centralino|Nuova|COM1")}))
        << seen.join(u'/').toStdString();
    // The unreadable list does not clear the page, which keeps its Centrale1 row.
    EXPECT_EQ(Column(Find<QTreeWidget>(*pbxPage, "1042"), 0), QStringList{QStringLiteral("Centrale1")});

    // A label page: the catalog lost the table of the line labels.
    ASSERT_EQ(engine.OpenRecordset(QStringLiteral("DROP TABLE LineLabel")), kNoError);
    QWidget* labelPage = Page(*sheet, QStringLiteral("Etichette Linee esterne"));
    auto list = Find<QTreeWidget>(*labelPage, "1046");
    ASSERT_GT(list->topLevelItemCount(), 0);
    list->setCurrentItem(list->topLevelItem(0));
    seen.clear();
    {
        ModalAnswerer answer([&](QDialog* dialog) {
            if (auto box = qobject_cast<QMessageBox*>(dialog)) {
                seen << box->windowTitle() + u'|' + box->text().section(u'\n', 0, 1).section(u' ', 0, -2);
                return;
            }
            auto edit = Find<QLineEdit>(*dialog, "1052");
            seen << edit->text();
            if (edit->text().isEmpty()) {
                edit->setText(QStringLiteral("Sala A"));
                Click(*dialog, "1053");
            }
        });
        Click(*labelPage, "1049");
    }
    EXPECT_EQ(seen, (QStringList{QString(), QStringLiteral("Pultex - Messaggio di errore|Impossibile salvare l'etichetta\nCodice errore: "),
                                 QStringLiteral("Sala A")}))
        << seen.join(u'/').toStdString();
    EXPECT_TRUE(sheet->isVisible());
}

TEST_P(SheetTest, LabelsAreSavedForEachKindAndShownAgainAndAQuoteIsRefused)
{
    Engine({QStringLiteral("Centrale1")});
    auto sheet = OpenSheet();
    struct Kind {
        const char* tab;
        QStringList names;
        // Reads back the stored label of PBX 0 at a row index, each kind through its own catalog
        // getter.
        std::function<QString(int index)> stored;
    };
    CSqlDatabase& engine = Engine();
    // The system page's second extension name is the text the extension label list must show on
    // its row 1.
    const QString extensionName = ComboItems(Find<QComboBox>(*sheet, "1014"))[1];
    const Kind kinds[] = {
        {"Etichette Derivati", {}, [&](int i) { return engine.GetDerivedLabel(0, i); }},
        {"Etichette Linee esterne", {"Esterna 1", "Esterna 2", "Esterna 3"}, [&](int i) { return engine.GetLineLabel(0, i); }},
        {"Etichette Citofoni", {"Citofono 1", "Citofono 2"}, [&](int i) { return engine.GetEntryPhoneLabel(0, i); }},
        {"Etichette Allarmi", {}, [&](int i) { return engine.GetAlarmLabel(0, i); }},
        {"Etichette Relays", {"Relays1", "Relays2"}, [&](int i) { return engine.GetRelayLabel(0, i); }},
    };
    for (const Kind& kind : kinds) {
        QWidget* page = Page(*sheet, QString::fromUtf8(kind.tab));
        auto list = Find<QTreeWidget>(*page, "1046");
        const QStringList names = Column(list, 0);
        // Kinds with fixed names are compared whole. The empty lists mark the two kinds that list
        // extensions, which are checked by size and sample rows.
        if (!kind.names.isEmpty()) {
            EXPECT_EQ(names, kind.names) << kind.tab;
        } else {
            // Extensions: their numbers, "I." and the position for the one without programming.
            ASSERT_EQ(names.size(), kExtensions) << kind.tab;
            EXPECT_EQ(names[1], extensionName);
            EXPECT_EQ(names[3], QStringLiteral("I.4"));
        }
        // Edit (1049) needs a selected row.
        EXPECT_FALSE(Find<QPushButton>(*page, "1049")->isEnabled());
        list->setCurrentItem(list->topLevelItem(1));
        ASSERT_TRUE(Find<QPushButton>(*page, "1049")->isEnabled());

        // The quoted text is refused first, then the plain one is accepted, so each kind ends with
        // "Sala A" stored.
        for (const QString& text : {QStringLiteral("Sala 'A'"), QStringLiteral("Sala A")}) {
            QStringList errors;
            QString title;
            ModalAnswerer answer([&](QDialog* dialog) {
                title = dialog->windowTitle();
                Find<QLineEdit>(*dialog, "1052")->setText(text);
                // The refusal's box opens inside the label dialog's OK: a timer of its own closes it.
                BoxCloser closer(errors);
                Click(*dialog, "1053");
            });
            Click(*page, "1049");
            // The dialog's title names the row being edited.
            EXPECT_EQ(title, QStringLiteral("Etichetta ") + names[1]);
            EXPECT_EQ(errors, text.contains(u'\'') ? QStringList{QStringLiteral("Etichetta non valida")} : QStringList{});
        }
        // Row 1 is stored and shown, and row 0 stays empty, so only the selected row was written.
        EXPECT_EQ(kind.stored(1), QStringLiteral("Sala A")) << kind.tab;
        EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("Sala A")) << kind.tab;
        EXPECT_TRUE(kind.stored(0).isEmpty());
        // section from field 1 keeps the title after "Etichette", for example "Linee esterne".
        SaveScreenshot(*sheet, QStringLiteral("CSystemLabel-%1-%2").arg(QString::fromUtf8(kind.tab).section(u' ', 1)).arg(BackendName(GetParam())));
    }
    // The labels are shown again by a new sheet.
    auto again = OpenSheet();
    QWidget* lines = Page(*again, QStringLiteral("Etichette Linee esterne"));
    EXPECT_EQ(Column(Find<QTreeWidget>(*lines, "1046"), 1),
              (QStringList{QString(), QStringLiteral("Sala A"), QString()}));
}

// Another workstation stores a line's label while this sheet shows the labels: the label typed here over
// the one shown is refused, the other's kept and shown.
TEST_P(SheetTest, ALabelStoredAtAnotherWorkstationMeanwhileIsNotOverwritten)
{
    Engine({QStringLiteral("Centrale1")});
    CSqlDatabase& other = Engine();
    // For each line: what the sheet showed when it opened, and what the other workstation stored
    // after that.
    struct Case {
        QString shown;   // the label stored when the sheet opened
        QString stored;  // the label the other workstation stores meanwhile
    };
    const Case cases[] = {
        {QString(), QStringLiteral("Reception")},
        {QStringLiteral("Sala A"), QStringLiteral("Sala B")},
        {QStringLiteral("Sala A"), QString()},
    };
    // The shown labels are stored before the sheet opens, so the sheet reads them. Empty ones are
    // left unstored.
    for (int line = 0; line < int(std::size(cases)); ++line) {
        if (!cases[line].shown.isEmpty()) {
            ASSERT_EQ(other.SaveLineLabel(0, line, cases[line].shown), kNoError);
        }
    }
    auto sheet = OpenSheet();
    QWidget* page = Page(*sheet, QStringLiteral("Etichette Linee esterne"));
    auto list = Find<QTreeWidget>(*page, "1046");
    for (int line = 0; line < int(std::size(cases)); ++line) {
        const Case& c = cases[line];
        ASSERT_EQ(list->topLevelItem(line)->text(1), c.shown) << line;
        // The other workstation's save comes after the sheet read its labels, so the sheet's copy
        // is stale. The third case, clearing a label, must still count as a change.
        ASSERT_EQ(other.SaveLineLabel(0, line, c.stored), kNoError);
        list->setCurrentItem(list->topLevelItem(line));
        QStringList boxes;
        {
            ModalAnswerer answer([&](QDialog* dialog) {
                if (auto box = qobject_cast<QMessageBox*>(dialog)) {
                    boxes << box->text();
                    return;
                }
                Find<QLineEdit>(*dialog, "1052")->setText(QStringLiteral("Sala C"));
                Click(*dialog, "1053");
            });
            Click(*page, "1049");
        }
        // Typing "Sala C" over a stale label gets exactly this refusal.
        EXPECT_EQ(boxes, QStringList{LoadResString(60746)}) << line;
        EXPECT_EQ(other.GetLineLabel(0, line), c.stored) << line;
        // After the refusal, the row shows the other workstation's label.
        EXPECT_EQ(list->topLevelItem(line)->text(1), c.stored) << line;
    }
}

// Instantiates every SheetTest case over the parameters the macro supplies. Each one's GetParam is
// what BackendName turns into screenshot names.
INSTANTIATE_CONFIGURATION_TEST(SheetTest);

}  // namespace
