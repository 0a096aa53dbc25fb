// Tarivo, the suite's call rating program.
#include "valuxaapp.h"

#include "language.h"
#include "qttranslation.h"
#include "unaskedwindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(CValuxaApp::kProgramName);
    // Qt's own texts speak the suite's language before the stored choice is read (Italian until then).
    InstallQtTranslation(CurrentLanguage());
    // A box that opens while the user works in another program (an error a wait ended in) comes under it.
    KeepUnaskedBoxesUnder();
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();  // the program's own name

    CValuxaApp rating(arguments);
    if (!rating.InitInstance())
        return rating.ExitInstance();
    QApplication::exec();
    return rating.ExitInstance();
}
