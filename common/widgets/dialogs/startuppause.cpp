#include "startuppause.h"

#include "registrykey.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

const QString kStartupGroup = QStringLiteral("Startup");
const QString kSplashWaitName = QStringLiteral("SplashWaitMs");
constexpr int kLongestWaitMs = 60000;
// How often the wait asks whether to stop: short enough that an ending program does not seem to hang.
constexpr int kStopPollMs = 20;

}  // namespace

void ReportStartupLine(const char* program, const QString& line)
{
    std::printf("%s: %s\n", program, line.toLocal8Bit().constData());
    std::fflush(stdout);
}

void PauseOnSplash(int defaultMs, const std::function<bool()>& stop)
{
    const int ms = std::clamp(RegistryKey(kStartupGroup).ReadInt(kSplashWaitName, defaultMs), 0, kLongestWaitMs);
    if (ms <= 0 || stop())
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&stop, &loop] {
        if (stop())
            loop.quit();
    });
    poll.start(kStopPollMs);
    loop.exec();
}
