/*
 * Builds the CheckOutHooks that put the program's own dialogs behind a check-out. The
 * document-data hook seeds the check-out data dialog from CheckOutDocumentData and copies the
 * clerk's answers back only when OK is pressed. The room-bill hook runs the room bill dialog in
 * its check-out mode over the stay's lines and counts.
 */
#include "checkoutdialoghooks.h"

#include "checkoutdlg.h"
#include "lodgixstate.h"
#include "roombilldlg.h"

namespace lodgix {

CheckOutHooks CheckOutDialogHooks(LodgixState& state)
{
    CheckOutHooks hooks;
    hooks.documentData = [&state](CheckOutDocumentData& data, QWidget* parent) {
        CCheckOutDlg dialog(data.document, data.documents, data.guestIds, *state.database, parent);
        dialog.SetNextNumbers(data.year, data.nextReceipt, data.nextInvoice);
        dialog.SetDates(data.stayStart, data.lastNight);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        if (data.document == 1)
            data.lastNight = dialog.EndDate();  // only the first document's date can change
        data.file = dialog.FileName();
        data.paymentType = dialog.PaymentText();
        data.payerId = dialog.ClientId();
        data.disableCalls = dialog.DisableOutsideCalls();
        // Both next numbers come back, the chosen type's advanced past the number taken, so the
        // next document's dialog proposes the following one.
        data.nextReceipt = dialog.NextReceipt();
        data.nextInvoice = dialog.NextInvoice();
        return true;
    };
    hooks.roomBill = [&state](std::vector<BillLine>& lines, DocumentLineCounts& counts, const CheckInRecord& stay,
                              QWidget* parent) {
        CRoomBillDlg dialog(CRoomBillDlg::kCheckOut, lines, counts, stay, *state.database, state.rooms, parent);
        return dialog.exec() == QDialog::Accepted;
    };
    return hooks;
}

}  // namespace lodgix
