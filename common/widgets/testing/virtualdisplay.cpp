/*
 * Starts a private Xvfb X server and an openbox window manager for tests, and ends them when the
 * owner is destroyed. The constructor runs Start, which checks that every required tool is on the
 * PATH. It then launches Xvfb with -displayfd 1 and reads the display number from the first line
 * Xvfb prints. Next it launches openbox with DISPLAY set to that name and polls the root window
 * through RootWindowIds until openbox has registered itself. A failure is reported as text rather
 * than thrown, and each DisplayProgram owns one QProcess that it stops on destruction.
 */
#include "virtualdisplay.h"

#include "waitfor.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace {

// An X server and openbox start in well under a second; a machine under load may take many.
constexpr int kStartMs = 30000;
// Stop waits this long twice, once after SIGTERM and once after SIGKILL, so ending one program can
// take up to 6 s.
constexpr int kStopMs = 3000;
// Bounds a single xprop run; when it runs out, RootWindowIds returns an empty list.
constexpr int kXpropMs = 10000;

}  // namespace

DisplayProgram::DisplayProgram() : m_process(std::make_unique<QProcess>()) {}

// A program still running when its owner is destroyed is ended here.
DisplayProgram::~DisplayProgram() { Stop(); }

void DisplayProgram::Stop()
{
    // NotRunning covers a process never started and one that already exited, so calling Stop again
    // returns at once.
    if (m_process->state() == QProcess::NotRunning)
        return;
    m_process->terminate();
    if (!m_process->waitForFinished(kStopMs))
        m_process->kill();
    // Reaps the process after kill; the result is ignored because nothing further can be done.
    m_process->waitForFinished(kStopMs);
}

QStringList VirtualDisplay::RequiredTools()
{
    return {QStringLiteral("Xvfb"), QStringLiteral("openbox"), QStringLiteral("xmessage"), QStringLiteral("xprop"),
            QStringLiteral("xdotool")};
}

// Started once every member is made: the programs are members too.
VirtualDisplay::VirtualDisplay() { m_failure = Start(); }

// The window manager ends before the server it is a client of.
VirtualDisplay::~VirtualDisplay()
{
    m_manager.Stop();
    m_server.Stop();
}

QString VirtualDisplay::Start()
{
    // Returns at the first missing tool, in RequiredTools' order, before any process is started.
    for (const QString& tool : RequiredTools())
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return tool + QStringLiteral(" is not installed (scripts/bootstrap installs it)");

    // Xvfb writes the number of the display it took to its standard output once it accepts clients.
    QProcess& server = m_server.Process();
    server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                          QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp")});
    const QDeadlineTimer deadline(kStartMs);
    // The loop stops once a whole line is buffered, Xvfb exits, or 30 s pass. The wait is clamped
    // to at least 1 ms, because a remaining time of 0 would make this a busy spin.
    while (!server.canReadLine() && server.state() != QProcess::NotRunning && !deadline.hasExpired())
        server.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    if (!server.canReadLine())
        return QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(server.readAllStandardError());
    bool number = false;
    // For example, the line "93\n" trims to 93, and the name becomes ":93".
    const int display = QString::fromLatin1(server.readLine()).trimmed().toInt(&number);
    if (!number)
        return QStringLiteral("Xvfb named no display");
    m_name = QStringLiteral(":%1").arg(display);

    // Starts from the test's own environment, so openbox keeps PATH and the rest, and only DISPLAY
    // is replaced.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_name);
    m_manager.Process().setProcessEnvironment(environment);
    m_manager.Process().start(QStringLiteral("openbox"), {});
    // openbox has taken the display once it names itself on the root window.
    if (!WaitFor([&] {
            // The poll also ends early if openbox exits. The state check after it tells that case
            // apart from success, and both a timeout and an exit count as failure.
            return !RootWindowIds(m_name, "_NET_SUPPORTING_WM_CHECK").empty() ||
                   m_manager.Process().state() == QProcess::NotRunning;
        }, kStartMs) ||
        m_manager.Process().state() == QProcess::NotRunning)
        return QStringLiteral("openbox did not start: ") +
               QString::fromLocal8Bit(m_manager.Process().readAllStandardError());
    // An empty string means success; the constructor stores it as the failure text.
    return {};
}

// Only hex ids after the '#' are taken, so nothing in the property name can match. For example,
// "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x200003, 0x400007" gives {0x200003, 0x400007},
// while an unset property prints no '#' and gives an empty list.
std::vector<quint64> RootWindowIds(const QString& display, const char* property)
{
    std::vector<quint64> windows;
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-display"), display, QStringLiteral("-root"),
                                          QString::fromLatin1(property)});
    if (!xprop.waitForFinished(kXpropMs))
        return windows;
    const QString text = QString::fromLocal8Bit(xprop.readAllStandardOutput());
    const qsizetype hash = text.indexOf(u'#');
    if (hash < 0)
        return windows;
    // Static, so the pattern is compiled only once across calls.
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto match = id.globalMatch(text.mid(hash)); match.hasNext();)
        windows.push_back(match.next().captured().toULongLong(nullptr, 16));
    return windows;
}
