#include "documentedit.h"

#include "billdatadlg.h"
#include "documentfiles.h"
#include "documentnumberdlg.h"
#include "engineerrorcode.h"
#include "hoteldatabase.h"
#include "lodgixmessagebox.h"

#include <QFile>
#include <QSaveFile>

#include <numeric>
#include <optional>

namespace lodgix {
namespace {

constexpr unsigned kSaveFailedString = 2146;   // "Errore nel salvataggio dei dati.\nRiprovare in seguito"
constexpr unsigned kNoDocumentString = 2317;   // "Documento richiesto non presente o non valido"
constexpr unsigned kPrintQuestionString = 2318;  // "Il documento è stato modificato correttamente\nSi desidera stamparlo?"
// The document, its file or its stay's amount, changed at another workstation while it was open here.
constexpr unsigned kChangedElsewhereString = 60122;

std::optional<QByteArray> FileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool PutBack(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace

QString EditedDocumentName(int type, int year, int number)
{
    switch (type) {
    case DocumentRecord::kReceipt: return DocumentFileName(DocumentKind::kReceipt, year, number);
    case DocumentRecord::kInvoice: return DocumentFileName(DocumentKind::kInvoice, year, number);
    default: return QStringLiteral("INVALID");
    }
}

bool EditDocumentFile(QWidget* parent, const DocumentEditLinks& links, const QString& fileName)
{
    const QString path = links.dataFolder + fileName;
    DocumentRecord record;
    // The bytes as they were, to put back should the stay refuse the new total.
    std::optional<QByteArray> before;
    if (!LoadDocumentFile(record, path) || !(before = FileBytes(path))) {
        LodgixMessageBox(parent, kNoDocumentString, QMessageBox::Critical);
        return false;
    }
    // The stay's amount of the document, read with the file: the edit is written only while both are as read.
    CHotelDatabase::DocumentPayment asRead;
    const int held = links.database.ReadDocumentPayment(links.hotelId, fileName, asRead);
    CBillDataDlg dialog(record, links.database, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const Money total = std::accumulate(record.lines.begin(), record.lines.end(), Money(),
                                        [](Money sum, const BillLine& line) { return sum + line.grossAmount; });
    // The file is compared and written while the stays' write lock is held, so that another workstation's
    // edit of the same document, which takes that lock too, is seen here or sees this one.
    bool written = false;
    const int result = held != kNoError ? held : links.database.SetDocumentPaymentIfUnchanged(
        links.hotelId, asRead, total, record.paymentType, [&] {
            if (FileBytes(path) != before)
                return static_cast<int>(CHotelDatabase::kRecordChanged);
            if (!SaveDocumentFile(record, path))
                return static_cast<int>(kDbRecordSelection);
            written = true;
            return static_cast<int>(kNoError);
        });
    if (result != kNoError) {
        // A row write refused after the file was written (the transaction did not commit) leaves the file
        // as it was, so that a document never disagrees with its stay's total.
        if (written)
            PutBack(path, *before);
        LodgixMessageBox(parent,
                         CHotelDatabase::IsOtherWorkstationChange(result) ? kChangedElsewhereString : kSaveFailedString,
                         QMessageBox::Critical);
        return false;
    }
    if (LodgixMessageBox(parent, kPrintQuestionString, QMessageBox::Information,
                         QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes && links.print)
        links.print(fileName);
    return true;
}

void EditIssuedDocument(QWidget* parent, const DocumentEditLinks& links)
{
    CDocumentNumberDlg dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    EditDocumentFile(parent, links, EditedDocumentName(dialog.Type(), dialog.Year(), dialog.Number()));
}

}  // namespace lodgix
