#include "otherworkstationnotice.h"

#include "hoteldatabase.h"
#include "lodgixmessagebox.h"

namespace {

constexpr unsigned kChangedElsewhereString = 60000;
constexpr unsigned kRemovedElsewhereString = 60001;

}  // namespace

bool ReportOtherWorkstationChange(QWidget* parent, int result)
{
    using lodgix::CHotelDatabase;
    if (!CHotelDatabase::IsOtherWorkstationChange(result))
        return false;
    LodgixMessageBox(parent, result == CHotelDatabase::kRecordRemoved ? kRemovedElsewhereString : kChangedElsewhereString,
                     QMessageBox::Critical);
    return true;
}
