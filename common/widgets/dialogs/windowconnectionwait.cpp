#include "windowconnectionwait.h"

#include "databasewaitnotice.h"
#include "dbconnection.h"

#include <QObject>
#include <QWidget>

#include <memory>

namespace {

// The window's notice, held by a child object of the window so that it lives as long as the window.
class WindowWaitNotice : public QObject {
public:
    explicit WindowWaitNotice(QWidget& window) : QObject(&window), m_notice(&window)
    {
        setObjectName(QString::fromLatin1(kName));
    }
    CDatabaseWaitNotice& Notice() { return m_notice; }

    static constexpr const char* kName = "WindowWaitNotice";

private:
    CDatabaseWaitNotice m_notice;
};

}  // namespace

void WaitUnderNotice(QWidget& window, CDbConnection& connection)
{
    // One notice per window, whatever number of connections it has.
    auto* held = static_cast<WindowWaitNotice*>(
        window.findChild<QObject*>(QString::fromLatin1(WindowWaitNotice::kName), Qt::FindDirectChildrenOnly));
    if (!held)
        held = new WindowWaitNotice(window);
    connection.SetBusyWaitObserver(&held->Notice());
}
