/*
 * Opens the engine's configuration sheet and the TAPI settings dialog, both modally. On a
 * user-protected installation, the configuration sheet opens only after the password dialog is
 * accepted and the installation accepts its password. The sheet's commit callback applies the
 * values to the installation and engine settings. It reports what was not written.
 */
#include "servicesettings.h"

#include "accesspassworddlg.h"
#include "applyconfiguration.h"
#include "configurationbox.h"
#include "engineerrorcode.h"
#include "enginesettings.h"
#include "globalconfiguration.h"
#include "installationdatabase.h"
#include "installationsettings.h"
#include "stringtable.h"
#include "tapisettingsdlg.h"

#include <QMessageBox>

namespace {
constexpr unsigned kBadPasswordString = 1104;
constexpr unsigned kStoreNotSavedString = 10901;
constexpr unsigned kSettingsNotSavedString = 10902;
}  // namespace

void OpenTapiSettings(CContactCache& contacts, EngineSettings& settings, QWidget* parent)
{
    CTapiSettingsDlg dialog(contacts, settings, parent);
    dialog.exec();
}

bool OpenEngineConfiguration(InstallationSettings& installation, EngineSettings& settings, QWidget* parent)
{
    if (installation.Protection() == InstallationSettings::kProtectionUser) {
        CAccessPasswordDlg password(parent);
        // A cancelled dialog is refused like a wrong password; short-circuiting means the password
        // is checked only when the dialog was accepted.
        if (password.exec() != QDialog::Accepted || !installation.CheckAccessPassword(password.Password())) {
            QMessageBox refusal(QMessageBox::Critical, LoadResString(kErrorCaptionString),
                                LoadResString(kBadPasswordString), QMessageBox::Ok, parent);
            refusal.exec();
            return false;
        }
    }
    CGlobalConfiguration sheet(LoadResString(CGlobalConfiguration::kCaptionString), installation, settings,
                               DbParametersFor(installation.Database()), parent);
    // The values are taken over before the sheet closes: when a file cannot be written the user sees why
    // and keeps what was entered.
    sheet.SetCommit([&](const ConfigurationSheetValues& values) {
        const ConfigurationApplyResult result = ApplyConfigurationSheet(values, installation, settings, &sheet);
        if (result.engineSettingsSaved && result.saved)
            return true;
        // Engine settings saved but the rest not gives the store message; engine settings unsaved
        // gives the settings message; both carry kWriteFailed and the apply's problem text.
        ShowEngineErrorBox(&sheet, result.engineSettingsSaved ? kStoreNotSavedString : kSettingsNotSavedString,
                           kWriteFailed, result.problem);
        return false;
    });
    return sheet.exec() == QDialog::Accepted;
}
