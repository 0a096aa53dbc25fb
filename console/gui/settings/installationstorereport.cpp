#include "installationstorereport.h"

#include "configurationbox.h"
#include "installationsettings.h"
#include "stringtable.h"

#include <QMessageBox>
#include <QPushButton>

namespace {
constexpr unsigned kDamagedStoreString = 10900;
constexpr unsigned kUnreadableModeString = 10950;
constexpr unsigned kModeFoundString = 10951;
constexpr unsigned kUnknownKeysString = 10952;
constexpr unsigned kUnreadableModeRemedyString = 10953;
constexpr unsigned kConfigureString = 10954;
constexpr unsigned kCloseString = 10955;
constexpr unsigned kNotSavedString = 10901;
constexpr unsigned kNotSavedRemedyString = 10956;
}

bool ReportDamagedInstallationStore(const InstallationSettings& settings, QWidget* parent)
{
    if (settings.LastLoadResult() != InstallationSettings::LoadResult::Damaged)
        return false;
    QMessageBox box(QMessageBox::Critical, LoadResString(kErrorCaptionString),
                    LoadResString(kDamagedStoreString) + u'\n' + settings.StorePath() + QStringLiteral(": ") +
                        settings.LoadProblem(),
                    QMessageBox::Ok, parent);
    box.exec();
    return true;
}

UnreadableModeChoice AskAboutUnreadableMode(const InstallationSettings& settings, QWidget* parent)
{
    if (settings.LastLoadResult() != InstallationSettings::LoadResult::ModeUnreadable)
        return UnreadableModeChoice::NotAsked;
    QString text = LoadResString(kUnreadableModeString) + u'\n' + settings.StorePath();
    if (!settings.StoredModeText().isEmpty())
        text += u'\n' + LoadResString(kModeFoundString) + QStringLiteral(" Mode=") + settings.StoredModeText();
    if (!settings.UnknownInstallationKeys().isEmpty())
        text += u'\n' + LoadResString(kUnknownKeysString) + u' ' + settings.UnknownInstallationKeys().join(QStringLiteral(", "));
    text += QStringLiteral("\n\n") + LoadResString(kUnreadableModeRemedyString);
    QMessageBox box(QMessageBox::Critical, LoadResString(kErrorCaptionString), text, QMessageBox::NoButton, parent);
    QPushButton* configure = box.addButton(LoadResString(kConfigureString), QMessageBox::AcceptRole);
    QPushButton* close = box.addButton(LoadResString(kCloseString), QMessageBox::RejectRole);
    box.setDefaultButton(close);
    box.setEscapeButton(close);
    box.exec();
    return box.clickedButton() == configure ? UnreadableModeChoice::RunSetup : UnreadableModeChoice::Close;
}

void ReportInstallationNotSaved(const InstallationSettings& settings, QWidget* parent)
{
    QMessageBox box(QMessageBox::Critical, LoadResString(kErrorCaptionString),
                    LoadResString(kNotSavedString) + u'\n' + settings.StorePath() + QStringLiteral(": ") +
                        settings.SaveProblem() + QStringLiteral("\n\n") + LoadResString(kNotSavedRemedyString),
                    QMessageBox::Ok, parent);
    box.exec();
}
