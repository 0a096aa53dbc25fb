#pragma once

#include <QObject>

class CSortListCtrl;
class CSqlDatabase;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QWidget;

// The search of the address book that the contact dialogs share: the field and book combos, the text and
// the Search button in one row, and the list of the contacts found (several may be selected, a heading
// click sorts). Its controls are the dialog's, named by the dialog's own control ids.
class ContactSearchPanel : public QObject {
    Q_OBJECT
public:
    struct ControlIds {
        int list;
        int field;
        int book;
        int text;
        int search;
    };

    ContactSearchPanel(QWidget& dialog, CSqlDatabase& database, ControlIds ids, int selectedBook);

    CSortListCtrl& List() const { return *m_list; }
    QHBoxLayout* SearchRow() const { return m_searchRow; }
    // Fits the columns to the list's width the first time the dialog shows.
    void FitColumnsOnce();
    // What the Search button does: the contacts that match the field, the book and the text.
    void Search();

signals:
    // A search ended: the list holds what it found; when it failed, its error box follows.
    void Searched(bool found);

private:
    CSqlDatabase& m_database;
    CSortListCtrl* m_list;
    QComboBox* m_field;
    QComboBox* m_book;
    QLineEdit* m_text;
    QHBoxLayout* m_searchRow;
    bool m_columnsFitted = false;
};
