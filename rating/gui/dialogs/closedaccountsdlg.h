#pragma once

#include <QDialog>
#include <QString>

class QListWidget;
class QPushButton;

// The saved closed accounts of a folder (its ".sbf" files, by name: PBX, extension and the time of the
// close), for choosing one to show again. OK is enabled only while an entry is selected.
class CClosedAccountsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CClosedAccountsDlg(const QString& folder, QWidget* parent = nullptr);

    // The chosen file's path; empty when none is selected.
    QString ChosenPath() const;

private:
    QString m_folder;
    QListWidget* m_accounts;
    QPushButton* m_ok;
};
