// The register of customers, companies and agreements on each backend: refills, refusals, the customer
// dialog's agreement and title, the export and the owner's notice when the window closes.
#include "clippedtextcheck.h"
#include "companydatadlg.h"
#include "documentchoicedlg.h"
#include "exportlisttofile.h"
#include "guestdatadlg.h"
#include "hoteldbtest.h"
#include "language.h"
#include "modalscript.h"
#include "registrylistdlg.h"
#include "sortlistctrl.h"
#include "stringtable.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

namespace lodgix {
namespace {

QPushButton* Button(QWidget& dialog, int id)
{
    return dialog.findChild<QPushButton*>(QString::number(id));
}

struct RecordingTarget : MessageTarget {
    std::vector<std::uint32_t> messages;
    void Post(std::uint32_t message, std::uint64_t, std::int64_t) override { messages.push_back(message); }
};

class RegistryListTest : public HotelDbTest {
protected:
    void SetUp() override
    {
        HotelDbTest::SetUp();
        if (IsSkipped())
            return;
        SetLanguage(1);
        PrepareHotel();
    }

    static GuestRecord Guest(const QString& name, const QString& convention = {})
    {
        GuestRecord guest;
        guest.name = name;
        guest.address = QStringLiteral("Via Roma 2");
        guest.city = QStringLiteral("Roma");
        guest.province = QStringLiteral("RM");
        guest.country = QStringLiteral("Italia");
        guest.phone1 = QStringLiteral("0039 06 5550123");
        guest.documentType = QStringLiteral("Passaporto");
        guest.documentNumber = QStringLiteral("YA1234567");
        guest.issuedBy = QStringLiteral("Questura");
        guest.dateOfBirth = QDate(1975, 6, 30);
        guest.birthPlace = QStringLiteral("Napoli (NA)");
        guest.birthCountry = QStringLiteral("Italia");
        guest.conventionName = convention;
        return guest;
    }

    static CompanyRecord Company(const QString& name, const QString& taxCode)
    {
        CompanyRecord company;
        company.companyName = name;
        company.address = QStringLiteral("Via Po 1");
        company.city = QStringLiteral("Torino");
        company.province = QStringLiteral("TO");
        company.country = QStringLiteral("Italia");
        company.vatNumber = QStringLiteral("01234567890");
        company.taxCode = taxCode;
        return company;
    }

    static void Select(CRegistryListDlg& dialog, int row)
    {
        dialog.List().clearSelection();
        dialog.List().topLevelItem(row)->setSelected(true);
    }
};

TEST_P(RegistryListTest, EachKindShowsItsListAndTheButtonsFollowTheSelection)
{
    int id = 0;
    ASSERT_EQ(Db().InsertGuest(Guest(QStringLiteral("Bianchi Anna")), id), kNoError);
    ASSERT_EQ(Db().InsertGuest(Guest(QStringLiteral("Verdi Luca")), id), kNoError);
    ConventionRecord convention;
    convention.label = QStringLiteral("Aziende");
    ASSERT_EQ(Db().InsertConvention(convention), kNoError);
    const struct {
        CRegistryListDlg::Kind kind;
        const char* title;
        int columns;
        int rows;
    } cases[] = {
        {CRegistryListDlg::kGuests, "Lista clienti", 18, 2},
        {CRegistryListDlg::kCompanies, "Lista aziende", 14, 0},
        {CRegistryListDlg::kConventions, "Lista convenzioni cliente", 14, 1},
    };
    for (int language : {1, 2}) {
        SetLanguage(language);
        for (const auto& c : cases) {
            CRegistryListDlg dialog(c.kind, Db(), nullptr);
            if (language == 1) {
                EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.title));
            }
            EXPECT_EQ(dialog.List().columnCount(), c.columns);
            EXPECT_EQ(dialog.List().ItemCount(), c.rows);
            EXPECT_EQ(Button(dialog, CRegistryListDlg::kSave)->isEnabled(), c.rows > 0) << "an empty list is not saved";
            dialog.show();
            EXPECT_TRUE(HasNoClippedText(dialog)) << c.kind << " " << language;
            SaveScreenshot(dialog, QStringLiteral("lodgix_registrylistdlg_kind%1_%2").arg(c.kind).arg(language == 2 ? "en" : "it"));
            if (c.rows == 0)
                continue;
            Select(dialog, 0);
            EXPECT_TRUE(Button(dialog, CRegistryListDlg::kModify)->isEnabled());
            EXPECT_TRUE(Button(dialog, CRegistryListDlg::kDelete)->isEnabled());
            dialog.Fill();
            EXPECT_FALSE(Button(dialog, CRegistryListDlg::kModify)->isEnabled()) << "after a refill";
            EXPECT_FALSE(Button(dialog, CRegistryListDlg::kDelete)->isEnabled());
        }
    }
    SetLanguage(1);
    CGuestDataDlg guest(Guest(QStringLiteral("Bianchi Anna")), Db());
    guest.show();
    EXPECT_TRUE(HasNoClippedText(guest));
    SaveScreenshot(guest, QStringLiteral("lodgix_guestdatadlg_it"));
}

TEST_P(RegistryListTest, ACompanyWithATaxCodeAlreadyHeldNamesItsHolder)
{
    CompanyRecord holder = Company(QStringLiteral("Rossi S.p.A."), QStringLiteral("RSSMRA80A01L219X"));
    int id = 0;
    ASSERT_EQ(Db().InsertCompany(holder, id), kNoError);
    CRegistryListDlg dialog(CRegistryListDlg::kCompanies, Db(), nullptr);
    dialog.show();
    const auto typeCompany = [](QDialog* shown) {
        const CompanyRecord company = Company(QStringLiteral("Neri S.r.l."), QStringLiteral("RSSMRA80A01L219X"));
        const std::pair<int, QString> texts[] = {{1113, company.companyName}, {1115, company.address},
                                                 {1117, company.city},        {1120, company.province},
                                                 {1124, company.country},     {1137, company.vatNumber},
                                                 {1141, company.taxCode}};
        for (const auto& [control, text] : texts)
            shown->findChild<QLineEdit*>(QString::number(control))->setText(text);
        shown->findChild<QPushButton*>(QString::number(CCompanyDataDlg::kOk))->click();
    };
    ModalScript script({typeCompany, ModalScript::Ok()});
    Button(dialog, CRegistryListDlg::kNew)->click();
    EXPECT_EQ(script.Boxes(),
              QStringList{QStringLiteral("Errore nell'inserimento o nella modifica, il codice fiscale è già presente "
                                         "nell'azienda Rossi S.p.A.")});
    EXPECT_EQ(dialog.List().ItemCount(), 1);
}

TEST_P(RegistryListTest, ACustomerIsChangedFromItsRecordUnderTheNewCustomerTitle)
{
    int id = 0;
    ASSERT_EQ(Db().InsertGuest(Guest(QStringLiteral("Bianchi Anna"), QStringLiteral("Agenzia chiusa")), id), kNoError);
    ConventionRecord convention;
    convention.label = QStringLiteral("Aziende");
    ASSERT_EQ(Db().InsertConvention(convention), kNoError);
    CRegistryListDlg dialog(CRegistryListDlg::kGuests, Db(), nullptr);
    dialog.show();
    Select(dialog, 0);
    QString title;
    QString agreement;
    QDate birth;
    const auto change = [&](QDialog* shown) {
        title = shown->windowTitle();
        agreement = shown->findChild<QComboBox*>(QStringLiteral("1414"))->currentText();
        birth = shown->findChild<QDateEdit*>(QStringLiteral("1081"))->date();
        shown->findChild<QLineEdit*>(QStringLiteral("1060"))->setText(QStringLiteral("Milano"));
        shown->findChild<QPushButton*>(QString::number(CGuestDataDlg::kOk))->click();
    };
    ModalScript script({change});
    Button(dialog, CRegistryListDlg::kModify)->click();
    EXPECT_EQ(title, QStringLiteral("Nuovo cliente"));
    EXPECT_EQ(agreement, QStringLiteral("Nessuna convenzione")) << "an agreement no longer there: the first entry";
    EXPECT_EQ(birth, QDate(1975, 6, 30));
    GuestRecord stored;
    ASSERT_TRUE(Db().LoadGuest(id, stored));
    EXPECT_EQ(stored.city, QStringLiteral("Milano"));
    EXPECT_EQ(stored.dateOfBirth, QDate(1975, 6, 30));
    EXPECT_EQ(dialog.List().ItemText(0, 2), QStringLiteral("Milano"));
    EXPECT_FALSE(Button(dialog, CRegistryListDlg::kModify)->isEnabled());
}

// Another desk changes the customer while this desk's dialog is open: this desk's copy is refused with the
// message of a change at another workstation, and the list shows what the other desk stored.
TEST_P(RegistryListTest, ACustomerChangedAtAnotherDeskWhileItsDialogIsOpenIsNotOverwritten)
{
    for (const int language : {1, 2}) {
        SetLanguage(language);
        const QString name = language == 1 ? QStringLiteral("Bianchi Anna") : QStringLiteral("Bianchi Bruno");
        int id = 0;
        ASSERT_EQ(Db().InsertGuest(Guest(name), id), kNoError);
        CRegistryListDlg dialog(CRegistryListDlg::kGuests, Db(), nullptr);
        dialog.show();
        const int row = language == 1 ? 0 : 1;  // by name
        ASSERT_EQ(dialog.List().ItemData(row), id);
        Select(dialog, row);
        const auto changeHereAndThere = [&](QDialog* shown) {
            const auto deskB = Connect();
            GuestRecord there = Guest(name);
            there.city = QStringLiteral("Firenze");
            EXPECT_EQ(deskB->UpdateGuest(id, there), kNoError);
            shown->findChild<QLineEdit*>(QStringLiteral("1060"))->setText(QStringLiteral("Milano"));
            shown->findChild<QPushButton*>(QString::number(CGuestDataDlg::kOk))->click();
        };
        const auto look = [&](QDialog* box) {
            EXPECT_TRUE(HasNoClippedText(*box)) << language;
            SaveScreenshot(*box, QStringLiteral("lodgix_otherworkstation_changed_%1").arg(language == 2 ? "en" : "it"));
            PressButton(box, QMessageBox::Ok);
        };
        ModalScript script({changeHereAndThere, look});
        Button(dialog, CRegistryListDlg::kModify)->click();
        EXPECT_EQ(script.Boxes(), QStringList{LoadResString(60000)});
        GuestRecord stored;
        ASSERT_TRUE(Db().LoadGuest(id, stored));
        EXPECT_EQ(stored.city, QStringLiteral("Firenze"));
        EXPECT_EQ(dialog.List().ItemText(row, 2), QStringLiteral("Firenze")) << "the list shows what is stored";
    }
    SetLanguage(1);
}

TEST_P(RegistryListTest, EveryAgreementColumnOfTheListAndTheExportShowsItsOwnPrice)
{
    ConventionRecord convention;
    convention.label = QStringLiteral("Fiera");
    // Each price its own: season s, treatment t (the record's order) costs 10 * (s + 1) + t + 1.
    const Season seasons[] = {Season::kLow, Season::kMedium, Season::kHigh};
    const Treatment treatments[] = {Treatment::kOvernight, Treatment::kHalfBoard, Treatment::kBedAndBreakfast,
                                    Treatment::kFullBoard};
    for (int s = 0; s < 3; ++s)
        for (int t = 0; t < 4; ++t)
            convention.prices.Price(seasons[s], treatments[t]) = Money::FromCents(100 * (10 * (s + 1) + t + 1));
    convention.vat = VatRate::FromHundredths(1000);
    ASSERT_EQ(Db().InsertConvention(convention), kNoError);

    // Heading and value of every price column, as a person reads them.
    struct Column {
        QString heading;
        QString value;
    };
    std::vector<Column> expected;
    const std::pair<const char*, Treatment> listed[] = {{"SP", Treatment::kOvernight},
                                                        {"BB", Treatment::kBedAndBreakfast},
                                                        {"HB", Treatment::kHalfBoard},
                                                        {"FB", Treatment::kFullBoard}};
    const char* seasonNames[] = {"Bassa stagione", "Media stagione", "Alta stagione"};
    for (int s = 0; s < 3; ++s)
        for (const auto& [prefix, treatment] : listed)
            expected.push_back({QStringLiteral("%1 %2").arg(QLatin1String(prefix), QLatin1String(seasonNames[s])),
                                convention.prices.Price(seasons[s], treatment).Text()});
    expected.push_back({QStringLiteral("IVA (%)"), QStringLiteral("10.00")});

    CRegistryListDlg dialog(CRegistryListDlg::kConventions, Db(), nullptr);
    dialog.show();
    ASSERT_EQ(dialog.List().ItemCount(), 1);
    EXPECT_EQ(dialog.List().ItemText(0, 0), QStringLiteral("Fiera"));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const int column = static_cast<int>(i) + 1;
        EXPECT_EQ(dialog.List().headerItem()->text(column), expected[i].heading) << column;
        EXPECT_EQ(dialog.List().ItemText(0, column), expected[i].value) << expected[i].heading.toStdString();
    }

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("convenzioni.csv"));
    ASSERT_TRUE(SaveListFile(&dialog, dialog.List(), dialog.TextColumns(), path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 2);
    const QStringList headings = lines[0].split(u';');
    const QStringList values = lines[1].split(u';');
    ASSERT_EQ(headings.size(), static_cast<qsizetype>(expected.size()) + 1);
    ASSERT_EQ(values.size(), headings.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(headings[static_cast<qsizetype>(i) + 1], expected[i].heading);
        EXPECT_EQ(values[static_cast<qsizetype>(i) + 1], QString(expected[i].value).replace(u'.', u','))
            << expected[i].heading.toStdString();
    }
}

TEST_P(RegistryListTest, TheExportWritesPhonesAsTextAndPricesWithTheLocalesComma)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    int id = 0;
    ASSERT_EQ(Db().InsertGuest(Guest(QStringLiteral("Bianchi Anna")), id), kNoError);
    ConventionRecord convention;
    convention.label = QStringLiteral("Aziende");
    convention.prices.Price(Season::kLow, Treatment::kOvernight) = Money::FromCents(1250);
    ASSERT_EQ(Db().InsertConvention(convention), kNoError);
    const auto save = [](const QString& path) {
        return [path](QDialog* shown) {
            auto dialog = qobject_cast<QFileDialog*>(shown);
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Seleziona il file di destinazione"));
            dialog->selectNameFilter(dialog->nameFilters().value(1));
            if (QWidget* focused = dialog->focusWidget())
                focused->clearFocus();
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
        };
    };
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    {
        CRegistryListDlg guests(CRegistryListDlg::kGuests, Db(), nullptr);
        guests.show();
        ModalScript script({save(folder.filePath(QStringLiteral("clienti")))});
        Button(guests, CRegistryListDlg::kSave)->click();
        const QString text = read(folder.filePath(QStringLiteral("clienti.csv")));
        EXPECT_TRUE(text.contains(QStringLiteral(";\"=\"\"0039 06 5550123\"\"\";"))) << text.toStdString();
    }
    CRegistryListDlg agreements(CRegistryListDlg::kConventions, Db(), nullptr);
    agreements.show();
    {
        ModalScript script({save(folder.filePath(QStringLiteral("convenzioni.csv")))});
        Button(agreements, CRegistryListDlg::kSave)->click();
    }
    const QStringList lines = read(folder.filePath(QStringLiteral("convenzioni.csv"))).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Aziende;12,50;"))) << lines[1].toStdString();

    // A file that cannot be written is told.
    ModalScript failing({ModalScript::Ok()});
    EXPECT_FALSE(SaveListFile(&agreements, agreements.List(), agreements.TextColumns(),
                              folder.filePath(QStringLiteral("missing/convenzioni.csv"))));
    EXPECT_EQ(failing.Boxes(), QStringList{QStringLiteral("Errore nel salvataggio del file")});
}

TEST_P(RegistryListTest, ClosingTheWindowTellsItsOwner)
{
    RecordingTarget owner;
    CRegistryListDlg dialog(CRegistryListDlg::kCompanies, Db(), &owner);
    dialog.show();
    EXPECT_TRUE(owner.messages.empty());
    dialog.close();
    EXPECT_EQ(owner.messages, std::vector<std::uint32_t>{WM_USER + 101});
}

// Return confirms the guest data dialog as its OK does, with OK's checks: complete data close it with the
// guest, a required field left empty is said and keeps it open. Return confirms the check-out's choice of
// accounts with the row chosen.
TEST_P(RegistryListTest, ReturnConfirmsTheGuestDialogAndTheChoiceOfAccountsAsOkDoes)
{
    {
        CGuestDataDlg complete(Guest(QStringLiteral("Bianchi Anna")), Db());
        complete.show();
        ModalScript script({ModalScript::Ok()});
        QTest::keyClick(complete.findChild<QLineEdit*>(), Qt::Key_Return);
        EXPECT_TRUE(script.Boxes().isEmpty());
        EXPECT_EQ(complete.result(), QDialog::Accepted);
        EXPECT_EQ(complete.Record().name, QStringLiteral("Bianchi Anna"));
    }
    {
        CGuestDataDlg empty(GuestRecord(), Db());
        empty.show();
        ModalScript script({ModalScript::Ok()});
        QTest::keyClick(empty.findChild<QLineEdit*>(), Qt::Key_Enter);
        EXPECT_EQ(script.Boxes(), QStringList{LoadResString(2037)});
        EXPECT_TRUE(empty.isVisible());
        EXPECT_NE(empty.result(), QDialog::Accepted);
    }
    CDocumentChoiceDlg choice({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, nullptr);
    choice.show();
    auto combo = choice.findChild<QComboBox*>(QString::number(CDocumentChoiceDlg::kCombo));
    combo->setCurrentIndex(2);
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(choice.result(), QDialog::Accepted);
    EXPECT_EQ(choice.Selected(), 2);
}

INSTANTIATE_DB_TEST(RegistryListTest);

}  // namespace
}  // namespace lodgix
