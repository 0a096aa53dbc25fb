/*
 * Drives the setup wizard the way start-up opens it and checks four things: which roles the role
 * step offers for each catalog state, how step one's PBX list is edited, how a client picks its
 * extension, and what the catalog and the suite folder hold after a cancel. Wizard builds and
 * shows the dialog and polls the top-level widgets for wait-notice texts. Tests reach controls by
 * object name through Find and Click, answer modal dialogs with ModalAnswerer and record message
 * boxes with MessageBoxRecorder. Most tests take their catalog from ConfigurationCatalog's
 * parameters, and the Sqlite and Postgres subclasses run on that backend alone.
 */
#include "setupwizarddlg.h"

#include "computerbrowsedlg.h"
#include "computername.h"
#include "configurationcatalog.h"
#include "configurationwidgets.h"
#include "installationsettings.h"
#include "language.h"
#include "stringtable.h"
#include "engineports.h"
#include "registrykey.h"
#include "tempsuite.h"
#include "waitdlg.h"
#include "waitfor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <iostream>

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

namespace {

// The mode a first start passes. Reconfigure mode and a catalog that cannot be made are the cases
// where the role list shrinks to Client.
constexpr std::uint8_t kNotConfigured = InstallationSettings::kModeNotConfigured;
// Bounds each WaitForStep. It has to cover the connection attempt the wizard makes before its role
// list fills, which can take long against a server that never answers.
constexpr int kStepTimeoutMs = 15000;

// The wizard as the start-up opens it, and the texts of the wait notices it shows.
class Wizard {
public:
    // The timer starts before the dialog is shown, so a notice shown while the role step is
    // prepared is already watched. An empty hostsFile is passed through to the dialog as it is.
    Wizard(std::uint8_t mode, const DbParameters& database, const QString& hostsFile = {})
        : m_dialog(std::make_unique<CSetupWizardDlg>(mode, database, nullptr, hostsFile))
    {
        // A notice visible for less than 20 ms can be missed. The timer fires only while an event
        // loop runs, that is inside WaitFor or a modal dialog.
        m_notices.setInterval(20);
        QObject::connect(&m_notices, &QTimer::timeout, [this] {
            // The wait notice is its own top-level window, so every top-level widget is scanned.
            // The contains check records each text once, in the order first seen, which lets the
            // first test compare against a one-element list.
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto wait = qobject_cast<CWaitDlg*>(widget); wait && wait->isVisible() && !m_waitTexts.contains(wait->Text()))
                    m_waitTexts << wait->Text();
        });
        m_notices.start();
        m_dialog->show();
    }

    CSetupWizardDlg& operator*() { return *m_dialog; }
    CSetupWizardDlg* operator->() { return m_dialog.get(); }

    // True once Step() equals step and combo 1015 is shown with at least one item; false when
    // kStepTimeoutMs passes first. Reaching the step number alone is not enough, because the role
    // list fills later.
    bool WaitForStep(int step)
    {
        return WaitFor([&] { return m_dialog->Step() == step && !m_dialog->findChild<QComboBox*>(QStringLiteral("1015"))->isHidden() &&
                                    m_dialog->findChild<QComboBox*>(QStringLiteral("1015"))->count() > 0; },
                       kStepTimeoutMs);
    }
    // The role texts in combo order, for example Server, Client, and a third role once the
    // simulator's file exists.
    QStringList Roles() { return ComboItems(Find<QComboBox>(*m_dialog, "1015")); }
    // Selects the role by its shown text, then clicks 1016, the control the tests use to leave the
    // role step. The click returns only after the wizard has handled it, so callers read Step()
    // right after.
    void TakeRole(const QString& role)
    {
        auto combo = Find<QComboBox>(*m_dialog, "1015");
        combo->setCurrentIndex(combo->findText(role));
        Click(*m_dialog, "1016");
    }
    // Each distinct text seen in a visible wait notice since this Wizard was built.
    const QStringList& WaitTexts() const { return m_waitTexts; }
    // At the size the wizard gives itself for the steps shown.
    void Screenshot(const QString& name)
    {
        // The language suffix keeps both languages' shots apart, for example
        // CSetupWizardDlg-step0-it and CSetupWizardDlg-step0-en.
        const QString language = IsEnglish() ? QStringLiteral("en") : QStringLiteral("it");
        SaveScreenshot(*m_dialog, QStringLiteral("CSetupWizardDlg-%1-%2").arg(name, language));
    }

private:
    // Owned here, so the dialog ends with the Wizard's scope. A test that loops over languages
    // builds a new Wizard each time, and its texts then follow the language just set.
    std::unique_ptr<CSetupWizardDlg> m_dialog;
    // Polls the top-level widgets every 20 ms while this Wizard exists.
    QTimer m_notices;
    // Filled only by the polling timer.
    QStringList m_waitTexts;
};

// Makes the folder and an empty file inside it. True only if both the folder is made and the file
// opens for writing, since opening it write-only creates it. That file alone makes the role step
// offer Simulazione in the first test.
bool InstallSimulvex(const TempSuite& suite)
{
    const QString folder = suite.SuiteFolder() + QStringLiteral("Simulvex");
    QFile program(folder + QStringLiteral("/Simulvex"));
    return QDir().mkpath(folder) && program.open(QIODevice::WriteOnly);
}

// Only the file is set. Its path lies under /dev/null, which is a device and not a folder, so no
// catalog can be made there. The wizard then offers Client alone and names /dev/null as the folder
// it cannot reach.
DbParameters NoDatabaseEngine()
{
    DbParameters parameters;
    parameters.file = QStringLiteral("/dev/null/Corvanti.sqlite");
    return parameters;
}

// The catalog parameters and Engine() come from ConfigurationCatalog. Each test also gets its own
// temporary suite folder.
class SetupWizardTest : public ConfigurationCatalog {
protected:
    TempSuite m_suite{QStringLiteral("Pultex")};
};

// Covers both languages, then the simulator's file, then the two cases where only the client role
// is left.
TEST_P(SetupWizardTest, TheServerRolesNeedTheDatabaseEngineAndSimulationTheSimulator)
{
    for (int language : {kLanguageItalian, kLanguageEnglish}) {
        SetLanguage(language);
        // Built after SetLanguage, so the wait notice and the roles follow the new language.
        Wizard wizard(kNotConfigured, Parameters());
        ASSERT_TRUE(wizard.WaitForStep(CSetupWizardDlg::kStepRole));
        const bool english = language == kLanguageEnglish;
        EXPECT_EQ(wizard.Roles(), (QStringList{QStringLiteral("Server"), QStringLiteral("Client")}));
        // Exactly one distinct notice shows during the role step, the server-mode connection
        // attempt, in the language just set.
        EXPECT_EQ(wizard.WaitTexts(), QStringList{english ? QStringLiteral("Trying to connect in server mode...")
                                                          : QStringLiteral("Tentativo di connessione modalità server...")});
        wizard.Screenshot(QStringLiteral("step0"));
        wizard.TakeRole(QStringLiteral("Server"));
        wizard.Screenshot(QStringLiteral("step1-server"));
    }
    // Later tests and the checks below expect Italian texts, so the language goes back to Italian.
    SetLanguage(kLanguageItalian);
    ASSERT_TRUE(InstallSimulvex(m_suite));
    {
        Wizard wizard(kNotConfigured, Parameters());
        ASSERT_TRUE(wizard.WaitForStep(CSetupWizardDlg::kStepRole));
        // With the simulator's file present, a third role follows Server and Client.
        EXPECT_EQ(wizard.Roles(), (QStringList{QStringLiteral("Server"), QStringLiteral("Client"), QStringLiteral("Simulazione")}));
    }
    // Asked again (mode 3), or on a computer without the database engine, a workstation can only be a client.
    for (const auto& [mode, database] : {std::pair{InstallationSettings::kModeReconfigure, Parameters()},
                                         std::pair{kNotConfigured, NoDatabaseEngine()}}) {
        // The loop runs twice: mode 3 on the engine's catalog, then a first start whose catalog
        // cannot be made.
        Wizard wizard(mode, database);
        ASSERT_TRUE(wizard.WaitForStep(CSetupWizardDlg::kStepRole));
        // The mode is printed on failure to tell the two cases apart.
        EXPECT_EQ(wizard.Roles(), QStringList{QStringLiteral("Client")}) << int(mode);
    }
}

TEST_P(SetupWizardTest, StepOneAddsChangesAndRemovesPbxsAndNeedsOne)
{
    Wizard wizard(kNotConfigured, Parameters());
    ASSERT_TRUE(wizard.WaitForStep(CSetupWizardDlg::kStepRole));
    wizard.TakeRole(QStringLiteral("Server"));
    // The click runs synchronously, so step one is already shown; no wait is needed.
    ASSERT_EQ(wizard->Step(), CSetupWizardDlg::kStepPbxsOrServer);
    auto list = Find<QTreeWidget>(*wizard, "1019");
    EXPECT_EQ(list->topLevelItemCount(), 0);
    {
        // Scoped so that only the boxes from this click are counted.
        MessageBoxRecorder boxes;
        // With an empty list, 1020 shows one box and the wizard stays at step one, as checked
        // below.
        Click(*wizard, "1020");
        ASSERT_EQ(boxes.Seen().size(), 1u);
        EXPECT_EQ(boxes.Seen()[0].text, QStringLiteral("Occorre inserire almeno un centralino per poter proseguire"));
    }
    EXPECT_EQ(wizard->Step(), CSetupWizardDlg::kStepPbxsOrServer);

    // The answerer has to exist before the click, because the PBX dialog is modal and Click
    // returns only once it closes. The dialog's 1020, 1023 and 1024 are its own controls, distinct
    // from the wizard's controls of the same names.
    auto enterPbx = [&](const char* button, const QString& identifier, const QString& resource) {
        ModalAnswerer answer([&](QDialog* dialog) {
            Find<QLineEdit>(*dialog, "1020")->setText(identifier);
            Find<QComboBox>(*dialog, "1023")->setCurrentText(resource);
            Click(*dialog, "1024");
        });
        Click(*wizard, button);
    };
    enterPbx("1022", QStringLiteral("Centrale1"), QStringLiteral("LAN"));
    enterPbx("1022", QStringLiteral("Centrale2"), QStringLiteral("COM2"));
    EXPECT_EQ(Column(list, 0), (QStringList{QStringLiteral("Centrale1"), QStringLiteral("Centrale2")}));
    // With no row selected, both 1024 and 1023 stay disabled.
    EXPECT_FALSE(Find<QPushButton>(*wizard, "1024")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(*wizard, "1023")->isEnabled());

    // A selection enables both "Modifica" and "Elimina".
    list->setCurrentItem(list->topLevelItem(0));
    EXPECT_TRUE(Find<QPushButton>(*wizard, "1024")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(*wizard, "1023")->isEnabled());
    // Editing through 1024 replaces the selected first row in place, so Centrale2 keeps second
    // place and only the first row's columns change.
    enterPbx("1024", QStringLiteral("Centrale9"), QStringLiteral("COM4"));
    EXPECT_EQ(Column(list, 0), (QStringList{QStringLiteral("Centrale9"), QStringLiteral("Centrale2")}));
    EXPECT_EQ(Column(list, 1), (QStringList{QStringLiteral("COM4"), QStringLiteral("COM2")}));

    // The second row is selected. Answering Yes to the question that 1023 raises removes it.
    list->setCurrentItem(list->topLevelItem(1));
    {
        ModalAnswerer answer([](QDialog* dialog) { PressButton(dialog, QMessageBox::Yes); });
        Click(*wizard, "1023");
    }
    EXPECT_EQ(Column(list, 0), QStringList{QStringLiteral("Centrale9")});
    CSqlDatabase& engine = Engine();
    // The edits reach the catalog as well: one PBX is left, and Centrale9 is at index 0.
    EXPECT_EQ(engine.PbxCount(), 1);
    EXPECT_EQ(engine.PbxIdentifier(0), QStringLiteral("Centrale9"));

    // With one PBX listed, 1020 moves on to the PBX step, whose combo lists the catalog's PBX.
    Click(*wizard, "1020");
    EXPECT_EQ(wizard->Step(), CSetupWizardDlg::kStepPbx);
    EXPECT_EQ(ComboItems(Find<QComboBox>(*wizard, "1026")), QStringList{QStringLiteral("Centrale9")});
    Click(*wizard, "1027");
    ASSERT_EQ(wizard->Step(), CSetupWizardDlg::kStepExtension);
    EXPECT_EQ(Find<QComboBox>(*wizard, "1029")->count(), CSetupWizardDlg::kExtensionChoices);
    // Labels count from one: index 254 shows I.255, so index i shows I.(i+1).
    EXPECT_EQ(Find<QComboBox>(*wizard, "1029")->itemText(254), QStringLiteral("I.255"));
}

TEST_P(SetupWizardTest, AListOfPbxsThatCannotBeReadIsToldAndTheListReadBeforeStays)
{
    // The catalog starts with one PBX, which the role step can list.
    CSqlDatabase& engine = Engine({QStringLiteral("Centrale1")});
    Wizard wizard(kNotConfigured, Parameters());
    ASSERT_TRUE(wizard.WaitForStep(CSetupWizardDlg::kStepRole));
    // A failed ASSERT inside this lambda returns from the lambda only. The recordset is closed
    // after each statement.
    const auto run = [&](const QString& sql) {
        ASSERT_EQ(engine.OpenRecordset(sql), kNoError) << engine.LastError().toStdString();
        engine.CloseRecordset();
    };
    // The table stays (the server role makes a missing one anew), but its rows cannot be read.
    run(QStringLiteral("ALTER TABLE EngineConfiguration RENAME COLUMN DeviceName TO DeviceNameAway"));
    {
        MessageBoxRecorder boxes;
        // With DeviceName renamed, the server role's read of the PBX list fails and shows exactly
        // one table-error box.
        wizard.TakeRole(QStringLiteral("Server"));
        ASSERT_EQ(boxes.Seen().size(), 1u);
        EXPECT_EQ(boxes.Seen()[0].title, QStringLiteral("Pultex - Messaggio di errore"));
        EXPECT_TRUE(boxes.Seen()[0].text.startsWith(QStringLiteral("Errore tabella DB\nCodice errore:")))
            << boxes.Seen()[0].text.toStdString();
    }
    // The column is restored, and the wizard still shows step one with Centrale1, the list read
    // before the failing read.
    run(QStringLiteral("ALTER TABLE EngineConfiguration RENAME COLUMN DeviceNameAway TO DeviceName"));
    EXPECT_EQ(wizard->Step(), CSetupWizardDlg::kStepPbxsOrServer);
    EXPECT_EQ(Column(Find<QTreeWidget>(*wizard, "1019"), 0), QStringList{QStringLiteral("Centrale1")});
}

TEST_P(SetupWizardTest, AClientNamesItsExtensionsByTheirLabelsAndNoToTheConfirmationStartsAgain)
{
    Engine({QStringLiteral("Centrale1")});
    // Gives extension 0 of PBX 0 a label, which the extension combo has to show instead of a
    // number.
    ASSERT_EQ(Engine().SaveDerivedLabel(0, 0, QStringLiteral("Reception")), kNoError);
    for (int language : {kLanguageItalian, kLanguageEnglish}) {
        SetLanguage(language);
        Wizard wizard(kNotConfigured, Parameters());
        ASSERT_TRUE(wizard.WaitForStep(CSetupWizardDlg::kStepRole));
        wizard.TakeRole(QStringLiteral("Client"));
        SaveSnapshots();
        ASSERT_EQ(wizard->Step(), CSetupWizardDlg::kStepPbxsOrServer);
        // A client does not edit PBXs, so list 1019 is hidden; 1031 takes the server's name
        // instead.
        EXPECT_FALSE(Find<QTreeWidget>(*wizard, "1019")->isVisible());
        Find<QLineEdit>(*wizard, "1031")->setText(QStringLiteral("pc-server"));
        wizard.Screenshot(QStringLiteral("step1-client"));
        Click(*wizard, "1020");
        ASSERT_EQ(wizard->Step(), CSetupWizardDlg::kStepPbx);
        wizard.Screenshot(QStringLiteral("step2"));
        Click(*wizard, "1027");
        ASSERT_EQ(wizard->Step(), CSetupWizardDlg::kStepExtension);
        const QStringList extensions = ComboItems(Find<QComboBox>(*wizard, "1029"));
        // One entry for each extension. A labelled extension shows its label, and an unlabelled
        // one shows a text beginning with INT.
        ASSERT_EQ(extensions.size(), kExtensions);
        EXPECT_EQ(extensions[0], QStringLiteral("Reception"));
        EXPECT_TRUE(extensions[1].startsWith(QStringLiteral("INT. "))) << extensions[1].toStdString();
        EXPECT_EQ(extensions[3], QStringLiteral("FAIL"));
        Find<QComboBox>(*wizard, "1029")->setCurrentIndex(2);
        wizard.Screenshot(QStringLiteral("step3"));

        // "No" goes back to the role.
        QStringList questions;
        {
            // Records each question and answers No. Exactly one question is expected.
            ModalAnswerer answer([&](QDialog* dialog) {
                questions << qobject_cast<QMessageBox*>(dialog)->text();
                PressButton(dialog, QMessageBox::No);
            });
            Click(*wizard, "1030");
        }
        EXPECT_EQ(questions.size(), 1);
        // After No the role step is prepared again, so the test waits as it does after a first
        // start.
        ASSERT_TRUE(wizard.WaitForStep(CSetupWizardDlg::kStepRole));
        EXPECT_FALSE(Find<QWidget>(*wizard, "1029")->isVisible());
        // Result 0: the wizard was neither accepted nor closed.
        EXPECT_EQ(wizard->result(), 0);
        // Back at the role the wizard is as small as it was there the first time.
        EXPECT_EQ(wizard->height(), wizard->sizeHint().height());
        // Back at the role step the width is kWidth, and the height equals sizeHint's, as on the
        // first showing.
        EXPECT_EQ(wizard->width(), CSetupWizardDlg::kWidth);
        wizard.Screenshot(QStringLiteral("step0-after-no"));
    }
    SetLanguage(kLanguageItalian);

    // "Yes" ends the wizard with the choices.
    Wizard wizard(kNotConfigured, Parameters());
    // A new wizard in Italian takes the same path and answers Yes this time.
    ASSERT_TRUE(wizard.WaitForStep(CSetupWizardDlg::kStepRole));
    wizard.TakeRole(QStringLiteral("Client"));
    SaveSnapshots();
    Find<QLineEdit>(*wizard, "1031")->setText(QStringLiteral("pc-server"));
    Click(*wizard, "1020");
    Click(*wizard, "1027");
    Find<QComboBox>(*wizard, "1029")->setCurrentIndex(2);
    {
        ModalAnswerer answer([](QDialog* dialog) { PressButton(dialog, QMessageBox::Yes); });
        Click(*wizard, "1030");
    }
    // Yes accepts the wizard with the choices made: client mode, the typed server name, PBX index
    // 0 and extension index 2, the index set in the combo.
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_EQ(wizard->Mode(), InstallationSettings::kModeClient);
    EXPECT_EQ(wizard->ServerName(), QStringLiteral("pc-server"));
    EXPECT_EQ(wizard->PbxIndex(), 0);
    EXPECT_EQ(wizard->ExtensionIndex(), 2);
}

TEST_P(SetupWizardTest, EachStepKeepsItsControlsWholeAndTheWizardFollowsTheStepsShown)
{
    Engine({QStringLiteral("Centrale1")});
    for (int language : {kLanguageItalian, kLanguageEnglish}) {
        SetLanguage(language);
        Wizard wizard(kNotConfigured, Parameters());
        ASSERT_TRUE(wizard.WaitForStep(CSetupWizardDlg::kStepRole));
        // Recorded at the role step so that the growth at the client's step one can be checked.
        const int roleHeight = wizard->height();
        wizard.TakeRole(QStringLiteral("Client"));
        SaveSnapshots();
        // Every control of the steps shown has at least the room it asks for.
        for (QWidget* control : wizard->findChildren<QWidget*>()) {
            // Skips controls hidden at this step, unnamed controls, and those whose names start
            // with q, as Qt's internal children's names do.
            if (!control->isVisibleTo(&*wizard) || control->objectName().isEmpty() || control->objectName().startsWith(u'q'))
                continue;
            const QSize least = control->minimumSizeHint();
            EXPECT_GE(control->width(), least.width()) << control->objectName().toStdString();
            EXPECT_GE(control->height(), least.height()) << control->objectName().toStdString();
        }
        EXPECT_GT(wizard->height(), roleHeight);  // it grew with the step
        // The server-name field has at least 200 pixels whatever the language.
        EXPECT_GE(Find<QLineEdit>(*wizard, "1031")->width(), 200);
    }
    SetLanguage(kLanguageItalian);
}

TEST_P(SetupWizardTest, TheWizardKeepsItsWidthAtEveryStepOfEitherRole)
{
    Engine({QStringLiteral("Centrale1")});
    // The same width check runs for each role on a catalog with one PBX, so that 1020 can leave
    // step one under Server as well.
    for (const char* role : {"Server", "Client"}) {
        Wizard wizard(kNotConfigured, Parameters());
        ASSERT_TRUE(wizard.WaitForStep(CSetupWizardDlg::kStepRole));
        EXPECT_EQ(wizard->width(), CSetupWizardDlg::kWidth) << role;
        wizard.TakeRole(QString::fromLatin1(role));
        SaveSnapshots();
        // Set for both roles; only the client's step one needs a server name to move on.
        Find<QLineEdit>(*wizard, "1031")->setText(QStringLiteral("pc-server"));
        // The width is checked at step one and at the PBX step, each time before the click that
        // leaves it.
        for (const char* done : {"1020", "1027"}) {
            EXPECT_EQ(wizard->width(), CSetupWizardDlg::kWidth) << role << " step " << wizard->Step();
            Click(*wizard, done);
        }
        ASSERT_EQ(wizard->Step(), CSetupWizardDlg::kStepExtension) << role;
        EXPECT_EQ(wizard->width(), CSetupWizardDlg::kWidth) << role;
    }
}

TEST_P(SetupWizardTest, AClientWhosePbxHasNoExtensionIsToldAndStays)
{
    Engine({QStringLiteral("Centrale1")});
    Wizard wizard(kNotConfigured, Parameters());
    ASSERT_TRUE(wizard.WaitForStep(CSetupWizardDlg::kStepRole));
    wizard.TakeRole(QStringLiteral("Client"));
    SaveSnapshots();
    // The fixture's initialization record, with the bytes below zeroed, is saved after the role
    // step and before 1020 reads the PBX. The extension step then finds no extension.
    QByteArray none = Initialization();
    none[1] = 0;  // handled
    none[2] = 0;  // found
    ASSERT_EQ(Engine().SaveInitialization(0, none), kNoError);
    Find<QLineEdit>(*wizard, "1031")->setText(QStringLiteral("pc-server"));
    Click(*wizard, "1020");
    Click(*wizard, "1027");
    ASSERT_EQ(wizard->Step(), CSetupWizardDlg::kStepExtension);
    EXPECT_EQ(Find<QComboBox>(*wizard, "1029")->count(), 0);
    MessageBoxRecorder boxes;
    // With no extension to choose, 1030 shows one error box that names the PBX, and the wizard
    // stays open at the extension step without being accepted.
    Click(*wizard, "1030");
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].title, QStringLiteral("Pultex - Messaggio di errore"));
    EXPECT_EQ(boxes.Seen()[0].text,
              QStringLiteral("Nessun derivato rilevato nel centralino scelto\nCodice errore:  60\nCentrale1"));
    EXPECT_EQ(wizard->Step(), CSetupWizardDlg::kStepExtension);
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_NE(wizard->result(), QDialog::Accepted);
}

// The tests of one backend only.
class SetupWizardPostgresTest : public SetupWizardTest {};

// Workstation B's first run on a PostgreSQL catalog that computer ALFA's engine serves, and on one whose
// settings name the database server: the role step offers the client role alone, says why, and leaves
// ALFA's tables as they were.
TEST_P(SetupWizardPostgresTest, ASecondWorkstationIsOfferedTheClientRoleAloneAndLeavesTheServersTablesAlone)
{
    // The claim row below names ALFA, so this computer must not carry that name, or the claim
    // would read as its own.
    ASSERT_NE(ComputerName().compare(QStringLiteral("ALFA"), Qt::CaseInsensitive), 0);
    CSqlDatabase alfa(Parameters());
    // Computer name and claimant are set before connecting, so the claim made by the schema
    // creation names ALFA and another program.
    alfa.SetComputerName(QStringLiteral("ALFA"));
    alfa.SetClaimant(QStringLiteral("alfa-engine"));  // ALFA's Pultex, another program than this wizard
    ASSERT_EQ(alfa.ConnectAndCreateSchema(QString()), kNoError) << alfa.LastError().toStdString();
    ASSERT_EQ(alfa.InsertEngineConfiguration(0, QStringLiteral("Centrale1"), 0), kNoError);
    // Run again once the PBX exists, so that the PBX's own tables exist before SaveInitialization
    // writes to one.
    ASSERT_EQ(alfa.ConnectAndCreateSchema(QString()), kNoError) << alfa.LastError().toStdString();
    ASSERT_EQ(alfa.SaveInitialization(0, Initialization()), kNoError);

    DbParameters namingTheServer = Parameters();
    // A host under .invalid never resolves, so this case stands for settings that name another
    // computer as the database server.
    namingTheServer.host = QStringLiteral("corvanti-server.invalid");
    const struct {
        DbParameters database;
        QString note;
        QString serverName;
    } cases[] = {
        {Parameters(),
         QStringLiteral("Pultex del computer ALFA serve questo catalogo: finché è in esecuzione, questa postazione può "
                        "esserne solo client. Un Pultex che non è più in esecuzione (dopo un'interruzione di "
                        "corrente) libera il catalogo da solo entro circa un minuto: tornare allora indietro di un "
                        "passo e avanti di nuovo per scegliere Server."),
         QString()},
        {namingTheServer,
         QStringLiteral("Il database di questa installazione è sul computer corvanti-server.invalid: questa postazione "
                        "può esserne solo client."),
         namingTheServer.host},
    };
    // The first case is blocked by ALFA's claim, the second by settings that name a server. Each
    // case builds its own wizard.
    for (const auto& [database, note, serverName] : cases) {
        Wizard wizard(kNotConfigured, database);
        ASSERT_TRUE(wizard.WaitForStep(CSetupWizardDlg::kStepRole));
        EXPECT_EQ(wizard.Roles(), QStringList{QStringLiteral("Client")});
        auto shown = Find<QLabel>(*wizard, "serverNote");
        EXPECT_EQ(shown->text(), note);
        EXPECT_TRUE(shown->isVisible());
        // The server the settings name is the field's hint: a name typed in is the whole name.
        auto serverField = Find<QLineEdit>(*wizard, "1031");
        // The settings' server name shows only as the field's hint, and the field itself starts
        // empty. A second case would otherwise have the hint's text in front of whatever is typed.
        EXPECT_EQ(serverField->placeholderText(), serverName);
        EXPECT_TRUE(serverField->text().isEmpty());
        if (!serverName.isEmpty()) {
            wizard.TakeRole(QStringLiteral("Client"));
            ASSERT_TRUE(serverField->isEnabled() && serverField->isVisible());
            // Typing the whole name gives exactly that name, with nothing of the hint joined to
            // it.
            QTest::keyClicks(serverField, serverName);
            EXPECT_EQ(serverField->text(), serverName);
        }
        wizard.Screenshot(QStringLiteral("step0-second-workstation"));
        QByteArray initialization;
        // After every case ALFA's initialization row is still the bytes it saved.
        ASSERT_EQ(alfa.ReadInitialization(0, initialization), kNoError) << alfa.LastError().toStdString();
        EXPECT_EQ(initialization, Initialization());
    }
}

// A second suite folder on the server's own computer, with the same [Database] settings, while the first
// folder's engine runs: its wizard gives the same computer name, yet is offered the client role alone, says
// whose engine serves the catalog, and leaves every table and row of that engine as they were.
TEST_P(SetupWizardTest, ASecondSuiteOnTheEnginesComputerIsOfferedTheClientRoleAloneAndLeavesEveryRow)
{
    CSqlDatabase engine(Parameters());
    // Only the claimant differs from the wizard's. The computer name stays this computer's, so the
    // note below names this computer.
    engine.SetClaimant(QStringLiteral("first-suite-engine"));  // the first suite folder's Pultex
    ASSERT_EQ(engine.ConnectAndCreateSchema(QString()), kNoError) << engine.LastError().toStdString();
    ASSERT_EQ(engine.InsertEngineConfiguration(0, QStringLiteral("Centrale1"), 0), kNoError);
    ASSERT_EQ(engine.ConnectAndCreateSchema(QString()), kNoError) << engine.LastError().toStdString();
    ASSERT_EQ(engine.SaveInitialization(0, Initialization()), kNoError);
    // Eight extension rows, so that a wizard which drops or rewrites that table would change the
    // counts.
    for (int extension = 0; extension < 8; ++extension)
        ASSERT_EQ(engine.OpenRecordset(QStringLiteral("INSERT INTO DerivedStatus_Centrale1 (IndiceOggetto, Stato) "
                                                      "VALUES (?, 1)"),
                                       {extension}),
                  kNoError);
    // Keyed by lower-case table name, with each table's row count.
    const QMap<QString, int> before = CatalogRows(engine);
    ASSERT_EQ(before.value(QStringLiteral("derivedstatus_centrale1")), 8);
    ASSERT_EQ(before.value(QStringLiteral("initialization_centrale1")), 1);

    for (int language : {kLanguageItalian, kLanguageEnglish}) {
        SetLanguage(language);
        Wizard wizard(kNotConfigured, Parameters());
        ASSERT_TRUE(wizard.WaitForStep(CSetupWizardDlg::kStepRole));
        EXPECT_EQ(wizard.Roles(), QStringList{QStringLiteral("Client")});
        const QString note = language == kLanguageEnglish
                                 ? QStringLiteral("Pultex on computer %1 serves this catalog: while it runs, this "
                                                  "workstation can only be its client. A Pultex that no longer runs "
                                                  "(after a power cut) frees the catalog by itself within about a "
                                                  "minute: then go back a step and on again to choose Server.")
                                 : QStringLiteral("Pultex del computer %1 serve questo catalogo: finché è in "
                                                  "esecuzione, questa postazione può esserne solo client. Un Pultex "
                                                  "che non è più in esecuzione (dopo un'interruzione di corrente) "
                                                  "libera il catalogo da solo entro circa un minuto: tornare allora "
                                                  "indietro di un passo e avanti di nuovo per scegliere Server.");
        // Each language's note names this computer, the one the running engine's claim row names.
        EXPECT_EQ(Find<QLabel>(*wizard, "serverNote")->text(), note.arg(ComputerName()));
        wizard.Screenshot(QStringLiteral("step0-second-suite"));
        Click(*wizard, "1018");  // Annulla
        // Cancel leaves every table and row count as it was, checked after each language.
        EXPECT_EQ(CatalogRows(engine), before);
    }
    SetLanguage(kLanguageItalian);
    const QMap<QString, int> after = CatalogRows(engine);
    std::cout << BackendName(GetParam()).toStdString() << ": " << before.size() << " tables before, " << after.size()
              << " after; rows before/after:";
    for (auto table = before.cbegin(); table != before.cend(); ++table)
        std::cout << ' ' << table.key().toStdString() << ' ' << table.value() << '/' << after.value(table.key(), -1);
    std::cout << std::endl;
}

// Every table's rows, before and after, on one line of the test's output.
void PrintRows(const char* what, const QMap<QString, int>& before, const QMap<QString, int>& after)
{
    // A table missing afterwards prints -1. Tables that exist only afterwards are not printed.
    std::cout << what << ": " << before.size() << " tables before, " << after.size() << " after; rows before/after:";
    for (auto table = before.cbegin(); table != before.cend(); ++table)
        std::cout << ' ' << table.key().toStdString() << ' ' << table.value() << '/' << after.value(table.key(), -1);
    std::cout << std::endl;
}

// A catalog whose engine has ended (killed): the wizard's first step takes the catalog's claim and makes or
// drops nothing, so that Cancel leaves every row; the tables are made anew only once the server role is
// chosen. While the wizard holds the claim, no other program's start may take the catalog.
TEST_P(SetupWizardTest, TheWizardMakesTheTablesOnlyOnceTheServerRoleIsChosen)
{
    // Held by pointer so that it can end mid-test, as an engine that was killed would.
    auto engine = std::make_unique<CSqlDatabase>(Parameters());
    engine->SetClaimant(QStringLiteral("first-suite-engine"));
    ASSERT_EQ(engine->ConnectAndCreateSchema(QString()), kNoError) << engine->LastError().toStdString();
    ASSERT_EQ(engine->InsertEngineConfiguration(0, QStringLiteral("Centrale1"), 0), kNoError);
    ASSERT_EQ(engine->ConnectAndCreateSchema(QString()), kNoError) << engine->LastError().toStdString();
    ASSERT_EQ(engine->SaveInitialization(0, Initialization()), kNoError);
    // Ending the session leaves the claim to whoever asks next.
    engine.reset();
    // A plain Connect without schema creation, so the counting itself makes or drops no table.
    CSqlDatabase reader(Parameters());
    ASSERT_EQ(reader.Connect(QString()), kNoError);
    const QMap<QString, int> before = CatalogRows(reader);
    ASSERT_EQ(before.value(QStringLiteral("initialization_centrale1")), 1);

    {
        Wizard wizard(kNotConfigured, Parameters());
        ASSERT_TRUE(wizard.WaitForStep(CSetupWizardDlg::kStepRole));
        // No engine holds the catalog now, so Server is offered again and the role step leaves
        // every row as it was.
        EXPECT_EQ(wizard.Roles(), (QStringList{QStringLiteral("Server"), QStringLiteral("Client")}));
        EXPECT_EQ(CatalogRows(reader), before);
        CSqlDatabase other(Parameters());
        other.SetClaimant(QStringLiteral("another-suite"));
        // While the wizard holds the claim, another claimant's schema creation is refused as not
        // connected, and the refusal says the catalog is served elsewhere.
        EXPECT_EQ(other.ConnectAndCreateSchema(QString()), kDbNotConnected);
        EXPECT_EQ(other.Refusal(), CSqlDatabase::ServerRefusal::kServedElsewhere);
        Click(*wizard, "1018");  // Annulla
        EXPECT_EQ(CatalogRows(reader), before);
    }
    PrintRows("role step, then Cancel", before, CatalogRows(reader));

    Wizard wizard(kNotConfigured, Parameters());
    ASSERT_TRUE(wizard.WaitForStep(CSetupWizardDlg::kStepRole));
    EXPECT_EQ(CatalogRows(reader), before);
    // Choosing Server is what makes the tables anew. The initialization table comes back empty,
    // and the engine configuration holds one row.
    wizard.TakeRole(QStringLiteral("Server"));
    EXPECT_EQ(wizard->Step(), CSetupWizardDlg::kStepPbxsOrServer);
    const QMap<QString, int> after = CatalogRows(reader);
    EXPECT_EQ(after.value(QStringLiteral("initialization_centrale1")), 0);
    EXPECT_EQ(after.value(QStringLiteral("engineconfiguration")), 1);
    PrintRows("server role chosen", before, after);
}

// The tests of one backend only.
class SetupWizardSqliteTest : public SetupWizardTest {};

// A second suite folder whose catalog is a symbolic link to the running engine's: its wizard is offered
// the client role alone, names the engine's computer, and leaves every row.
TEST_P(SetupWizardSqliteTest, ASecondSuiteReachingTheEnginesCatalogByALinkIsOfferedTheClientRoleAlone)
{
    CSqlDatabase engine(Parameters());
    engine.SetClaimant(QStringLiteral("first-suite-engine"));
    ASSERT_EQ(engine.ConnectAndCreateSchema(QString()), kNoError) << engine.LastError().toStdString();
    ASSERT_EQ(engine.InsertEngineConfiguration(0, QStringLiteral("Centrale1"), 0), kNoError);
    ASSERT_EQ(engine.ConnectAndCreateSchema(QString()), kNoError) << engine.LastError().toStdString();
    ASSERT_EQ(engine.SaveInitialization(0, Initialization()), kNoError);
    const QMap<QString, int> before = CatalogRows(engine);
    // Stands for a second suite folder. Its catalog name is a symbolic link to the first suite's
    // file.
    QTemporaryDir secondSuite;
    ASSERT_TRUE(secondSuite.isValid());
    DbParameters linked = Parameters();
    linked.file = secondSuite.filePath(QStringLiteral("Corvanti.sqlite"));
    ASSERT_TRUE(QFile::link(Parameters().file, linked.file));

    Wizard wizard(kNotConfigured, linked);
    ASSERT_TRUE(wizard.WaitForStep(CSetupWizardDlg::kStepRole));
    EXPECT_EQ(wizard.Roles(), QStringList{QStringLiteral("Client")});
    // Reached through the link, the claim still names this computer, the one the first suite's
    // engine runs on.
    EXPECT_EQ(Find<QLabel>(*wizard, "serverNote")->text(),
              QStringLiteral("Pultex del computer %1 serve questo catalogo: finché è in esecuzione, questa postazione può esserne solo "
                             "client. Un Pultex che non è più in esecuzione (dopo un'interruzione di corrente) libera il "
                             "catalogo da solo entro circa un minuto: tornare allora indietro di un passo e avanti di "
                             "nuovo per scegliere Server.")
                  .arg(ComputerName()));
    Click(*wizard, "1018");  // Annulla
    EXPECT_EQ(CatalogRows(engine), before);
    PrintRows("symbolic link", before, CatalogRows(engine));
}

// The engine named in a PostgreSQL catalog's claim row stopped writing its heartbeat and its session is
// gone, yet it still answers on its request port: the wizard offers the client role alone and names that
// engine's computer. Once nothing answers there, the server role is offered.
TEST_P(SetupWizardPostgresTest, TheServerRoleIsRefusedWhileTheEngineNamedInTheCatalogAnswersOnItsRequestPort)
{
    QTcpServer requestServer;
    // Any free local port stands for the request port of the engine named in the claim row.
    ASSERT_TRUE(requestServer.listen(QHostAddress::LocalHost));
    // The port is written under the name the wizard reads, so its probe reaches this listener.
    ASSERT_TRUE(RegistryKey(QStringLiteral("Network")).WriteInt(EnginePorts::kRequestPortName, requestServer.serverPort()));
    // The claim names localhost, so the probe of that computer lands on the listener above.
    const QString engineComputer = QStringLiteral("localhost");
    {
        CSqlDatabase engine(Parameters());
        engine.SetComputerName(engineComputer);
        engine.SetClaimant(QStringLiteral("silent-engine"));
        ASSERT_EQ(engine.ConnectAndCreateSchema(QString()), kNoError) << engine.LastError().toStdString();
        // Puts the heartbeat an hour back, so that only the answer on the request port can keep
        // the server role from being offered.
        ASSERT_EQ(engine.OpenRecordset(QStringLiteral("UPDATE EngineClaim SET Heartbeat = Heartbeat - interval '1 hour'")),
                  kNoError);
    }  // its session ends, its lock with it
    // First with the listener open, then with it closed, so the probe's connection is refused the
    // second time.
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "the engine answers" : "nothing answers");
        if (!answers)
            requestServer.close();
        Wizard wizard(kNotConfigured, Parameters());
        ASSERT_TRUE(wizard.WaitForStep(CSetupWizardDlg::kStepRole));
        if (answers) {
            EXPECT_EQ(wizard.Roles(), QStringList{QStringLiteral("Client")});
            // The note is resource string 10941 filled with the computer named in the claim row.
            EXPECT_EQ(Find<QLabel>(*wizard, "serverNote")->text(), LoadResString(10941).arg(engineComputer));
        } else {
            EXPECT_EQ(wizard.Roles(), (QStringList{QStringLiteral("Server"), QStringLiteral("Client")}));
        }
        Click(*wizard, "1018");  // Annulla
    }
}

// A second suite folder whose catalog is a hard link to the running engine's file: the engine's computer
// cannot be read through that name. The role step names no computer "?", and the client path, which cannot
// use the catalog through that name, says it is another name of a running engine's file, in both languages,
// rather than "Server selezionato non valido" or "Errore lettura dati".
TEST_P(SetupWizardSqliteTest, ASecondSuiteReachingTheEnginesCatalogByAHardLinkIsToldItIsAnotherNameOfTheEnginesFile)
{
    CSqlDatabase engine(Parameters());
    engine.SetClaimant(QStringLiteral("first-suite-engine"));
    ASSERT_EQ(engine.ConnectAndCreateSchema(QString()), kNoError) << engine.LastError().toStdString();
    ASSERT_EQ(engine.InsertEngineConfiguration(0, QStringLiteral("Centrale1"), 0), kNoError);
    ASSERT_EQ(engine.ConnectAndCreateSchema(QString()), kNoError) << engine.LastError().toStdString();
    ASSERT_EQ(engine.SaveInitialization(0, Initialization()), kNoError);
    QTemporaryDir secondSuite;
    ASSERT_TRUE(secondSuite.isValid());
    DbParameters linked = Parameters();
    linked.file = secondSuite.filePath(QStringLiteral("Corvanti.sqlite"));
    // POSIX link makes a second name for the same file and returns 0 on success. QFile::encodeName
    // turns the paths into the file system's encoding.
    ASSERT_EQ(::link(QFile::encodeName(Parameters().file).constData(), QFile::encodeName(linked.file).constData()), 0);

    for (int language : {kLanguageItalian, kLanguageEnglish}) {
        SetLanguage(language);
        Wizard wizard(kNotConfigured, linked);
        ASSERT_TRUE(wizard.WaitForStep(CSetupWizardDlg::kStepRole));
        EXPECT_EQ(wizard.Roles(), QStringList{QStringLiteral("Client")});
        const QString note = Find<QLabel>(*wizard, "serverNote")->text();
        // The engine's computer cannot be read through the hard link's name, so the note must not
        // put ? in its place.
        EXPECT_FALSE(note.contains(QStringLiteral("?"))) << note.toStdString();
        // The client path stops where the catalog cannot be reached or read through this name (SQLite's own
        // connection to the linked name may fail already), and says why.
        MessageBoxRecorder boxes;
        wizard.TakeRole(QStringLiteral("Client"));
        // This computer's own name is typed, so the client path reaches the same catalog through
        // the linked name.
        Find<QLineEdit>(*wizard, "1031")->setText(ComputerName());
        Click(*wizard, "1020");
        // The failure can come at step one or at the PBX step, so the test moves on only when step
        // one passed without a box.
        if (boxes.Seen().empty() && wizard->Step() == CSetupWizardDlg::kStepPbx)
            Click(*wizard, "1027");
        ASSERT_EQ(boxes.Seen().size(), 1u);
        // Exactly one box, with resource string 10949, in the language just set. The extension
        // step is never reached.
        EXPECT_EQ(boxes.Seen()[0].text, LoadResString(10949));
        EXPECT_TRUE(boxes.Seen()[0].text.contains(language == kLanguageEnglish ? QStringLiteral("another name")
                                                                                : QStringLiteral("un altro nome")))
            << boxes.Seen()[0].text.toStdString();
        EXPECT_NE(wizard->Step(), CSetupWizardDlg::kStepExtension);
        Click(*wizard, "1018");  // Annulla
    }
    SetLanguage(kLanguageItalian);
}

// A first start cancelled leaves nothing it made: no catalog file, no file beside it, not the folder made
// for it; also after going back to the role step and on again. A catalog that was there is kept as it is.
TEST_P(SetupWizardSqliteTest, ACancelledFirstStartLeavesNothingItMade)
{
    const QString catalog = Parameters().file;
    const QDir above = QFileInfo(QFileInfo(catalog).absolutePath()).dir();
    // Every entry below the folder that holds the catalog's folder, hidden and system ones
    // included, relative and sorted. The catalog's folder itself is therefore counted.
    const auto files = [&] {
        QStringList found;
        QDirIterator each(above.absolutePath(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                          QDirIterator::Subdirectories);
        while (each.hasNext())
            found << above.relativeFilePath(each.next());
        found.sort();
        return found;
    };
    const QStringList before = files();
    // The first start begins with no catalog file.
    ASSERT_FALSE(QFileInfo::exists(catalog));
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "back to the role step and on again" : "at the role step");
        Wizard wizard(kNotConfigured, Parameters());
        ASSERT_TRUE(wizard.WaitForStep(CSetupWizardDlg::kStepRole));
        EXPECT_EQ(wizard.Roles().value(0), QStringLiteral("Server"));
        // Reaching the role step has already made the catalog file, which Cancel has to remove.
        EXPECT_TRUE(QFileInfo::exists(catalog));
        if (again) {
            wizard.TakeRole(QStringLiteral("Client"));
            // 1017 goes back from the client's step one to the role step, the second way the role
            // step is reached before Cancel.
            Click(*wizard, "1017");  // Ricomincia
            ASSERT_TRUE(wizard.WaitForStep(CSetupWizardDlg::kStepRole));
        }
        // Taken before the cancel only to show, on failure, what the wizard had made.
        const QStringList made = files();
        Click(*wizard, "1018");  // Annulla
        // After Cancel the tree matches the listing taken before, so the catalog, any file beside
        // it and the folder made for it are all gone.
        EXPECT_EQ(files(), before) << "made: " << made.join(u' ').toStdString();
    }

    // A catalog an engine made before: kept with every file beside it.
    {
        // A catalog made by an engine's schema creation; the scope closes it before the wizard
        // starts.
        CSqlDatabase engine(Parameters());
        ASSERT_EQ(engine.ConnectAndCreateSchema(QString()), kNoError) << engine.LastError().toStdString();
    }
    const QStringList kept = files();
    {
        Wizard wizard(kNotConfigured, Parameters());
        ASSERT_TRUE(wizard.WaitForStep(CSetupWizardDlg::kStepRole));
        Click(*wizard, "1018");  // Annulla
    }
    // A catalog that was there before the wizard is kept, with every file beside it.
    EXPECT_EQ(files(), kept);
    EXPECT_TRUE(QFileInfo::exists(catalog));
}

// A suite folder where the SQLite catalog cannot be made says which folder stops it and what to do.
TEST(SetupWizard, AnSqliteCatalogThatCannotBeMadeNamesItsFolder)
{
    // A plain TEST, so no catalog fixture; the suite folder is still needed.
    TempSuite suite(QStringLiteral("Pultex"));
    const struct {
        int language;
        const char* note;
    } cases[] = {
        {kLanguageItalian, "Modalità server non disponibile.\nLa cartella /dev/null non è raggiungibile.\nControllare "
                           "che la cartella /dev/null esista e, se è quella condivisa dal server, che sia montata su "
                           "questo computer; poi riprovare."},
        {kLanguageEnglish, "Server mode not available.\nThe folder /dev/null cannot be reached.\nCheck that the folder "
                           "/dev/null exists and, if it is the one the server shares, that it is mounted on this "
                           "computer; then try again."},
    };
    for (const auto& [language, note] : cases) {
        SetLanguage(language);
        // The catalog path lies under /dev/null, so the role step offers Client alone and names
        // /dev/null as the folder it cannot reach.
        Wizard wizard(kNotConfigured, NoDatabaseEngine());
        ASSERT_TRUE(wizard.WaitForStep(CSetupWizardDlg::kStepRole));
        EXPECT_EQ(wizard.Roles(), QStringList{QStringLiteral("Client")});
        EXPECT_EQ(Find<QLabel>(*wizard, "serverNote")->text(), QString::fromUtf8(note));
        wizard.Screenshot(QStringLiteral("step0-no-catalog"));
    }
    SetLanguage(kLanguageItalian);
}

// SetupWizardTest runs on the backends this macro chooses. The two subclasses are instantiated on
// SQLite and PostgreSQL alone.
INSTANTIATE_CONFIGURATION_TEST(SetupWizardTest);
INSTANTIATE_CONFIGURATION_TEST_ON(SetupWizardSqliteTest, DbBackend::kSqlite);
INSTANTIATE_CONFIGURATION_TEST_ON(SetupWizardPostgresTest, DbBackend::kPostgres);

TEST(SetupWizard, AServerThatDoesNotAnswerKeepsTheClientInStepOneAndSelezionaOffersTheKnownComputers)
{
    TempSuite suite(QStringLiteral("Pultex"));
    QTemporaryDir folder;
    // A hosts file of the wizard's own, so that the browse dialog lists exactly these two names
    // after its first entry.
    const QString hosts = folder.filePath(QStringLiteral("hosts"));
    QFile file(hosts);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("192.168.1.10 no-such-host.invalid\n192.168.1.11 reception\n");
    file.close();
    // PostgreSQL on the computer the client names: a name that does not resolve reaches none.
    DbParameters server;
    // PostgreSQL on port 1 with no host set: the role step reaches no database server and offers
    // Client alone.
    server.backend = DbBackend::kPostgres;
    server.port = 1;

    Wizard wizard(kNotConfigured, server, hosts);
    ASSERT_TRUE(wizard.WaitForStep(CSetupWizardDlg::kStepRole));
    EXPECT_EQ(wizard.Roles(), QStringList{QStringLiteral("Client")});
    wizard.TakeRole(QStringLiteral("Client"));

    QStringList offered;
    {
        // A failed ASSERT here ends only the answerer's lambda. Row 1 is the first hosts entry,
        // the name that never resolves.
        ModalAnswerer answer([&](QDialog* dialog) {
            auto browser = qobject_cast<CComputerBrowseDlg*>(dialog);
            ASSERT_NE(browser, nullptr);
            EXPECT_EQ(browser->windowTitle(), QStringLiteral("Seleziona"));
            auto computers = Find<QListWidget>(*browser, "computers");
            for (int row = 0; row < computers->count(); ++row)
                offered << computers->item(row)->text();
            computers->setCurrentRow(1);
            SaveScreenshot(*browser, QStringLiteral("CComputerBrowseDlg"));
            Click(*browser, "IDOK");
        });
        // 1032 opens the browse dialog, and the name chosen there fills 1031.
        Click(*wizard, "1032");
    }
    ASSERT_EQ(offered.size(), 3);
    EXPECT_EQ(offered.mid(1), (QStringList{QStringLiteral("no-such-host.invalid"), QStringLiteral("reception")}));
    EXPECT_EQ(Find<QLineEdit>(*wizard, "1031")->text(), QStringLiteral("no-such-host.invalid"));

    MessageBoxRecorder boxes;
    // The chosen server does not answer, so 1020 shows one error box and the wizard stays at step
    // one.
    Click(*wizard, "1020");
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].title, QStringLiteral("Pultex - Messaggio di errore"));
    EXPECT_EQ(boxes.Seen()[0].text, QStringLiteral("Server selezionato non valido"));
    EXPECT_EQ(wizard->Step(), CSetupWizardDlg::kStepPbxsOrServer);
    // A server that did not answer is not kept as the wizard's server name.
    EXPECT_TRUE(wizard->ServerName().isEmpty());

    SetLanguage(kLanguageEnglish);
    // Built directly from the names offered above, so the English title can be checked without
    // going through the wizard again.
    CComputerBrowseDlg english(offered);
    english.show();
    EXPECT_EQ(english.windowTitle(), QStringLiteral("Select"));
    SaveScreenshot(english, QStringLiteral("CComputerBrowseDlg-en"));
    SetLanguage(kLanguageItalian);
}

}  // namespace
