#include "callhistoryrequest.h"

#include "localmoments.h"
#include "oledatetext.h"
#include "tarivowindow.h"

#include <QProcess>

namespace lodgix {

namespace {

QString MomentSwitch(const QString& name, const QDateTime& moment)
{
    return moment.isValid() ? name + SqlUtcText(moment) : QString();
}

// A moment posted as the date of its UTC reading; nothing to post for none.
bool PostMoment(std::uint32_t message, const QDateTime& moment)
{
    if (!moment.isValid())
        return true;
    const QDateTime utc = moment.toUTC();
    const QDate day = utc.date();
    const QTime time = utc.time();
    return PostDateToTarivo(message, OleDate(day.year(), day.month(), day.day(), time.hour(), time.minute(), time.second()));
}

}  // namespace

QString CallHistoryArgument(const CallHistoryRequest& request, const QLocale& locale)
{
    return TarivoProgramPath() + QStringLiteral(" -SOURCE:STORICO") + QStringLiteral(" -INIT:") +
           FormatOleDate(request.start, locale) + QStringLiteral(" -END:") + FormatOleDate(request.end, locale) +
           MomentSwitch(QStringLiteral(" -INITUTC:"), request.startMoment) +
           MomentSwitch(QStringLiteral(" -ENDUTC:"), request.endMoment) +
           QStringLiteral(" -PBX:%1").arg(request.pbx) + QStringLiteral(" -DER:%1").arg(request.extension) +
           QStringLiteral(" -APPLY:1") + QStringLiteral(" -CLOSE:0");
}

bool RequestCallHistory(const CallHistoryRequest& request, const QLocale& locale)
{
    if (FindTarivoWindow())
        return PostToTarivo(kTarivoHistoryPbx, static_cast<std::uint64_t>(request.pbx)) &&
               PostToTarivo(kTarivoHistoryExtension, static_cast<std::uint64_t>(request.extension)) &&
               PostDateToTarivo(kTarivoHistoryStart, request.start) &&
               PostDateToTarivo(kTarivoHistoryEnd, request.end) &&
               PostMoment(kTarivoHistoryStartMoment, request.startMoment) &&
               PostMoment(kTarivoHistoryEndMoment, request.endMoment) && PostToTarivo(kTarivoShowHistory) &&
               PostToTarivo(kTarivoCompute) && PostToTarivo(kTarivoActivate);
    return QProcess::startDetached(TarivoProgramPath(), {CallHistoryArgument(request, locale)},
                                   TarivoProgramFolder());
}

}  // namespace lodgix
