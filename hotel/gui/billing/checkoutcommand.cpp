#include "checkoutcommand.h"

#include "checkoutdocument.h"
#include "documentchoicedlg.h"
#include "documentfilename.h"
#include "commandstop.h"
#include "databasefailuretext.h"
#include "datafolders.h"
#include "engineerrorcode.h"
#include "groupconfirmdlg.h"
#include "helddocumentsfolder.h"
#include "itcrecordbuilder.h"
#include "failurecause.h"
#include "lodgixmessagebox.h"
#include "lodgixstate.h"
#include "settingsfile.h"
#include "staybilling.h"
#include "stringtable.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <optional>

namespace lodgix {
namespace {

constexpr unsigned kSaveFailedString = 2146;
constexpr unsigned kConfirmCheckOutString = 2139;
constexpr unsigned kStayOfGroupString = 2299;     // "Il check in appartiene al gruppo"
constexpr unsigned kGroupCheckOutString = 2300;   // "Effettuare il check out di gruppo"
constexpr unsigned kSingleAccountString = 2313;   // "Rendicontazione unica"
constexpr unsigned kSeparateAccountsString = 2314;
// A stay that is no longer as it was read for the bill: changed (Edit check-in, a service), checked out or
// deleted at another workstation.
constexpr unsigned kStayChangedString = 60105;
// A document issued under another number than the dialog and the bill showed: taken at another workstation
// meanwhile, or the year ended before the clerk confirmed.
constexpr unsigned kNumberTakenString = 60120;
constexpr unsigned kNewYearNumberString = 60121;
// The connection to the database went away while the stays were being closed and did not come back to
// tell whether they were: the documents are kept.
constexpr unsigned kCloseUnknownString = 60123;
// A close not taken: the documents it issued stay the stay's, for its next check-out.
constexpr unsigned kDocumentsKeptString = 60125;

// The number of the first kept document of the kind, or 0.
int KeptNumber(const QStringList& kept, DocumentKind kind, int year)
{
    for (const QString& name : kept) {
        const std::optional<DocumentFileNumber> number = ParseDocumentFileName(name);
        if (number && number->kind == kind && number->year == year)
            return number->number;
    }
    return 0;
}

}  // namespace

CCheckOutCommand::CCheckOutCommand(LodgixState& state, DeskServices& desk, StayBilling& billing, DeskCommandHost& host,
                                   CheckOutHooks hooks)
    : m_state(state), m_desk(desk), m_billing(billing), m_host(host), m_hooks(std::move(hooks))
{
}

bool CCheckOutCommand::CanRun() const
{
    const int roomId = m_host.SelectedRoom();
    return roomId != 0 && m_host.RoomDay(roomId, m_host.SelectedDate(), nullptr).kind == kRoomOccupied;
}

void CCheckOutCommand::Run()
{
    const int roomId = m_host.SelectedRoom();
    const OleDate day = m_host.SelectedDate();
    const DeskDay selected = m_host.RoomDay(roomId, day, nullptr);
    if (roomId == 0 || selected.kind != kRoomOccupied || !m_hooks.documentData || !m_hooks.roomBill)
        return;
    // Documents numbered in a folder that is not the hotel's (the empty mount point of a share not mounted)
    // would repeat the numbers of the hotel's series. The folder checked is held until the documents are
    // claimed, and checked again before they are written and as each is claimed: the share may drop while
    // the dialogs are open.
    const HeldDocumentsFolder folder(m_state.dataFolder);
    if (!StillHotelsFolder(folder))
        return;
    const OleDate today = m_desk.Today();
    CheckInRecord stay = selected.stay;

    GroupRecord group;
    const GroupAnswer answer = ConfirmGroup(stay, day, group);
    if (answer == GroupAnswer::kCancelled)
        return;
    const bool groupCheckOut = answer == GroupAnswer::kGroup;
    const int documents = ChooseAccounts();

    CheckOutDocumentData data;
    data.documents = documents;
    data.guestIds = stay.guestIds;
    data.stayStart = stay.startDate;
    data.lastNight = stay.startDate < today ? today.AddDays(-1) : today;
    data.year = today.Year();
    // A stay whose earlier check-out kept its documents, at this desk or another, before or since this
    // program started, is offered their numbers again.
    QStringList kept;
    if (const int found = KeptDocuments(groupCheckOut ? GroupStayIds(group, day) : std::vector<int>{stay.checkInId},
                                        data.year, kept);
        found != kNoError) {
        Stop(kSaveFailedString);
        m_host.RefreshPlanning();
        return;
    }
    const int keptReceipt = KeptNumber(kept, DocumentKind::kReceipt, data.year);
    const int keptInvoice = KeptNumber(kept, DocumentKind::kInvoice, data.year);
    data.nextReceipt = keptReceipt != 0 ? keptReceipt : NextReceiptNumber(m_state.dataFolder, data.year);
    data.nextInvoice = keptInvoice != 0 ? keptInvoice : NextInvoiceNumber(m_state.dataFolder, data.year);
    std::vector<CheckOutDocumentData> chosen;
    for (int k = 1; k <= documents; ++k) {
        data.document = k;
        if (!m_hooks.documentData(data, m_host.Window()))
            return;
        chosen.push_back(data);
    }

    const OleDate lastNight(chosen.front().lastNight.Year(), chosen.front().lastNight.Month(),
                            chosen.front().lastNight.Day());
    // The bill is built from the stays as stored now, not from the planner's copies: a service added in
    // the client services window or on another workstation is billed, a stay closed meanwhile is not.
    std::vector<CheckInRecord> stays;
    const int loaded = groupCheckOut ? GroupStays(group, day, stays) : StoredStays({stay.checkInId}, stays);
    if (loaded != kNoError) {
        Stop(loaded == kDbRecordSelection ? kStayChangedString : kSaveFailedString);
        m_host.RefreshPlanning();
        return;
    }
    // The stays as read: the close is written only while each is still stored so, since the bill is
    // built from these and the close rewrites the row.
    const std::vector<CheckInRecord> asRead = stays;
    for (CheckInRecord& closing : stays) {
        closing.endDate = lastNight;
        closing.checkOutUserId = m_state.currentOperator.id;
        closing.companyId = 0;
        for (std::size_t k = 0; k < chosen.size(); ++k)
            closing.documents[k] = StayDocument{chosen[k].payerId, chosen[k].file, chosen[k].paymentType, Money()};
    }
    const auto own =
        std::find_if(stays.begin(), stays.end(), [&](const CheckInRecord& other) { return other.roomId == roomId; });
    if (own == stays.end())
        return;  // the selected room's stay left the group meanwhile

    std::vector<BillLine> lines;
    if (!BuildBill(stays, groupCheckOut ? &group : nullptr, lines))
        return;
    DocumentLineCounts counts;
    counts.lines[0] = static_cast<quint16>(std::min<std::size_t>(lines.size(), 0xFFFF));
    if (!m_hooks.roomBill(lines, counts, *own, m_host.Window()))
        return;
    if (!Ask(LoadResString(kConfirmCheckOutString), QMessageBox::Information))
        return;

    // The documents are issued, and the stays closed, when the clerk confirms: the documents' date and
    // series are that moment's.
    const OleDate now = m_desk.now ? m_desk.now() : OleDate::Now();
    for (CheckInRecord& closing : stays)
        closing.checkOutDate = now;
    // Each document is written whole before the close, and its number claimed (the file given its name)
    // before the close's transaction: no transaction waits on the documents' folder, which may be a share
    // that freezes with the network. A claimed number is never given back, since another desk may have
    // claimed the next one meanwhile: a close not taken keeps its documents for the stay's next check-out,
    // which issues them again under the same names.
    std::vector<std::unique_ptr<PreparedDocumentFile>> prepared;
    if (!StillHotelsFolder(folder))
        return;
    if (!PrepareDocuments(*own, chosen, lines, counts, kept, prepared)) {
        Stop(kSaveFailedString);
        return;
    }
    // A stay changed or closed meanwhile claims no number.
    if (const int still = m_state.database->StaysStillOpenAsRead(m_state.hotelId, asRead); still != kNoError) {
        Stop(still == kDbRecordSelection ? kStayChangedString : kSaveFailedString);
        m_host.RefreshPlanning();
        return;
    }
    QStringList issued;
    // A document claimed names its stay in its record: one whose close is not taken is found again by the
    // stay's next check-out, whatever desk makes it.
    if (!ClaimDocuments(*own, prepared, folder, issued)) {
        if (folder.StillHotels())
            Stop(kSaveFailedString);
        if (!issued.isEmpty())
            TellDocumentsKept(issued);
        return;
    }
    // The group's other stays name the same documents (the payer reset, the number claimed) without
    // amounts.
    for (CheckInRecord& closing : stays) {
        for (std::size_t k = 0; k < chosen.size(); ++k) {
            closing.documents[k].billId = own->documents[k].billId;
            closing.documents[k].file = own->documents[k].file;
        }
    }
    if (const int closed = m_state.database->CheckOutStays(m_state.hotelId, asRead, stays); closed != kNoError) {
        // What stopped the close, taken before the read-back's statements replace it (a lock's holder).
        const QString cause = SaveFailureCause(*m_state.database, m_state.dataFolder);
        // A failure may have come after the server committed the close (its reply lost with the
        // connection): the stays as stored tell. An SQLite catalog is a file of this computer, where no
        // reply is lost: a close it refused (a lock another program held past the wait) committed nothing,
        // and a read-back would only wait for the same lock and then call it a lost connection.
        // On a server, a statement kept out by a lock whose holder the server named was answered: nothing
        // of the close was committed either.
        const bool refused = closed != kDbRecordSelection &&
                             (m_state.database->Dialect().Backend() == DbBackend::kSqlite ||
                              !m_state.database->LockHolder().isEmpty());
        QStringList unnamed;
        const CloseOutcome outcome =
            refused ? CloseOutcome::kNotClosed : SettleFailedClose(stays, issued, unnamed);
        if (outcome != CloseOutcome::kClosed) {
            if (outcome == CloseOutcome::kUnknown) {
                TellCloseUnknown(issued);
            } else if (outcome == CloseOutcome::kClosedElsewhere) {
                // Checked out at another desk meanwhile: the documents are that close's, or no stay's.
                RemoveUnnamedDocuments(folder, unnamed);
                Stop(kStayChangedString);
            } else if (closed == kDbRecordSelection) {
                Stop(kStayChangedString);
                TellDocumentsKept(issued);
            } else {
                LodgixMessageBox(m_host.Window(), WithCause(LoadResString(kSaveFailedString), cause),
                                 QMessageBox::Critical);
                TellDocumentsKept(issued);
            }
            m_host.RefreshPlanning();
            return;
        }
    }

    std::vector<int> rooms{roomId};
    if (groupCheckOut)
        rooms.assign(group.rooms.begin(), group.rooms.begin() + std::clamp(group.roomCount, 0, GroupRecord::kMaxRooms));
    LeaveRooms(rooms, chosen.back().disableCalls);
    TellRenumbered(chosen, issued);

    if (groupCheckOut) {
        if (m_hooks.printDocument)
            m_hooks.printDocument(issued.constFirst());
    } else if (m_hooks.printDocuments) {
        m_hooks.printDocuments(issued);
    }
    m_host.RefreshPlanning();
}

CCheckOutCommand::GroupAnswer CCheckOutCommand::ConfirmGroup(const CheckInRecord& stay, const OleDate& day,
                                                            GroupRecord& group)
{
    if (stay.groupId == 0 || m_state.database->LoadGroup(stay.groupId, group) != kNoError)
        return GroupAnswer::kSingle;
    const QString question = LoadResString(kStayOfGroupString) + QStringLiteral(" '") + group.name +
                             QStringLiteral("'\n") + LoadResString(kGroupCheckOutString) + u'?';
    if (!Ask(question, QMessageBox::Question))
        return GroupAnswer::kSingle;
    const auto roomDay = [this, day](int id, int& openStayGroup) {
        const DeskDay other = m_host.RoomDay(id, day, nullptr);
        openStayGroup = other.kind == kRoomOccupied ? other.stay.groupId : 0;
        return other.kind;
    };
    CGroupConfirmDlg confirm(CGroupConfirmDlg::kCheckOut, stay.roomId, day, group, m_state.rooms, roomDay,
                             m_host.Window());
    return confirm.exec() == QDialog::Accepted ? GroupAnswer::kGroup : GroupAnswer::kCancelled;
}

int CCheckOutCommand::ChooseAccounts()
{
    QStringList entries{LoadResString(kSingleAccountString)};
    for (int n = 2; n <= CheckInRecord::kDocuments; ++n)
        entries << QStringLiteral("%1 %2").arg(n).arg(LoadResString(kSeparateAccountsString));
    CDocumentChoiceDlg dialog(entries, m_host.Window());
    dialog.exec();
    return std::clamp(dialog.Selected() + 1, 1, CheckInRecord::kDocuments);
}

std::vector<int> CCheckOutCommand::GroupStayIds(const GroupRecord& group, const OleDate& day) const
{
    std::vector<int> ids;
    const int rooms = std::clamp(group.roomCount, 0, GroupRecord::kMaxRooms);
    for (int i = 0; i < rooms; ++i) {
        const DeskDay other = m_host.RoomDay(group.rooms[static_cast<std::size_t>(i)], day, nullptr);
        if (other.kind == kRoomOccupied && other.stay.groupId == group.id)
            ids.push_back(other.stay.checkInId);
    }
    return ids;
}

int CCheckOutCommand::GroupStays(const GroupRecord& group, const OleDate& day, std::vector<CheckInRecord>& stays) const
{
    return StoredStays(GroupStayIds(group, day), stays);
}

int CCheckOutCommand::StoredStays(const std::vector<int>& ids, std::vector<CheckInRecord>& stays) const
{
    stays.clear();
    for (const int id : ids) {
        CheckInRecord stored;
        const int result = m_state.database->LoadStay(m_state.hotelId, id, stored);
        if (result != kNoError)
            return result;
        if (stored.checkOutDate.IsValid())
            return kDbRecordSelection;
        stays.push_back(stored);
    }
    return kNoError;
}

bool CCheckOutCommand::BuildBill(std::vector<CheckInRecord>& stays, const GroupRecord* group,
                                 std::vector<BillLine>& lines)
{
    const auto ask = [this](unsigned stringId) { return Ask(LoadResString(stringId), QMessageBox::Question); };
    if (group)
        return m_billing.BuildGroupBill(stays, lines, *group, ask);
    return m_billing.BuildStayBill(stays.front(), lines, true, true, ask);
}

bool CCheckOutCommand::PrepareDocuments(CheckInRecord& stay, const std::vector<CheckOutDocumentData>& data,
                                        const std::vector<BillLine>& lines, const DocumentLineCounts& counts,
                                        const QStringList& kept,
                                        std::vector<std::unique_ptr<PreparedDocumentFile>>& prepared)
{
    // The dialog gives the lines back in document order; counts that do not add up issue nothing.
    if (counts.Total() != static_cast<int>(lines.size()))
        return false;
    for (std::size_t k = 0; k < data.size(); ++k) {
        const auto first = lines.begin() + counts.First(static_cast<int>(k));
        const std::vector<BillLine> run(first, first + counts.lines[k]);
        const std::optional<DocumentFileNumber> number = ParseDocumentFileName(data[k].file);
        if (!number || run.size() > std::size_t(DocumentRecord::kMaxLines))
            return false;
        // A document is numbered in the series of the year it is issued in: one asked in a year that ended
        // meanwhile takes the new year's next number.
        const int year = stay.checkOutDate.Year();
        int asked = number->number;
        if (number->year != year)
            asked = number->kind == DocumentKind::kReceipt ? NextReceiptNumber(m_state.dataFolder, year)
                                                           : NextInvoiceNumber(m_state.dataFolder, year);
        StayDocument& slot = stay.documents[k];
        const DocumentRecord record =
            CheckOutDocument(*m_state.database, number->kind, slot.billId, stay, run, slot.paymentType);
        // A document the stays kept from an earlier attempt, of the same kind and year, is issued again
        // under its own name.
        const auto keptName = std::find_if(kept.begin(), kept.end(), [&](const QString& name) {
            const std::optional<DocumentFileNumber> old = ParseDocumentFileName(name);
            return old && old->kind == number->kind && old->year == year &&
                   std::none_of(prepared.begin(), prepared.end(),
                                [&](const auto& other) { return other->KeptName() == name; });
        });
        auto file = keptName != kept.end()
                        ? std::make_unique<PreparedDocumentFile>(m_state.dataFolder, *keptName, record)
                        : std::make_unique<PreparedDocumentFile>(m_state.dataFolder, number->kind, year, asked, record);
        if (!file->IsValid())
            return false;
        prepared.push_back(std::move(file));
        slot.total = DocumentTotal(run);
    }
    return true;
}

bool CCheckOutCommand::StillHotelsFolder(const HeldDocumentsFolder& folder)
{
    if (folder.StillHotels())
        return true;
    LodgixMessageBox(m_host.Window(),
                     LoadResString(kNotDocumentsFolderString)
                         .arg(QDir::toNativeSeparators(folder.Path()), QLatin1String(kSettingsFileName)),
                     QMessageBox::Critical);
    return false;
}

bool CCheckOutCommand::ClaimDocuments(CheckInRecord& stay,
                                      const std::vector<std::unique_ptr<PreparedDocumentFile>>& prepared,
                                      const HeldDocumentsFolder& folder, QStringList& issued)
{
    for (std::size_t k = 0; k < prepared.size(); ++k) {
        if (!StillHotelsFolder(folder))
            return false;
        const QString name = prepared[k]->Claim();
        if (name.isEmpty())
            return false;
        issued << name;
        stay.documents[k].file = name;
    }
    return true;
}

CCheckOutCommand::CloseOutcome CCheckOutCommand::SettleFailedClose(const std::vector<CheckInRecord>& stays,
                                                                   const QStringList& issued, QStringList& unnamed)
{
    std::vector<int> ids;
    for (const CheckInRecord& stay : stays)
        ids.push_back(stay.checkInId);
    std::optional<CloseOutcome> outcome;
    m_state.database->WithStoredStays(m_state.hotelId, ids, [&](const std::vector<CheckInRecord>& stored) {
        // The close writes every stay or none; a stay closed naming one of these files at this check-out's
        // moment, by its operator, was closed by it. A kept document is issued again by whichever desk
        // repeats the stay's check-out: another desk's close may name it too.
        const auto closedHere = [&](const CheckInRecord& stay) {
            const auto mine = std::find_if(stays.begin(), stays.end(), [&](const CheckInRecord& closing) {
                return closing.checkInId == stay.checkInId;
            });
            return mine != stays.end() && stay.checkOutDate == mine->checkOutDate &&
                   stay.checkOutUserId == mine->checkOutUserId &&
                   std::any_of(stay.documents.begin(), stay.documents.end(),
                               [&](const StayDocument& document) { return issued.contains(document.file); });
        };
        const auto closed = std::find_if(stored.begin(), stored.end(),
                                         [](const CheckInRecord& stay) { return stay.checkOutDate.IsValid(); });
        outcome = closed == stored.end() ? CloseOutcome::kNotClosed
                  : closedHere(*closed)  ? CloseOutcome::kClosed
                                         : CloseOutcome::kClosedElsewhere;
        if (outcome == CloseOutcome::kClosedElsewhere) {
            for (const QString& name : issued) {
                if (std::none_of(stored.begin(), stored.end(), [&](const CheckInRecord& stay) {
                        return std::any_of(stay.documents.begin(), stay.documents.end(),
                                           [&](const StayDocument& document) { return document.file == name; });
                    }))
                    unnamed << name;
            }
        }
        return static_cast<int>(kNoError);
    });
    return outcome.value_or(CloseOutcome::kUnknown);
}

void CCheckOutCommand::RemoveUnnamedDocuments(const HeldDocumentsFolder& folder, const QStringList& unnamed)
{
    // The documents' stay is closed: no check-out offers them again, and the number's series goes on
    // without them. Only in the folder they were claimed in.
    if (!folder.StillHotels())
        return;
    for (const QString& name : unnamed)
        QFile::remove(QDir(folder.Path()).filePath(name));
}

int CCheckOutCommand::KeptDocuments(const std::vector<int>& checkInIds, int year, QStringList& kept) const
{
    // The folder holds every document issued; the catalog tells which of them a closed stay names.
    QSet<QString> named;
    const int result = m_state.database->LoadStayDocumentNames(m_state.hotelId, year, named);
    if (result == kNoError)
        kept = KeptDocumentFiles(m_state.dataFolder, year, checkInIds, named);
    return result;
}

void CCheckOutCommand::TellDocumentsKept(const QStringList& issued)
{
    QStringList numbers;
    for (const QString& name : issued)
        numbers << DocumentNumberOfFile(name);
    LodgixMessageBox(m_host.Window(), LoadResString(kDocumentsKeptString).arg(numbers.join(QStringLiteral(", "))),
                     QMessageBox::Information);
}

void CCheckOutCommand::TellCloseUnknown(const QStringList& issued)
{
    QStringList numbers;
    for (const QString& name : issued)
        numbers << DocumentNumberOfFile(name);
    LodgixMessageBox(m_host.Window(), LoadResString(kCloseUnknownString).arg(numbers.join(QStringLiteral(", "))),
                     QMessageBox::Warning);
}

void CCheckOutCommand::TellRenumbered(const std::vector<CheckOutDocumentData>& asked, const QStringList& issued)
{
    QStringList told;
    for (std::size_t k = 0; k < asked.size() && k < std::size_t(issued.size()); ++k) {
        const QString& shown = asked[k].file;
        const QString& written = issued[qsizetype(k)];
        if (shown == written)
            continue;
        const std::optional<DocumentFileNumber> before = ParseDocumentFileName(shown);
        const std::optional<DocumentFileNumber> after = ParseDocumentFileName(written);
        const bool newYear = before && after && before->year != after->year;
        told << LoadResString(newYear ? kNewYearNumberString : kNumberTakenString)
                    .arg(DocumentNumberOfFile(shown), DocumentNumberOfFile(written));
    }
    if (!told.isEmpty())
        LodgixMessageBox(m_host.Window(), told.join(u'\n'), QMessageBox::Information);
}

void CCheckOutCommand::LeaveRooms(const std::vector<int>& rooms, bool disableCalls)
{
    if (disableCalls) {
        for (const int room : rooms)
            StopRoomExtension(m_state, room, [] { return true; }, m_host.Window());
    }
    const HotelSettings& settings = m_state.hotelSettings;
    if (!settings.KeyCardCheckInOn())
        return;
    for (const int room : rooms) {
        const quint16 index = FindRoomIndex(room, m_state.rooms);
        if (index == kNoRoom)
            continue;
        CItcRecordBuilder builder(settings.keyCardServer, settings.keyCardSystemId);
        builder.BuildCheckOut(m_state.rooms[index].label);
    }
}

void CCheckOutCommand::Stop(unsigned stringId) { ShowCommandStop(m_host.Window(), m_state, stringId); }

bool CCheckOutCommand::Ask(const QString& text, int icon)
{
    return LodgixMessageBox(m_host.Window(), text, static_cast<QMessageBox::Icon>(icon),
                            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace lodgix
