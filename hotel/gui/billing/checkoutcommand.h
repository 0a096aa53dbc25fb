#pragma once

#include "billline.h"
#include "checkinrecord.h"
#include "deskcommands.h"
#include "documentlinecounts.h"
#include "grouprecord.h"

#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace lodgix {

class HeldDocumentsFolder;
class PreparedDocumentFile;
class StayBilling;
struct LodgixState;

// One document of a check-out as the check-out data dialog sees it: what it is given, and what it gives
// back on OK. The next numbers and the last night travel from one document's dialog to the next.
struct CheckOutDocumentData {
    int document = 1;  // 1 .. documents
    int documents = 1;
    std::array<int, CheckInRecord::kGuests> guestIds{};
    OleDate stayStart;
    OleDate lastNight;  // proposed; the first document's dialog may change it
    int year = 0;       // the series of the numbers: the year the documents are issued in
    int nextReceipt = 1;
    int nextInvoice = 1;
    QString file;  // "Recv" or "Fatt", year, number, ".psx": the number asked for
    QString paymentType;
    int payerId = 0;            // a guest for a receipt, a company for an invoice
    bool disableCalls = false;  // the last document's box: outside calls and wake-up call off
};

// The windows the check-out opens that come from elsewhere, each behind a hook so that the command can run
// without them (the view gives the program's own).
struct CheckOutHooks {
    // The check-out data dialog for data.document; false on Cancel.
    std::function<bool(CheckOutDocumentData& data, QWidget* parent)> documentData;
    // The room bill at check-out: splits the lines over the documents the stay's slots name; the lines come
    // back in document order with their counts. False unless confirmed.
    std::function<bool(std::vector<BillLine>& lines, DocumentLineCounts& counts, const CheckInRecord& stay,
                       QWidget* parent)>
        roomBill;
    // The first document previewed and the others queued; one document previewed.
    std::function<void(const QStringList& files)> printDocuments;
    std::function<bool(const QString& file)> printDocument;
};

// The check-out of the selected room's stay, alone or with its group: the documents chosen, the bill split
// over them, then the documents issued into the data folder and the stays closed in one transaction. Only
// a close that was taken switches the rooms' extensions and composes the key-card records. A failed one is
// read back from the database, as its failure may have come after the commit: closed, the check-out goes on
// as done; not closed, or unreadable, the documents this check-out issued are kept for the stay (a number
// claimed is never given back: another desk may hold the next) and its next check-out, at any desk and
// after any restart, issues them again under the same names: each document names its stay in its record,
// and one that no stay of the catalog names is still its stay's.
class CCheckOutCommand {
public:
    static constexpr int kCommandId = 32790;

    CCheckOutCommand(LodgixState& state, DeskServices& desk, StayBilling& billing, DeskCommandHost& host,
                     CheckOutHooks hooks);

    // A room is selected and occupied on the selected day.
    bool CanRun() const;
    void Run();

private:
    enum class GroupAnswer { kSingle, kGroup, kCancelled };
    // Whether the stay's group checks out with it (2299/2300, then the group confirmation).
    GroupAnswer ConfirmGroup(const CheckInRecord& stay, const OleDate& day, GroupRecord& group);
    int ChooseAccounts();
    // The stays of the group's rooms occupied on the day by a stay of the group, in the group's order, as
    // stored now: 0, or 46 when one of them was closed or deleted meanwhile, or another database code.
    std::vector<int> GroupStayIds(const GroupRecord& group, const OleDate& day) const;
    int GroupStays(const GroupRecord& group, const OleDate& day, std::vector<CheckInRecord>& stays) const;
    // The open stays of these keys as stored now, or 46 / a database code as GroupStays.
    int StoredStays(const std::vector<int>& ids, std::vector<CheckInRecord>& stays) const;
    bool BuildBill(std::vector<CheckInRecord>& stays, const GroupRecord* group, std::vector<BillLine>& lines);
    // Writes the documents of the split bill under temporary names (their payers into the stay's slots),
    // before the close takes any lock. False when one cannot be written.
    bool PrepareDocuments(CheckInRecord& stay, const std::vector<CheckOutDocumentData>& data,
                          const std::vector<BillLine>& lines, const DocumentLineCounts& counts,
                          const QStringList& kept, std::vector<std::unique_ptr<PreparedDocumentFile>>& prepared);
    // Claims the prepared documents' numbers, each while the folder held is still the hotel's (else says
    // so); their names into the stay's slots and `issued`. False when one cannot be claimed; those claimed
    // stay.
    bool ClaimDocuments(CheckInRecord& stay, const std::vector<std::unique_ptr<PreparedDocumentFile>>& prepared,
                        const HeldDocumentsFolder& folder, QStringList& issued);
    // Whether the folder held is still the hotel's documents folder; says so when it is not.
    bool StillHotelsFolder(const HeldDocumentsFolder& folder);
    enum class CloseOutcome { kClosed, kNotClosed, kClosedElsewhere, kUnknown };
    // After a close that failed with its documents issued: whether the stays as stored were closed by it
    // (naming its documents, at its moment, by its operator), are still open, were closed by another
    // check-out, or unknown (the database still away). Closed by another check-out: `unnamed` gets the
    // documents of `issued` that no stay as stored names.
    CloseOutcome SettleFailedClose(const std::vector<CheckInRecord>& stays, const QStringList& issued,
                                   QStringList& unnamed);
    // Removes from the folder held the documents this check-out claimed that no stay names, since another
    // check-out closed the stays: nobody would ever issue or find them again.
    void RemoveUnnamedDocuments(const HeldDocumentsFolder& folder, const QStringList& unnamed);
    void TellCloseUnknown(const QStringList& issued);
    void TellDocumentsKept(const QStringList& issued);
    // The documents of the year that these stays kept from a check-out not taken: in the documents'
    // folder, issued for one of them, named by no stay. 0 or the catalog's code.
    int KeptDocuments(const std::vector<int>& checkInIds, int year, QStringList& kept) const;
    // Tells the clerk of each document issued under another number than the one shown (asked[k].file).
    void TellRenumbered(const std::vector<CheckOutDocumentData>& asked, const QStringList& issued);
    void LeaveRooms(const std::vector<int>& rooms, bool disableCalls);
    void Stop(unsigned stringId);
    bool Ask(const QString& text, int icon);

    LodgixState& m_state;
    DeskServices& m_desk;
    StayBilling& m_billing;
    DeskCommandHost& m_host;
    CheckOutHooks m_hooks;
};

}  // namespace lodgix
