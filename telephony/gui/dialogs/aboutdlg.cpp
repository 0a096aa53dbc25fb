#include "aboutdlg.h"

#include "abouttexts.h"
#include "fonivraicon.h"
#include "stringtable.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr unsigned kCaptionString = 1003;
constexpr unsigned kProgramNameString = 1004;
constexpr int kIconSide = 32;
constexpr unsigned kFirstMakerString = 1070;

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("501"));
    setWindowTitle(LoadResString(kCaptionString));
    auto icon = new QLabel;
    icon->setPixmap(FonivraIcon().pixmap(kIconSide, kIconSide));
    QVBoxLayout* texts =
        NewAboutTexts(LoadResString(kProgramNameString) + u' ' + QLatin1StringView(kVersion), kFirstMakerString);
    auto top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts);
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(LoadResString(kOkButtonString));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
}
