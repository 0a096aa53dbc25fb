#include "commandstop.h"

#include "databasefailuretext.h"
#include "failurecause.h"
#include "lodgixmessagebox.h"
#include "lodgixstate.h"
#include "stringtable.h"

namespace lodgix {
namespace {

constexpr unsigned kSaveFailedString = 2146;  // "Errore nel salvataggio dei dati.\nRiprovare in seguito"

}  // namespace

void ShowCommandStop(QWidget* parent, const LodgixState& state, unsigned stringId)
{
    const QString text = LoadResString(stringId);
    LodgixMessageBox(parent,
                     stringId == kSaveFailedString && state.database
                         ? WithCause(text, SaveFailureCause(*state.database, state.dataFolder))
                         : text,
                     QMessageBox::Critical);
}

}  // namespace lodgix
