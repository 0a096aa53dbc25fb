#include "gatewayremovalwait.h"

#include "internetgateway.h"
#include "stringtable.h"
#include "waitdlg.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

namespace lodgix {
namespace {

constexpr unsigned kCancelString = 2047;     // "Annulla"
constexpr unsigned kRemovingString = 60300;  // "Eliminazione del codice dalla board in corso, attendere prego..."
// A gateway that answers removes the user well within this; one that does not gets the notice.
constexpr int kMomentMs = 500;

}  // namespace

std::uint8_t RemoveGatewayUserWhileWaiting(const GatewayLink& link, const QString& code, QWidget* parent)
{
    CInternetGateway gateway(link);
    std::atomic<bool> done{false};
    std::uint8_t removed = 0;
    QAbstractEventDispatcher* dispatcher = QThread::currentThread()->eventDispatcher();
    std::thread worker([&] {
        removed = gateway.DeleteUser(code);
        done = true;
        if (dispatcher)
            dispatcher->wakeUp();
    });

    QPointer<CWaitDlg> notice;
    QTimer moment;
    moment.setSingleShot(true);
    QObject::connect(&moment, &QTimer::timeout, [&] {
        notice = new CWaitDlg(LoadResString(kRemovingString), parent);
        notice->EnableCancel(LoadResString(kCancelString));
        notice->setWindowModality(Qt::ApplicationModal);
        QObject::connect(notice, &CWaitDlg::cancelRequested, [&gateway] { gateway.Cancel(); });
        notice->show();
    });
    moment.start(kMomentMs);
    // Until the notice stands between the clerk and the windows, what the clerk does waits in the queue.
    while (!done) {
        const QEventLoop::ProcessEventsFlags input =
            notice ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | input);
    }
    worker.join();
    delete notice.data();
    return removed;
}

}  // namespace lodgix
