#include "contactsearchpanel.h"

#include "contactlist.h"
#include "dialogbuttons.h"
#include "sortlistctrl.h"
#include "sortlistrowsink.h"
#include "sqldatabase.h"
#include "stringtable.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>

namespace {

constexpr unsigned kSearchText = 10104;

}  // namespace

ContactSearchPanel::ContactSearchPanel(QWidget& dialog, CSqlDatabase& database, ControlIds ids, int selectedBook)
    : QObject(&dialog), m_database(database), m_list(new CSortListCtrl(&dialog)), m_field(new QComboBox(&dialog)),
      m_book(new QComboBox(&dialog)), m_text(new QLineEdit(&dialog)), m_searchRow(new QHBoxLayout)
{
    m_list->setObjectName(QString::number(ids.list));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ContactList::AddColumns(*m_list, ContactList::kColumns);
    m_list->header()->setSectionsClickable(true);
    m_field->setObjectName(QString::number(ids.field));
    m_book->setObjectName(QString::number(ids.book));
    ContactList::FillSearchCombos(*m_field, *m_book, selectedBook);
    m_text->setObjectName(QString::number(ids.text));
    QPushButton* search = IdButton(LoadResString(kSearchText), ids.search, &dialog);
    connect(search, &QPushButton::clicked, this, &ContactSearchPanel::Search);
    connect(m_list->header(), &QHeaderView::sectionClicked, m_list, &CSortListCtrl::SortByColumn);

    m_searchRow->addWidget(m_field);
    m_searchRow->addWidget(m_book);
    m_searchRow->addWidget(m_text, 1);
    m_searchRow->addWidget(search);
}

void ContactSearchPanel::FitColumnsOnce()
{
    if (m_columnsFitted)
        return;
    ContactList::FitColumns(*m_list);
    m_columnsFitted = true;
}

void ContactSearchPanel::Search()
{
    SortListRowSink rows(*m_list);
    const int result = m_database.SearchContacts(m_field->currentIndex(), m_text->text(), m_book->currentIndex(), rows);
    emit Searched(result == 0);
    if (result != 0)
        ContactList::ShowSearchFailure(result);
}
