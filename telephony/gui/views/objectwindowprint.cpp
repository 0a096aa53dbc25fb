#include "objectwindowprint.h"

#include "stringtable.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

constexpr unsigned kProgramCaption = 1004;
constexpr int kTitlePoints = 14;
constexpr double kTitleGapLines = 1.5;  // the space the title takes, in lines of its font
constexpr int kPreviewShare = 3;        // quarters of the screen the preview takes each way
constexpr int kFallbackWidth = 1024;    // the screen assumed when the view has none
constexpr int kFallbackHeight = 768;

// A PDF printer without a file, what a machine without printers offers, has nowhere to put the pages. Qt
// marks such a printer active as it begins and, finding no file, never clears the mark: from then on the
// printer refuses every setting, the next print's file too, and the window could never print again. So
// it is refused before anything begins on it. (The preview paints through the same printer in a mode of its
// own, on the screen: it needs no file.)
bool HasOutput(const QPrinter& printer)
{
    return printer.outputFormat() != QPrinter::PdfFormat || !printer.outputFileName().isEmpty();
}

}  // namespace

ObjectWindowPrint::ObjectWindowPrint(QPrinter& printer, Hooks hooks) : m_printer(printer), m_hooks(std::move(hooks))
{
    if (!m_hooks.runDialog)
        m_hooks.runDialog = [](QDialog& dialog) { return dialog.exec(); };
    if (!m_hooks.showFailure)
        m_hooks.showFailure = [](const QString& text) {
            QMessageBox box(QMessageBox::Critical, LoadResString(kProgramCaption), text, QMessageBox::Ok);
            box.exec();
        };
}

void ObjectWindowPrint::AddCommands(QMenu& menu, QWidget& view, std::function<QString()> title)
{
    QAction* before = menu.actions().isEmpty() ? nullptr : menu.actions().constFirst();
    QList<QAction*> added;
    for (const std::uint32_t command : {kPrint, kPrintDirect, kPrintPreview}) {
        auto action = new QAction(LoadResString(command), &menu);
        action->setObjectName(QString::number(command));
        QWidget* target = &view;
        QObject::connect(action, &QAction::triggered, &view, [this, command, target, title] {
            Run(command, *target, title());
        });
        added << action;
    }
    menu.insertActions(before, added);
    if (before)
        menu.insertSeparator(before);
}

bool ObjectWindowPrint::Run(std::uint32_t command, QWidget& view, const QString& title)
{
    m_printer.setDocName(title);
    bool printed = false;
    switch (command) {
    case kPrint: {
        QPrintDialog dialog(&m_printer, &view);
        if (m_hooks.runDialog(dialog) != QDialog::Accepted)
            return false;
        printed = HasOutput(m_printer) && PrintWindowPicture(view, title, m_printer);
        break;
    }
    case kPrintDirect: printed = HasOutput(m_printer) && PrintWindowPicture(view, title, m_printer); break;
    case kPrintPreview: {
        QPrintPreviewDialog preview(&m_printer, &view);
        preview.setWindowTitle(LoadResString(kPrintPreview));
        // Left to itself the preview opens as small as its tool bar, the page a speck in it: it takes most
        // of the screen, the page as wide as it allows.
        const QScreen* screen = view.screen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, kFallbackWidth, kFallbackHeight);
        preview.resize(area.width() * kPreviewShare / 4, area.height() * kPreviewShare / 4);
        if (auto widget = preview.findChild<QPrintPreviewWidget*>())
            widget->fitToWidth();
        bool painted = true;
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                         [&](QPrinter* printer) { painted = PrintWindowPicture(view, title, *printer) && painted; });
        m_hooks.runDialog(preview);
        return painted;
    }
    default: return false;
    }
    if (!printed)
        m_hooks.showFailure(LoadResString(kPrintFailedString));
    return printed;
}

bool PrintWindowPicture(QWidget& view, const QString& title, QPrinter& printer)
{
    const QPixmap picture = view.grab();
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRect page = painter.viewport();
    QFont font = view.font();
    font.setPointSize(kTitlePoints);
    font.setBold(true);
    painter.setFont(font);
    const int titleHeight = static_cast<int>(painter.fontMetrics().height() * kTitleGapLines);
    painter.drawText(QRect(page.left(), page.top(), page.width(), titleHeight), Qt::AlignLeft | Qt::AlignTop, title);

    // The picture keeps its proportions: as wide as the page, never wider than its pixels at the
    // printer's resolution against the screen's, so that a small window is not blown up.
    if (picture.isNull() || picture.width() <= 0)
        return painter.end();
    const double natural = static_cast<double>(printer.resolution()) / std::max(1, view.logicalDpiX());
    const double scale = std::min(natural, static_cast<double>(page.width()) / picture.width());
    int top = page.top() + titleHeight;
    int source = 0;  // the picture's rows printed so far
    while (source < picture.height()) {
        const int room = page.bottom() - top;
        const int rows = std::max(1, std::min(picture.height() - source, static_cast<int>(room / scale)));
        const QRect target(page.left(), top, static_cast<int>(picture.width() * scale), static_cast<int>(rows * scale));
        painter.drawPixmap(target, picture, QRect(0, source, picture.width(), rows));
        source += rows;
        if (source < picture.height()) {
            if (!printer.newPage()) {
                painter.end();
                return false;
            }
            top = page.top();
        }
    }
    return painter.end();
}
