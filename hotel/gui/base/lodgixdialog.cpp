#include "lodgixdialog.h"

#include <QKeyEvent>

void CLodgixDialog::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && m_returnButton && m_returnButton->isEnabled()) {
        event->accept();
        m_returnButton->click();
        return;
    }
    CButtonOnlyDialog::keyPressEvent(event);
}
