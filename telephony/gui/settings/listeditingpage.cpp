/*
 * Gives settings pages a list with New, Edit and Delete buttons that call pure virtual handlers.
 * It also turns a row of checks into the bits of a byte and back. Derived pages place the list and
 * NewButtonRow in their layout and call ResetButtons after refilling the list.
 */
#include "listeditingpage.h"

#include "stringtable.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>

namespace {

constexpr unsigned kNewText = 1206;
constexpr unsigned kEditText = 1207;
constexpr unsigned kDeleteText = 1208;

// The decimal id becomes the object name, so the button can be found by its id.
QPushButton* Button(QWidget* parent, int id, unsigned text)
{
    auto button = new QPushButton(LoadResString(text), parent);
    button->setObjectName(QString::number(id));
    return button;
}

}  // namespace

CListEditingPage::CListEditingPage(CSystemConfiguration& sheet, ControlIds ids)
    : CSettingsPage(sheet), m_list(NewList(ids.list, false)), m_new(Button(this, ids.newButton, kNewText)),
      m_edit(Button(this, ids.editButton, kEditText)), m_delete(Button(this, ids.deleteButton, kDeleteText))
{
    // Edit and Delete need a row to act on, so after each selection change they follow whether any
    // top-level row is selected.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        const bool selected = FirstSelectedRow() >= 0;
        m_edit->setEnabled(selected);
        m_delete->setEnabled(selected);
    });
    connect(m_new, &QPushButton::clicked, this, [this] { OnNew(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { OnDelete(); });
}

QHBoxLayout* CListEditingPage::NewButtonRow(QWidget* leading)
{
    auto buttons = new QHBoxLayout;
    if (leading)
        buttons->addWidget(leading);
    buttons->addStretch();
    buttons->addWidget(m_new);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_delete);
    return buttons;
}

int CListEditingPage::FirstSelectedRow() const
{
    // Only top-level items are scanned, and the lowest selected index wins, so with several rows
    // selected Edit and Delete act on the first.
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        if (m_list->topLevelItem(row)->isSelected())
            return row;
    }
    return -1;
}

void CListEditingPage::ResetButtons(bool roomForNew)
{
    // A refilled list has no selection, so Edit and Delete wait for itemSelectionChanged to enable
    // them.
    m_edit->setEnabled(false);
    m_delete->setEnabled(false);
    m_new->setEnabled(roomForNew);
}

void CListEditingPage::ShowFlags(std::span<const int> checkIds, std::uint8_t flags)
{
    // Bit n drives the check whose object name is checkIds[n] in decimal; for example, flags 5
    // (binary 101) checks the first and third checks and clears the others.
    for (std::size_t bit = 0; bit < checkIds.size(); ++bit)
        findChild<QCheckBox*>(QString::number(checkIds[bit]))->setChecked((flags >> bit) & 1);
}

std::uint8_t CListEditingPage::CheckedFlags(std::span<const int> checkIds) const
{
    std::uint8_t flags = 0;
    // Inverse of ShowFlags: with the first and third checks ticked the result is 5.
    for (std::size_t bit = 0; bit < checkIds.size(); ++bit) {
        if (findChild<QCheckBox*>(QString::number(checkIds[bit]))->isChecked())
            flags |= static_cast<std::uint8_t>(1u << bit);
    }
    return flags;
}
