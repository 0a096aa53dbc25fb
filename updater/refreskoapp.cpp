#include "refreskoapp.h"

#include "refreskodlg.h"
#include "terminationrequest.h"

#include <QObject>

bool CRefreskoApp::InitInstance()
{
    TerminationRequest termination;
    CRefreskoDlg dialog;
    QObject::connect(&termination, &TerminationRequest::requested, &dialog, &CRefreskoDlg::OnTerminationRequested);
    // A second updater ends at once: the console posts its command to the first, found by the title
    // that one holds, and a second dialog would wait for a command that never comes.
    if (!TerminationRequest::IsRequested() && dialog.IsRegistered())
        dialog.exec();
    return false;
}
