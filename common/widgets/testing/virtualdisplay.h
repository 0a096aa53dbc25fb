#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The ids of the windows a root property of the display lists ("_NET_CLIENT_LIST_STACKING": bottom to top),
// read with xprop; none when it cannot be read.
std::vector<quint64> RootWindowIds(const QString& display, const char* property);

// A program a test starts on its display, ended with the test: SIGTERM, then SIGKILL when it lingers.
class DisplayProgram
{
public:
    DisplayProgram();
    ~DisplayProgram();
    DisplayProgram(const DisplayProgram&) = delete;
    DisplayProgram& operator=(const DisplayProgram&) = delete;

    QProcess& Process() { return *m_process; }
    void Stop();

private:
    std::unique_ptr<QProcess> m_process;
};

// An X server of the test's own (Xvfb) with a window manager (openbox), for tests of how real windows stack
// and take the focus. Xvfb picks a display number no other server holds and tells it (-displayfd): several
// tests start their displays at once under `ctest -j`. A tool that is not installed is a failure, named by
// Failure(): scripts/bootstrap installs every one.
class VirtualDisplay
{
public:
    // The programs the display and the tests on it need.
    static QStringList RequiredTools();

    VirtualDisplay();
    ~VirtualDisplay();

    // Empty once the server and the window manager run; else what did not start.
    QString Failure() const { return m_failure; }
    // The display's name (":93"), as DISPLAY takes it.
    QString Name() const { return m_name; }

private:
    QString Start();

    QString m_name;
    QString m_failure;
    DisplayProgram m_server;
    DisplayProgram m_manager;
};
