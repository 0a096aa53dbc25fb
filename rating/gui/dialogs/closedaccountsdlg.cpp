#include "closedaccountsdlg.h"

#include "stringtable.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr unsigned kTitleString = 1290;
constexpr unsigned kPromptString = 1291;
constexpr unsigned kCancelString = 1202;
}  // namespace

CClosedAccountsDlg::CClosedAccountsDlg(const QString& folder, QWidget* parent)
    : QDialog(parent), m_folder(folder), m_accounts(new QListWidget)
{
    setObjectName(QStringLiteral("144"));
    setWindowTitle(LoadResString(kTitleString));
    auto prompt = new QLabel(LoadResString(kPromptString));
    m_accounts->setObjectName(QStringLiteral("1109"));
    m_accounts->setSelectionMode(QAbstractItemView::SingleSelection);
    m_accounts->addItems(QDir(folder).entryList({QStringLiteral("*.sbf")}, QDir::Files, QDir::Name));

    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("1110"));
    m_ok->setEnabled(false);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    buttons->button(QDialogButtonBox::Cancel)->setText(LoadResString(kCancelString));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_accounts, &QListWidget::itemSelectionChanged, this,
            [this] { m_ok->setEnabled(!m_accounts->selectedItems().isEmpty()); });
    connect(m_accounts, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_accounts);
    layout->addWidget(buttons);
    // Wide enough for a file name and the title in either language.
    setMinimumWidth(std::max({320, fontMetrics().horizontalAdvance(windowTitle()) + 120,
                              m_accounts->sizeHintForColumn(0) + 40}));
}

QString CClosedAccountsDlg::ChosenPath() const
{
    const QList<QListWidgetItem*> selected = m_accounts->selectedItems();
    return selected.isEmpty() ? QString() : QDir(m_folder).filePath(selected.constFirst()->text());
}
