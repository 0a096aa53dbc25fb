#pragma once

#include "settingspage.h"

#include <cstdint>
#include <span>

class QHBoxLayout;
class QPushButton;

// A plug-in page built round one list that New, Edit and Delete change, under a row of flag checks:
// Edit and Delete wait for a selected row, New for room in the record.
class CListEditingPage : public CSettingsPage {
    Q_OBJECT
public:
    struct ControlIds {
        int list;
        int newButton;
        int editButton;
        int deleteButton;
    };

    CListEditingPage(CSystemConfiguration& sheet, ControlIds ids);

protected:
    // The buttons' row, after `leading` (the page's notice) when there is one.
    QHBoxLayout* NewButtonRow(QWidget* leading = nullptr);
    // The first selected row of the list; -1 without one.
    int FirstSelectedRow() const;
    // After the list is filled again: nothing selected, and New while the record has room.
    void ResetButtons(bool roomForNew);
    // The flag checks named by `checkIds`, bit 0 first.
    void ShowFlags(std::span<const int> checkIds, std::uint8_t flags);
    std::uint8_t CheckedFlags(std::span<const int> checkIds) const;

    virtual void OnNew() = 0;
    virtual void OnEdit() = 0;
    virtual void OnDelete() = 0;

    QTreeWidget* m_list;
    QPushButton* m_new;
    QPushButton* m_edit;
    QPushButton* m_delete;
};
