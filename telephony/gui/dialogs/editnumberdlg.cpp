#include "editnumberdlg.h"

#include "dialogbuttons.h"
#include "engineerrorcode.h"
#include "errorbox.h"
#include "pbxdisplaynames.h"
#include "stringtable.h"

#include <QLineEdit>

namespace {

constexpr unsigned kCaption = 10144;
constexpr unsigned kProgramCaption = 1004;
constexpr unsigned kFirstErrorString = 15000;
constexpr unsigned kErrorCodeLabel = 10013;  // this program keeps its "error code" label here
constexpr int kMinimumWidth = 260;

}  // namespace

CEditNumberDlg::CEditNumberDlg(QWidget* parent) : QDialog(parent), m_edit(new QLineEdit(this))
{
    setObjectName(QStringLiteral("195"));
    setWindowTitle(LoadResString(kCaption));
    m_edit->setObjectName(QString::number(kNumber));
    m_edit->setMaxLength(kMaxLength);
    QPushButton* ok = IdButton(LoadResString(kOkButtonString), kOk, this);
    ok->setDefault(true);
    QPushButton* cancel = IdButton(LoadResString(kCancelButtonString), kCancel, this);
    connect(ok, &QPushButton::clicked, this, [this] {
        // The PBX's phone book holds digits only: anything else would reach it as other digits.
        if (!IsDirectoryNumber(m_edit->text())) {
            ShowErrorBox(LoadResString(kProgramCaption), LoadResString(kFirstErrorString + kNoNumberToDial),
                         kNoNumberToDial, QString(), kErrorCodeLabel);
            m_edit->setFocus();
            return;
        }
        m_number = m_edit->text();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addLayout(ButtonRow({ok, cancel}));
    setMinimumWidth(kMinimumWidth);
}

void CEditNumberDlg::SetNumber(const QString& number)
{
    m_number = number.left(kMaxLength);
    m_edit->setText(m_number);
}
