/*
 * Runs the dialog that finds a contact and dials one of its numbers. The search panel fills the
 * shared list. Selecting a row fills the number box from that row's nonempty number columns and
 * enables Call, and a new search clears and disables both again. The line box holds an automatic
 * entry at index 0 followed by one entry per external line, so a line index n above zero maps to
 * line status n - 1. A call first checks that the own extension and any chosen line are ready,
 * then hands the number, the line index and the context's placement to PlaceCallOnLine.
 */
#include "callcontactdlg.h"

#include "callplacement.h"
#include "contactlist.h"
#include "contactsearchpanel.h"
#include "dialogbuttons.h"
#include "dialogowndatabase.h"
#include "engineerrorcode.h"
#include "operatorconsolestate.h"
#include "pbxdisplaynames.h"
#include "sortlistctrl.h"
#include "sqldatabase.h"
#include "stringtable.h"

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>

namespace {

constexpr unsigned kCaption = 10117;
constexpr unsigned kLineText = 10118;
constexpr unsigned kNumberText = 10119;
constexpr unsigned kCallText = 10120;
constexpr unsigned kAutomaticText = 10121;
constexpr unsigned kNotAvailable = 10122;
constexpr unsigned kCancelText = 10050;
constexpr int kBothBooks = 2;
// Index 0 of the line box is the automatic entry, and external line n sits at index n + 1.
constexpr int kAutomaticLine = 0;
constexpr int kWidth = 1000;
constexpr int kHeight = 480;

}  // namespace

// Members initialize in declaration order, so the database exists before the search panel takes a
// reference to it, and the list pointer is read from the panel only after the panel is built.
CCallContactDlg::CCallContactDlg(const ConsoleWindowContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_database(std::make_unique<CSqlDatabase>()),
      m_search(new ContactSearchPanel(*this, *m_database, {kList, kField, kBook, kText, kSearch}, kBothBooks)),
      m_list(&m_search->List()), m_line(new QComboBox(this)), m_number(new QComboBox(this)),
      m_call(IdButton(LoadResString(kCallText), kCall, this))
{
    setObjectName(QStringLiteral("193"));
    setWindowTitle(LoadResString(kCaption));
    ConnectOwnDatabase(*this, *m_database, context);

    m_line->setObjectName(QString::number(kLine));
    m_line->addItem(LoadResString(kAutomaticText));
    // Without console state only the automatic entry is offered.
    if (m_context.state) {
        for (int line = 0; line < m_context.state->FirstCounts().lines; ++line)
            m_line->addItem(FormatLineName(*m_context.state, m_context.labels, line));
    }
    m_line->setCurrentIndex(kAutomaticLine);
    m_number->setObjectName(QString::number(kNumber));
    // The number box and Call stay disabled until a contact is selected.
    m_number->setEnabled(false);
    m_call->setEnabled(false);
    auto lineLabel = new QLabel(LoadResString(kLineText), this);
    lineLabel->setObjectName(QString::number(kLineLabel));
    auto numberLabel = new QLabel(LoadResString(kNumberText), this);
    numberLabel->setObjectName(QString::number(kNumberLabel));
    QPushButton* cancel = IdButton(LoadResString(kCancelText), kCancel, this);

    // A new search invalidates the earlier selection, so its numbers are dropped and calling is
    // disabled again.
    connect(m_search, &ContactSearchPanel::Searched, this, [this] {
        m_number->clear();
        m_number->setEnabled(false);
        m_call->setEnabled(false);
    });
    connect(m_call, &QPushButton::clicked, this, &CCallContactDlg::OnCall);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CCallContactDlg::OnSelectContact);

    auto callRow = new QHBoxLayout;
    callRow->addWidget(lineLabel);
    callRow->addWidget(m_line);
    callRow->addWidget(numberLabel);
    callRow->addWidget(m_number, 1);
    callRow->addWidget(m_call);
    callRow->addWidget(cancel);
    auto layout = new QVBoxLayout(this);
    layout->addLayout(m_search->SearchRow());
    layout->addWidget(m_list, 1);
    layout->addLayout(callRow);
    resize(kWidth, kHeight);
}

CCallContactDlg::~CCallContactDlg() = default;

void CCallContactDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Column widths depend on the viewport size, which is settled only once the dialog is shown.
    m_search->FitColumnsOnce();
}

void CCallContactDlg::OnSearch() { m_search->Search(); }

void CCallContactDlg::OnSelectContact()
{
    // Only the first selected row supplies numbers.
    const QList<int> rows = ContactList::SelectedRows(*m_list);
    m_number->clear();
    if (rows.isEmpty()) {
        m_number->setEnabled(false);
        m_call->setEnabled(false);
        return;
    }
    // Empty number columns are skipped. With home 1 and office 1 filled the box lists two numbers.
    // A contact with none still enables Call, and OnCall then does nothing.
    for (int column = ContactList::kFirstNumberColumn; column < ContactList::kTexts; ++column) {
        const QString number = m_list->ItemText(rows.first(), column);
        if (!number.isEmpty())
            m_number->addItem(number);
    }
    m_number->setCurrentIndex(0);
    m_number->setEnabled(true);
    m_call->setEnabled(true);
}

void CCallContactDlg::OnCall()
{
    const QString number = m_number->currentText();
    // A contact without numbers leaves nothing to dial: seizing a line for its access code alone is no call.
    if (number.isEmpty() || !m_context.state)
        return;
    const OperatorConsoleState& state = *m_context.state;
    // This is a combo index, so 0 means automatic and n means lineStatus entry n - 1.
    const int line = m_line->currentIndex();
    const int extensions = state.FirstCounts().extensions;
    // An own extension outside [0, extensions) falls back to extension 0; for example,
    // ownExtension -1 with 8 extensions uses 0.
    const int extension = state.ownExtension >= 0 && state.ownExtension < extensions ? state.ownExtension : 0;
    // With no extensions at all, extension 0 is not below the count, so the call is refused.
    const bool extensionReady =
        extension < extensions && state.tables.extensionStatus[static_cast<std::size_t>(extension)].State() == kStateReady;
    // The automatic line needs no readiness check because the PBX chooses the line.
    const bool lineReady =
        line == kAutomaticLine || state.tables.lineStatus[static_cast<std::size_t>(line - 1)].State() == kStateReady;
    if (!extensionReady || !lineReady) {
        QMessageBox::critical(this, LoadResString(ContactList::kProgramNameString), LoadResString(kNotAvailable));
        return;
    }
    // The line index is passed as shown in the combo, automatic entry included.
    PlaceCallOnLine(state, m_context.Placement(), number, line, kThisStationExtension, true);
}
