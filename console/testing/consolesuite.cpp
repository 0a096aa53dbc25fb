#include "consolesuite.h"

#include "buildtreepaths.h"
#include "contactcache.h"
#include "contactsource.h"
#include "findwindow.h"
#include "installationsettings.h"
#include "mainframe.h"
#include "registrykey.h"
#include "suiteipc.h"
#include "waitfor.h"

#include <QDateTime>

ConsoleSuite::ConsoleSuite(const QString& homeProgram) : SuiteTree(homeProgram), m_console(kPultexClass)
{
    static_assert(SuiteTree::kCloseCommand == CMainFrame::kCloseDocumentCommand);
    m_placed = SuiteTree::IsValid() && PlaceProgram(kPultexClass, BuildTreePath(QStringLiteral(PULTEX_PROGRAM)));
}

ConsoleSuite::~ConsoleSuite()
{
    Enter();
    if (IsConsoleRunning())
        StopConsole();
}

bool ConsoleSuite::InstallSimulvex(const QStringList& configuration) const
{
    return SuiteTree::InstallSimulvex(BuildTreePath(QStringLiteral(SIMULVEX_PROGRAM)), configuration);
}

QString ConsoleSuite::StartInSimulation(const QStringList& simulator, const DatabaseSettings& database)
{
    if (!InstallSimulvex(simulator) || !WriteInstallation(InstallationSettings::kModeSimulation, 0, 0, database) ||
        !WriteRegistry() || !CreateCatalog({QStringLiteral("CENTRALE")}, database))
        return QStringLiteral("the suite tree could not be prepared");
    Enter();
    if (!StartConsole())
        return QStringLiteral("the console did not start");
    const QString end = WaitForStartEnd();
    if (end.startsWith(QLatin1String("started: ")))
        return {};
    return end + u'\n' + Lines().join(u'\n');
}

bool ConsoleSuite::WriteRegistry() const
{
    const QString file = SharedFolder() + QStringLiteral("Registry.ini");
    // The start-up's contacts import reads the tree, never the user's own contacts.
    const RegistryKey contacts(ContactSource::kRegistryKey, file);
    return WriteNetworkPorts() && WriteTestStartupWaits() &&
           RegistryKey(CContactCache::kLocationKey, file)
               .WriteString(CContactCache::kCountryCodeName, CContactCache::kDefaultCountryCode) &&
           contacts.WriteString(ContactSource::kAddressBookName, SharedFolder() + QStringLiteral("Contacts")) &&
           contacts.WriteString(ContactSource::kMailContactsName, SharedFolder() + QStringLiteral("Contacts.csv"));
}

bool ConsoleSuite::StartConsole() { return m_console.Start(ProgramPath(kPultexClass)); }

QString ConsoleSuite::WaitForStartEnd()
{
    return m_console.WaitForAnyLine({QStringLiteral("started: "), QStringLiteral("window shown: ")});
}

int ConsoleSuite::StopConsole()
{
    Enter();
    // A console that is still starting may not have registered its window class yet: the command is
    // posted once the class takes it (or the console ended meanwhile), never dropped.
    WaitFor(
        [this] {
            return SuiteIpc::Post(SuiteIpc::Key::WindowClass, kPultexClass, WM_COMMAND,
                                  CMainFrame::kCloseDocumentCommand, 0) ||
                   !IsConsoleRunning();
        },
        kStartTimeoutMs);
    return WaitForExit();
}

bool ConsoleSuite::PlaceCall(int extension, int line, const QString& number, int seconds)
{
    const QString end = QDateTime::currentDateTime().addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return SimulvexCommand(QStringLiteral("call %1 %2 %3").arg(extension).arg(line).arg(number)).startsWith(u"OK") &&
           SimulvexCommand(QStringLiteral("set clock ") + end).startsWith(u"OK") &&
           SimulvexCommand(QStringLiteral("hangup %1").arg(extension)).startsWith(u"OK");
}
