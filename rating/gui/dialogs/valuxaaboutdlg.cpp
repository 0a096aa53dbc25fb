/*
 * Builds the about box. Its title is the program name from the string table, and its body is the
 * shared about-text layout headed by that name and kVersion, followed by one OK button that
 * accepts.
 */
#include "valuxaaboutdlg.h"

#include "abouttexts.h"
#include "stringtable.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr unsigned kProgramNameString = 1002;
constexpr unsigned kFirstMakerString = 1190;

}  // namespace

CValuxaAboutDlg::CValuxaAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LoadResString(kProgramNameString));
    setWindowIcon(QApplication::windowIcon());

    auto layout = new QVBoxLayout(this);
    layout->addLayout(
        NewAboutTexts(LoadResString(kProgramNameString) + u' ' + QLatin1StringView(kVersion), kFirstMakerString));
    layout->addSpacing(12);
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    // Naming the button "1" gives it the id that OK buttons carry elsewhere, so it can be found
    // the same way.
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    setMinimumWidth(260);
}
