// The register and configuration lists when the database refuses them, on each backend: a deletion that
// is refused and a list that cannot be read are told, and the list keeps what the database holds.
#include "configlistdlg.h"
#include "engineerrorcode.h"
#include "hoteldbtest.h"
#include "language.h"
#include "modalscript.h"
#include "registrylistdlg.h"
#include "sortlistctrl.h"
#include "stringtable.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace lodgix {
namespace {

int Row(CSortListCtrl& list, const QString& text)
{
    for (int row = 0; row < list.ItemCount(); ++row) {
        if (list.ItemText(row, 0).startsWith(text))
            return row;
    }
    return -1;
}

class RefusedListsTest : public HotelDbTest {
protected:
    void SetUp() override
    {
        HotelDbTest::SetUp();
        if (IsSkipped())
            return;
        SetLanguage(1);
        PrepareHotel();
        GuestRecord guest;
        guest.name = QStringLiteral("Bianchi Anna");
        guest.dateOfBirth = QDate(1970, 1, 1);
        CompanyRecord company;
        company.companyName = QStringLiteral("Rossi S.p.A.");
        ConventionRecord convention;
        convention.label = QStringLiteral("Fiera");
        CommonAreaRecord area;
        area.label = QStringLiteral("Palestra");
        area.code = QStringLiteral("007");
        int id = 0;
        ASSERT_EQ(Db().InsertGuest(guest, id), kNoError);
        ASSERT_EQ(Db().InsertCompany(company, id), kNoError);
        ASSERT_EQ(Db().InsertConvention(convention), kNoError);
        ASSERT_EQ(Db().InsertCommonArea(area), kNoError);
        ASSERT_EQ(Db().InsertOperator(QStringLiteral("admin"), QStringLiteral("Segreta1"), true, m_operator), kNoError);
        ASSERT_EQ(Db().InsertOperator(QStringLiteral("mario"), QStringLiteral("Segreta2"), false, id), kNoError);
    }

    void Run(const QString& sql)
    {
        ASSERT_EQ(Db().OpenRecordset(sql), kNoError) << Db().LastError().toStdString();
        Db().CloseRecordset();
    }

    int m_operator = 0;
};

TEST_P(RefusedListsTest, ARefusedDeletionOrAListThatCannotBeReadIsToldAndTheListKeepsWhatIsStored)
{
    using Open = std::function<std::unique_ptr<QDialog>()>;
    const auto registry = [this](CRegistryListDlg::Kind kind) -> Open {
        return [this, kind] { return std::make_unique<CRegistryListDlg>(kind, Db(), nullptr); };
    };
    const auto config = [this](int mode) -> Open {
        return [this, mode] { return std::make_unique<CConfigListDlg>(mode, Db()); };
    };
    const QString refused = LoadResString(kEngineErrorTextBase + kDbStatementFailed);
    struct Case {
        const char* what;
        Open open;
        HotelTable table;
        bool read;       // the table cannot be read when the list opens; else the row cannot be hidden
        QString row;     // the row deleted, and kept
        int button;      // the deletion's
        std::deque<ModalScript::Answer> answers;
        QStringList boxes;
    };
    const Case cases[] = {
        {"guest", registry(CRegistryListDlg::kGuests), HotelTable::kGuestConfiguration, false,
         QStringLiteral("Bianchi Anna"), CRegistryListDlg::kDelete, {ModalScript::Yes(), ModalScript::Ok()},
         {QStringLiteral("Confermi l'eliminazione del cliente?"), refused}},
        {"company", registry(CRegistryListDlg::kCompanies), HotelTable::kCompanyConfiguration, false,
         QStringLiteral("Rossi S.p.A."), CRegistryListDlg::kDelete, {ModalScript::Yes(), ModalScript::Ok()},
         {QStringLiteral("Confermi l'eliminazione dell'azienda?"), refused}},
        {"agreement", registry(CRegistryListDlg::kConventions), HotelTable::kGuestConventions, false,
         QStringLiteral("Fiera"), CRegistryListDlg::kDelete, {ModalScript::Yes(), ModalScript::Ok()},
         {QStringLiteral("Confermi l'eliminazione della convenzione"), refused}},
        {"operator", config(m_operator), HotelTable::kOperators, false, QStringLiteral("mario"),
         CConfigListDlg::kModify, {ModalScript::Ok()}, {refused}},
        {"common area", config(CConfigListDlg::kCommonAreas), HotelTable::kCommonAreas, false,
         QStringLiteral("Palestra"), CConfigListDlg::kLast, {ModalScript::Yes(), ModalScript::Ok()},
         {QStringLiteral("Confermi l'eliminazione della zone comune Palestra"), refused}},
        {"operators unread", config(m_operator), HotelTable::kOperators, true, {}, 0, {ModalScript::Ok()}, {refused}},
        {"common areas unread", config(CConfigListDlg::kCommonAreas), HotelTable::kCommonAreas, true, {}, 0,
         {ModalScript::Ok()}, {refused}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString table = HotelTableName(c.table);
        if (c.read) {
            Run(QStringLiteral("ALTER TABLE %1 RENAME TO %1_away").arg(table));
            {
                ModalScript script(c.answers);
                const std::unique_ptr<QDialog> dialog = c.open();
                EXPECT_EQ(script.Boxes(), c.boxes);
            }
            Run(QStringLiteral("ALTER TABLE %1_away RENAME TO %1").arg(table));
            continue;
        }
        const std::unique_ptr<QDialog> dialog = c.open();
        dialog->show();
        auto list = dialog->findChild<CSortListCtrl*>();
        ASSERT_TRUE(list);
        const int row = Row(*list, c.row);
        ASSERT_GE(row, 0);
        list->topLevelItem(row)->setSelected(true);
        RefuseWrites(table, "UPDATE");
        {
            ModalScript script(c.answers);
            dialog->findChild<QPushButton*>(QString::number(c.button))->click();
            EXPECT_EQ(script.Boxes(), c.boxes);
        }
        AllowWrites(table, "UPDATE");
        EXPECT_GE(Row(*list, c.row), 0) << "the row is still listed";
        const std::unique_ptr<QDialog> again = c.open();
        EXPECT_GE(Row(*again->findChild<CSortListCtrl*>(), c.row), 0) << "and still stored";
    }
}

INSTANTIATE_DB_TEST(RefusedListsTest);

}  // namespace
}  // namespace lodgix
