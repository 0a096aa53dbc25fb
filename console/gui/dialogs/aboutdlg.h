#pragma once

#include <QDialog>

class InstallationSettings;
class UpdateCheck;

// The console's about box: product and version, the maker's address, the update check and, for an
// administrator with the tool installed, the PBX programming tool.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kVersion = "1.0.0.59";

    // The update button (1106) runs `updates`' CheckForUpdatesNow, an interactive check that goes on after
    // the dialog closes.
    CAboutDlg(UpdateCheck& updates, const InstallationSettings& installation, QWidget* parent = nullptr);
};
