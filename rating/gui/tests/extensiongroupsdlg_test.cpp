// The extension-groups dialog and the group dialog, driven through their controls on a real Groups table.
#include "clippedtextcheck.h"
#include "dbtest.h"
#include "extensiongroupdlg.h"
#include "extensiongroupsdlg.h"
#include "grouptesting.h"
#include "language.h"
#include "ratingdatabase.h"
#include "viewtesting.h"
#include "widgettesting.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

constexpr int kPbx = 0;
constexpr int kOtherPbx = 1;

class ExtensionGroupsDlgTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // When DbTest has skipped this backend, return before the database is created so that
        // nothing below touches it.
        if (IsSkipped())
            return;
        // Set the language before any dialog is built, so that the Italian titles and messages the
        // tests expect are the ones loaded.
        SetLanguage(kLanguageItalian);
        database = std::make_unique<CRatingDatabase>(Parameters());
        // A fatal failure in SetUp stops gtest from running the test body, so no test runs against
        // a half-made schema.
        ASSERT_EQ(database->ConnectAndCreateSchema(kServer), kNoError);
        ASSERT_EQ(database->CreateGroupsTable(), kNoError);
    }

    // The default QLocale is process-wide, so it is put back to C so that later tests do not
    // inherit it.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    void AddGroup(const QString& name, int pbx, std::vector<int> members)
    {
        // InsertTestGroup returns 0 when it cannot find the name after inserting, so a nonzero id
        // shows the row was stored. The ASSERT only leaves AddGroup; the calling test goes on.
        ASSERT_NE(InsertTestGroup(*database, name, pbx, members), 0);
    }

    // The rows of the list: name and member count.
    static QStringList Rows(QDialog& dialog)
    {
        auto list = dialog.findChild<QTableWidget*>(QStringLiteral("1156"));
        QStringList rows;
        // Each row becomes text such as "Vendite/3" for a group with three members. An empty table
        // gives an empty list, which the tests read as "no groups shown".
        for (int row = 0; row < list->rowCount(); ++row)
            rows << list->item(row, 0)->text() + u'/' + list->item(row, 1)->text();
        return rows;
    }

    static void SelectRows(QDialog& dialog, std::initializer_list<int> rows)
    {
        auto list = dialog.findChild<QTableWidget*>(QStringLiteral("1156"));
        // Clearing first makes the selection exactly the given rows. Selecting with the Rows flag
        // takes whole rows, so {0, 1} gives the dialog two selected groups.
        list->clearSelection();
        for (const int row : rows)
            list->selectionModel()->select(list->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Fills the group dialog: the name, then the rows to check (all others unchecked), then OK.
    struct GroupEntry {
        QString name;
        std::vector<int> checked;
    };
    void FillGroupDialog(QDialog* dialog, const GroupEntry& entry)
    {
        // The titles are kept so that a test can tell a New dialog ("Crea nuovo gruppo") from a
        // Modify one ("Modifica gruppo").
        dialogTitles << dialog->windowTitle();
        dialog->findChild<QLineEdit*>(QStringLiteral("1160"))->setText(entry.name);
        auto list = dialog->findChild<QTreeWidget*>(QStringLiteral("1159"));
        // Unchecking every row first makes entry.checked the whole member set, whatever the dialog
        // had pre-checked. In edit mode rows 1, 3 and 4 arrive checked, and {2} leaves only row 2.
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            list->topLevelItem(row)->setCheckState(0, Qt::Unchecked);
        for (const int row : entry.checked)
            list->topLevelItem(row)->setCheckState(0, Qt::Checked);
        // A box that OK opens runs inside this answer: a timer of its own answers it.
        ModalAnswerer refusals([&](QDialog* shown) {
            if (auto box = qobject_cast<QMessageBox*>(shown)) {
                boxes << box->text();
                box->accept();
            }
        });
        Button(*dialog, 1157)->click();
        // A refused entry leaves the group dialog visible. Only the last call's result is kept,
        // and RefusedEntries compares it with each case's staysOpen.
        stayedOpen = dialog->isVisible();
    }

    // Runs `action` with the group dialog filled from `entry` and message boxes answered Yes; the boxes'
    // texts are kept.
    void WithAnswers(const std::function<void()>& action, const GroupEntry& entry = {})
    {
        // One answerer serves both kinds of modal: message boxes, and the group dialog named 147,
        // whichever the action opens.
        ModalAnswerer answerer([&](QDialog* shown) {
            if (auto box = qobject_cast<QMessageBox*>(shown)) {
                boxes << box->text();
                PressButton(box, QMessageBox::Yes);
                // If Yes did not close the box, accept does, so that an error box cannot leave the
                // action waiting.
                if (box->isVisible())
                    box->accept();
            } else if (shown->objectName() == QStringLiteral("147")) {
                // The default entry has an empty name and no checked rows. It is meant for actions
                // that open no group dialog, such as Delete.
                FillGroupDialog(shown, entry);
            }
        });
        action();
    }

    ViewFixtureData data;
    std::unique_ptr<CRatingDatabase> database;
    // Texts pile up across every answerer in a test, so cases that check an exact list clear it
    // first.
    QStringList boxes;
    QStringList dialogTitles;
    bool stayedOpen = false;
};

TEST_P(ExtensionGroupsDlgTest, APbxWithoutGroupsOffersOnlyNew)
{
    // The only group belongs to kOtherPbx, so the first PBX shows an empty list with only New
    // enabled. Choosing combo index 1 then lists that group with its single member.
    AddGroup(QStringLiteral("Altrove"), kOtherPbx, {0});
    CExtensionGroupsDlg dialog(*database, data.pbxs);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Gruppi di derivati"));
    EXPECT_EQ(Combo(dialog, 1154)->count(), 2);
    EXPECT_TRUE(Rows(dialog).isEmpty());
    EXPECT_TRUE(Button(dialog, 1157)->isEnabled());
    EXPECT_FALSE(Button(dialog, 1158)->isEnabled());
    EXPECT_FALSE(Button(dialog, 1155)->isEnabled());
    Combo(dialog, 1154)->setCurrentIndex(1);
    EXPECT_EQ(Rows(dialog), QStringList{"Altrove/1"});
}

TEST_P(ExtensionGroupsDlgTest, NewModifyAndDeleteSeveral)
{
    CExtensionGroupsDlg dialog(*database, data.pbxs);
    dialog.show();
    // Two New clicks, each answered with its own entry: Vendite with rows 1, 3 and 4, then Uffici
    // with row 0. No box text means neither was refused.
    WithAnswers([&] { Button(dialog, 1157)->click(); }, {QStringLiteral("Vendite"), {1, 3, 4}});
    WithAnswers([&] { Button(dialog, 1157)->click(); }, {QStringLiteral("Uffici"), {0}});
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    EXPECT_EQ(dialogTitles, (QStringList{"Crea nuovo gruppo", "Crea nuovo gruppo"}));
    EXPECT_EQ(Rows(dialog), (QStringList{"Vendite/3", "Uffici/1"}));
    std::vector<GroupListEntry> groups;
    ASSERT_EQ(database->SelectGroups(kPbx, groups), kNoError);
    ASSERT_EQ(groups.size(), 2u);
    ExtensionGroup stored;
    ASSERT_EQ(database->SelectGroup(groups[0].id, stored), kNoError);
    EXPECT_EQ(stored.memberCount, 3);
    // Members are stored as the indexes of the checked rows, so {1, 3, 4} comes back from
    // SelectGroup.
    EXPECT_EQ((std::vector<int>{stored.members[0], stored.members[1], stored.members[2]}), (std::vector<int>{1, 3, 4}));

    // One row: both buttons; the group dialog opens with the stored members checked.
    SelectRows(dialog, {0});
    EXPECT_TRUE(Button(dialog, 1158)->isEnabled());
    {
    // Answering here instead of through WithAnswers lets the test check the prefilled Modify
    // dialog before refilling it.
    ModalAnswerer inspect([&](QDialog* shown) {
        auto list = shown->findChild<QTreeWidget*>(QStringLiteral("1159"));
        QStringList checked;
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            if (list->topLevelItem(row)->checkState(0) == Qt::Checked)
                checked << list->topLevelItem(row)->text(0);
        // Rows 1, 3 and 4 of the eight rows carry these texts, matching the members stored above.
        EXPECT_EQ(checked, (QStringList{"INT. 11", "INT. 13", "INT. 14"}));
        EXPECT_EQ(list->topLevelItemCount(), 8);
        EXPECT_EQ(shown->windowTitle(), QStringLiteral("Modifica gruppo"));
        SaveScreenshot(*shown, QStringLiteral("rating_dialog_147_it"));
        // The refill keeps only row 2 and renames the group, so the list then shows "Vendite
        // Nord/1".
        FillGroupDialog(shown, {QStringLiteral("Vendite Nord"), {2}});
    });
    Button(dialog, 1158)->click();
    }
    EXPECT_EQ(Rows(dialog), (QStringList{"Vendite Nord/1", "Uffici/1"}));

    // Two rows: "Modifica" off, "Elimina" on; one confirmation deletes both.
    SelectRows(dialog, {0, 1});
    EXPECT_FALSE(Button(dialog, 1158)->isEnabled());
    EXPECT_TRUE(Button(dialog, 1155)->isEnabled());
    // With the default entry, only the single confirmation box is expected. Answering Yes deletes
    // both selected groups at once.
    WithAnswers([&] { Button(dialog, 1155)->click(); });
    EXPECT_EQ(boxes, QStringList{"Confermi l'eliminazione del gruppi selezionati"});
    EXPECT_TRUE(Rows(dialog).isEmpty());
    // With no rows left nothing is selected, so Delete is off again.
    EXPECT_FALSE(Button(dialog, 1155)->isEnabled());
}

TEST_P(ExtensionGroupsDlgTest, GroupsTheDatabaseWillNotAllDeleteAreToldAndAllKept)
{
    AddGroup(QStringLiteral("Vendite"), kPbx, {1});
    const std::int32_t kept = InsertTestGroup(*database, QStringLiteral("Uffici"), kPbx, {0});
    CExtensionGroupsDlg dialog(*database, data.pbxs);
    dialog.show();
    // The database refuses to delete the second group.
    const QString sql =
        GetParam() == DbBackend::kSqlite
            ? QStringLiteral("CREATE TRIGGER refuse_one BEFORE DELETE ON Groups WHEN OLD.ID = %1 "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END")
            : QStringLiteral("CREATE OR REPLACE FUNCTION refuse_delete() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                             "'refused'; END $$ LANGUAGE plpgsql; CREATE TRIGGER refuse_one BEFORE DELETE ON Groups "
                             "FOR EACH ROW WHEN (OLD.ID = %1) EXECUTE FUNCTION refuse_delete()");
    // The DDL runs through OpenRecordset, and CloseRecordset then releases the statement before
    // the dialog uses the database.
    ASSERT_EQ(database->OpenRecordset(sql.arg(kept)), kNoError) << database->LastError().toStdString();
    database->CloseRecordset();
    // Both rows are selected, so the refused group is one of those the delete reaches. The test
    // then expects a confirmation, one error and both groups kept.
    SelectRows(dialog, {0, 1});
    WithAnswers([&] { Button(dialog, 1155)->click(); });
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0], QStringLiteral("Confermi l'eliminazione del gruppi selezionati"));
    EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("Errore esecuzione query database\n"))) << boxes[1].toStdString();
    EXPECT_EQ(Rows(dialog), (QStringList{"Vendite/1", "Uffici/1"})) << "the list as it was";
    std::vector<GroupListEntry> groups;
    ASSERT_EQ(database->SelectGroups(kPbx, groups), kNoError);
    EXPECT_EQ(groups.size(), 2u) << "neither deleted";
}

// A refusal met after a first group was deleted is told once the transaction has ended: no group is held
// while the box waits for the user.
TEST_P(ExtensionGroupsDlgTest, ARefusedDeleteHoldsNoGroupWhileItsErrorShows)
{
    AddGroup(QStringLiteral("Vendite"), kPbx, {1});
    AddGroup(QStringLiteral("Uffici"), kPbx, {0});
    CExtensionGroupsDlg dialog(*database, data.pbxs);
    dialog.show();
    // By the preceding comment, the first DELETE on Groups succeeds and the second is refused, so
    // the refusal comes after a group was deleted inside the transaction.
    ASSERT_TRUE(Catalog().RefuseSecondWrite(QStringLiteral("Groups"), QStringLiteral("DELETE")));
    // This baseline shows the table is free before the click, so a true result sampled later means
    // something.
    ASSERT_TRUE(Catalog().NoTransactionHolds(QStringLiteral("Groups")));
    std::vector<bool> freeWhileShown;
    SelectRows(dialog, {0, 1});
    ModalAnswerer answerer([&](QDialog* shown) {
        auto box = qobject_cast<QMessageBox*>(shown);
        if (!box)
            return;
        boxes << box->text();
        // The table is sampled at each box, the confirmation and then the error. Both must be
        // true, meaning the error box appears only after the transaction has ended.
        freeWhileShown.push_back(Catalog().NoTransactionHolds(QStringLiteral("Groups")));
        PressButton(box, QMessageBox::Yes);
        if (box->isVisible())
            box->accept();
    });
    Button(dialog, 1155)->click();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("Errore esecuzione query database\n"))) << boxes[1].toStdString();
    EXPECT_EQ(freeWhileShown, (std::vector<bool>{true, true})) << "a group held while the box shows";
    EXPECT_EQ(Rows(dialog), (QStringList{"Vendite/1", "Uffici/1"})) << "the list as it was";
    std::vector<GroupListEntry> groups;
    ASSERT_EQ(database->SelectGroups(kPbx, groups), kNoError);
    EXPECT_EQ(groups.size(), 2u) << "neither deleted";
}

TEST_P(ExtensionGroupsDlgTest, RefusedEntries)
{
    AddGroup(QStringLiteral("Vendite"), kPbx, {1});
    CExtensionGroupsDlg dialog(*database, data.pbxs);
    dialog.show();

    struct Case {
        GroupEntry entry;
        const char* message;
        bool staysOpen;
    };
    // "vendite" differs from the stored "Vendite" only in case, yet it is expected to be refused
    // as not unique. The empty name and the empty member set are refused with the dialog kept
    // open.
    const Case cases[] = {
        {{QStringLiteral("vendite"), {2}},
         "Errore nell'inserimento del nuovo gruppo, verificare che il nome del gruppo sia univoco", false},
        {{QString(), {2}}, "Il nome del gruppo non può essere vuoto", true},
        {{QStringLiteral("Magazzino"), {}}, "Un gruppo deve contenere almeno un elemento", true},
    };
    for (const Case& refused : cases) {
        // Each case starts with no box texts, so exactly one message must appear.
        boxes.clear();
        WithAnswers([&] { Button(dialog, 1157)->click(); }, refused.entry);
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(refused.message)});
        EXPECT_EQ(stayedOpen, refused.staysOpen) << refused.message;
        // After every case the list still holds only the original group.
        EXPECT_EQ(Rows(dialog), QStringList{"Vendite/1"});
    }

    // A change to a name another group has.
    AddGroup(QStringLiteral("Uffici"), kPbx, {0});
    Combo(dialog, 1154)->setCurrentIndex(1);
    Combo(dialog, 1154)->setCurrentIndex(0);
    SelectRows(dialog, {1});
    boxes.clear();
    // "VENDITE" again matches an existing name only when case is ignored, so the modify is refused
    // and both rows stay as they were.
    WithAnswers([&] { Button(dialog, 1158)->click(); }, {QStringLiteral("VENDITE"), {0}});
    EXPECT_EQ(boxes, QStringList{"Errore nella modifica del gruppo, verificare che il nome del gruppo sia univoco"});
    EXPECT_EQ(Rows(dialog), (QStringList{"Vendite/1", "Uffici/1"}));
}

// The table filled to one short of the limit at once; the last two groups made through the dialog's New.
TEST_P(ExtensionGroupsDlgTest, NewIsOfferedWhileAtMostTwoHundredGroups)
{
    // The groups are inserted in one transaction, so the table reaches one short of kMaxGroups
    // quickly. Each has a single member.
    InsertTestGroups(*database, QStringLiteral("G"), kPbx, CExtensionGroupsDlg::kMaxGroups - 1);
    CExtensionGroupsDlg dialog(*database, data.pbxs);
    dialog.show();
    EXPECT_EQ(Rows(dialog).size(), CExtensionGroupsDlg::kMaxGroups - 1);
    ASSERT_TRUE(Button(dialog, 1157)->isEnabled());
    WithAnswers([&] { Button(dialog, 1157)->click(); }, {QStringLiteral("Penultimo"), {0}});
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(Rows(dialog).size(), CExtensionGroupsDlg::kMaxGroups);
    ASSERT_TRUE(Button(dialog, 1157)->isEnabled());
    WithAnswers([&] { Button(dialog, 1157)->click(); }, {QStringLiteral("Ultimo"), {0}});
    EXPECT_EQ(Rows(dialog).size(), CExtensionGroupsDlg::kMaxGroups + 1);
    // New stays enabled at kMaxGroups - 1 and at kMaxGroups groups. It turns off only once
    // kMaxGroups + 1 groups are listed.
    EXPECT_FALSE(Button(dialog, 1157)->isEnabled());
    CExtensionGroupsDlg reopened(*database, data.pbxs);
    // The reopened dialog is never shown, yet New is already disabled, so the limit is applied
    // when the dialog is built.
    EXPECT_FALSE(Button(reopened, 1157)->isEnabled());
}

// The tests of one backend only.
class ExtensionGroupsDlgSqliteTest : public ExtensionGroupsDlgTest {};

// Both dialogs pictured in both languages.
TEST_P(ExtensionGroupsDlgSqliteTest, PicturedInBothLanguages)
{
    AddGroup(QStringLiteral("Vendite"), kPbx, {1, 2, 3});
    AddGroup(QStringLiteral("Amministrazione"), kPbx, {4});
    // Fresh dialogs are built for each language, so their texts come from the language just set.
    for (const int language : {kLanguageItalian, kLanguageEnglish}) {
        SetLanguage(language);
        const QString suffix = language == kLanguageEnglish ? QStringLiteral("_en") : QStringLiteral("_it");
        CExtensionGroupsDlg dialog(*database, data.pbxs);
        dialog.show();
        SelectRows(dialog, {0});
        EXPECT_TRUE(HasNoClippedText(dialog)) << suffix.toStdString();
        SaveScreenshot(dialog, QStringLiteral("rating_dialog_146") + suffix);
        ExtensionGroup group;
        group.pbx = kPbx;
        // A group with only pbx set opens the group dialog in New mode, which is titled "New
        // group" in English.
        CExtensionGroupDlg groupDialog(group, data.pbxs);
        groupDialog.show();
        EXPECT_TRUE(HasNoClippedText(groupDialog)) << suffix.toStdString();
        SaveScreenshot(groupDialog, QStringLiteral("rating_dialog_147_new") + suffix);
        if (language == kLanguageEnglish) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Extension groups"));
            EXPECT_EQ(Button(dialog, 1157)->text(), QStringLiteral("New"));
            EXPECT_EQ(groupDialog.windowTitle(), QStringLiteral("New group"));
            EXPECT_EQ(groupDialog.findChild<QLabel*>(QStringLiteral("1161"))->text(), QStringLiteral("Group name"));
        }
    }
    // The loop ends with English set, so Italian is restored for whatever runs next.
    SetLanguage(kLanguageItalian);
}

// The main fixture is instantiated through INSTANTIATE_DB_TEST. The subclass is limited to
// DbBackend::kSqlite, so the pictures are taken on one backend only.
INSTANTIATE_DB_TEST(ExtensionGroupsDlgTest);
INSTANTIATE_DB_TEST_ON(ExtensionGroupsDlgSqliteTest, DbBackend::kSqlite);

}  // namespace
