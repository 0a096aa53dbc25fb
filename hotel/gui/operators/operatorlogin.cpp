#include "operatorlogin.h"

#include "hoteldatabase.h"
#include "lodgixmessagebox.h"
#include "lodgixstate.h"
#include "operatordlg.h"
#include "operatorpassword.h"
#include "stringtable.h"

namespace lodgix {

namespace {

constexpr unsigned kCaptionString = 1003;           // "Lodgix"
constexpr unsigned kPasswordString = 2044;          // "Password"
constexpr unsigned kUserNameString = 2045;          // "Username"
constexpr unsigned kWrongDataString = 2050;         // "Dati immessi non corretti"
constexpr unsigned kLoginTitleString = 2051;        // "Lodgix - Accesso"
constexpr unsigned kPasswordChangedString = 2055;   // "Password modificata con successo"
constexpr unsigned kPasswordNotChangedString = 2056;
constexpr unsigned kExitString = 2061;              // "Esci"

}  // namespace

CLoginDlg::Texts HotelLoginTexts()
{
    return {LoadResString(kLoginTitleString), LoadResString(kUserNameString), LoadResString(kPasswordString),
            LoadResString(kExitString),       LoadResString(kWrongDataString), LoadResString(kCaptionString)};
}

bool ChangeOperatorPassword(CHotelDatabase& database, const CurrentOperator& current, QWidget* parent)
{
    // The stored form is read here, on the window's connection; the dialog compares it with what is typed on
    // a thread of its own, since the comparison derives a key for a second or two.
    QString stored;
    if (!database.LoadOperatorPassword(current.id, stored)) {
        LodgixMessageBox(parent, kPasswordNotChangedString, QMessageBox::Critical);
        return false;
    }
    COperatorDlg dialog([stored](const QString& typed) { return OperatorPasswordMatches(stored, typed); }, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (database.ChangeOperatorPassword(current.id, dialog.Password()) != 0) {
        LodgixMessageBox(parent, kPasswordNotChangedString, QMessageBox::Critical);
        return false;
    }
    LodgixMessageBox(parent, kPasswordChangedString, QMessageBox::Information);
    return true;
}

}  // namespace lodgix
