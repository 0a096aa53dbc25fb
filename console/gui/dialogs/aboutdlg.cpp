#include "aboutdlg.h"

#include "abouttexts.h"
#include "folders.h"
#include "installationsettings.h"
#include "programmingtool.h"
#include "stringtable.h"
#include "updatecheck.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr unsigned kProductString = 1003;
constexpr unsigned kUpdateButtonString = 1081;
constexpr unsigned kProgrammerButtonString = 1110;
constexpr unsigned kExitButtonString = 1031;
constexpr unsigned kFirstMakerString = 1004;

QPushButton* AddButton(QHBoxLayout* layout, const char* id, unsigned textId)
{
    auto button = new QPushButton(LoadResString(textId));
    button->setObjectName(QLatin1StringView(id));
    layout->addWidget(button);
    return button;
}

}  // namespace

CAboutDlg::CAboutDlg(UpdateCheck& updates, const InstallationSettings& installation, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(LoadResString(kProductString));
    setWindowIcon(QApplication::windowIcon());

    QVBoxLayout* texts =
        NewAboutTexts(LoadResString(kProductString) + u' ' + QLatin1StringView(kVersion), kFirstMakerString);

    auto buttons = new QHBoxLayout;
    QPushButton* update = AddButton(buttons, "1106", kUpdateButtonString);
    connect(update, &QPushButton::clicked, &updates, &UpdateCheck::CheckForUpdatesNow);
    QPushButton* programmer = AddButton(buttons, "1107", kProgrammerButtonString);
    programmer->setEnabled(FileExists(ProgrammingToolPath()) &&
                           installation.Protection() == InstallationSettings::kProtectionAdministrator);
    connect(programmer, &QPushButton::clicked, this, [] { StartProgrammingTool(); });
    buttons->addStretch();
    QPushButton* exit = AddButton(buttons, "1083", kExitButtonString);
    exit->setDefault(true);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    auto layout = new QVBoxLayout(this);
    layout->addLayout(texts);
    layout->addSpacing(12);
    layout->addLayout(buttons);
}
