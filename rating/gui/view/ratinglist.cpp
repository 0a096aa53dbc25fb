/*
 * Shows one CRatingListModel through two views stacked on each other: a table for report view and
 * an icon-mode list for picture view, switched by ShowReport and ShowPictures. Rows enter through
 * PlaceRow, which appends them or, in a sorted list, finds their place by a binary search on the
 * first text. The event filter sits on both viewports and on the table. It refits the columns when
 * the table is resized and turns mouse releases and double clicks into Clicked and DoubleClicked
 * with the row hit. Selection, scrolling and hit tests all go to whichever view is current.
 */
#include "ratinglist.h"

#include <QItemSelectionModel>

#include "cardimagelist.h"
#include "columnfit.h"

#include <QHeaderView>
#include <QListView>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QTableView>

namespace {

// Gap in pixels between cards in picture view.
constexpr int kPictureSpacing = 8;

// The pictures of the list: tells the texts drawn on each card wholly in view (a card scrolled partly out is
// not cut), so that a check of the window measures them.
class CardListView : public QListView, public PaintedTexts {
public:
    // Each card's rectangle is the icon size centred in the item's visual rect. For example, an
    // item at (10,10) sized 120x100 with an icon of 100x80 gives a card at (20,20). Each text is
    // then moved from card coordinates into the list view's coordinates by the card's top left
    // plus the viewport's offset.
    std::vector<PaintedText> TextsPainted() const override
    {
        std::vector<PaintedText> texts;
        auto list = qobject_cast<const CRatingList*>(parentWidget());
        // Pictures() is null in report view, so report view reports no texts.
        const CardImageList* cards = list ? list->Pictures() : nullptr;
        if (!cards || !model())
            return texts;
        const QRect shown = viewport()->rect();
        const QPoint viewportOrigin = viewport()->geometry().topLeft();
        for (int row = 0; row < model()->rowCount(); ++row) {
            const QRect item = visualRect(model()->index(row, 0));
            const QRect card(item.left() + (item.width() - iconSize().width()) / 2,
                             item.top() + (item.height() - iconSize().height()) / 2, iconSize().width(),
                             iconSize().height());
            // contains needs the whole card inside the viewport, so a card scrolled even partly
            // out is skipped.
            if (!shown.contains(card))
                continue;
            // The loop takes each text by value, so translating it leaves the card list's own
            // texts unchanged.
            for (PaintedText text : cards->Texts(row)) {
                text.place.translate(card.topLeft() + viewportOrigin);
                texts.push_back(std::move(text));
            }
        }
        return texts;
    }
};

}  // namespace

// Both views share the one model, so a row added once appears in either view. The views are made
// without a parent and are reparented when added to the stacked layout.
CRatingList::CRatingList(QWidget* parent)
    : QWidget(parent), m_model(new CRatingListModel(this)), m_report(new QTableView),
      m_pictures(new CardListView), m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("1000"));
    m_report->setModel(m_model);
    m_report->verticalHeader()->hide();
    m_report->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_report->setSelectionMode(QAbstractItemView::SingleSelection);
    m_report->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_report->horizontalHeader()->setHighlightSections(false);
    m_report->setWordWrap(false);
    m_pictures->setModel(m_model);
    m_pictures->setViewMode(QListView::IconMode);
    m_pictures->setMovement(QListView::Static);
    m_pictures->setResizeMode(QListView::Adjust);
    m_pictures->setSpacing(kPictureSpacing);
    m_pictures->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pictures->setSelectionMode(QAbstractItemView::SingleSelection);
    m_stack->addWidget(m_report);
    m_stack->addWidget(m_pictures);
    // Mouse events arrive at a view's viewport, not at the view, so the filter goes there.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(m_report), static_cast<QAbstractItemView*>(m_pictures)})
        view->viewport()->installEventFilter(this);
    // Column widths depend on the report's width: the view places the list anew in some modes.
    m_report->installEventFilter(this);
}

// The minimum widths go with the columns, so each later AddColumn's width stays at the same index
// as its column.
void CRatingList::Clear()
{
    m_model->Clear();
    m_minimumWidths.clear();
}

// The table's own sorting stays off, so clicking a heading never reorders rows. Order comes only
// from PlaceRow while m_sorted is set. The rows already present are not touched.
void CRatingList::ShowReport(bool gridLines, bool sorted)
{
    m_report->setShowGrid(gridLines);
    m_report->setSortingEnabled(false);
    m_report->horizontalHeader()->setSortIndicatorShown(false);
    if (sorted)
        m_report->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    m_sorted = sorted;
    m_stack->setCurrentWidget(m_report);
}

// Replaces the whole model with one headingless column and one row per slot from 0 to count-1.
// Each row's data is its slot and its picture is that slot's image. Only a pointer to pictures is
// kept, and Pictures() hands it out while picture view is shown.
void CRatingList::ShowPictures(const CardImageList& pictures, int count)
{
    m_model->Clear();
    m_minimumWidths.clear();
    m_model->AddColumn(QString(), false);
    m_cardImages = &pictures;
    m_pictures->setIconSize(pictures.ImageSize());
    for (int slot = 0; slot < count; ++slot)
        m_model->InsertRow(slot, {{}, slot, std::nullopt, QIcon(QPixmap::fromImage(pictures.Image(slot))), nullptr});
    m_stack->setCurrentWidget(m_pictures);
}

bool CRatingList::IsReport() const
{
    return m_stack->currentWidget() == m_report;
}

void CRatingList::AddColumn(const QString& heading, int minimumWidth, bool centred)
{
    m_model->AddColumn(heading, centred);
    m_minimumWidths.push_back(minimumWidth);
    // Fitting after each column gives it its minimum width even before any row exists.
    FitColumns();
}

void CRatingList::FitColumns()
{
    FitColumnsToContents(*m_report, m_minimumWidths);
}

int CRatingList::ColumnCount() const
{
    return m_model->columnCount();
}

int CRatingList::AddRow(const QStringList& texts, int data)
{
    return PlaceRow({texts, data, std::nullopt, QIcon(), nullptr});
}

int CRatingList::AddCallRow(const QStringList& texts, const OleDate& start)
{
    // The item data is the row count at the time of adding. In a sorted list the row can land
    // elsewhere, so this data need not equal the row's position.
    return PlaceRow({texts, m_model->rowCount(), start.Value(), QIcon(), nullptr});
}

int CRatingList::AddAccountRow(const QStringList& texts, const LoggedCall& call)
{
    // The call is copied into a shared pointer, so the row holds its own copy and RowCall points
    // into it.
    return PlaceRow({texts, m_model->rowCount(), call.start.Value(), QIcon(), std::make_shared<const LoggedCall>(call)});
}

int CRatingList::PlaceRow(CRatingListModel::Row row)
{
    // A sorted list takes the row after every row whose first text is not greater: the order a stable sort
    // of the rows in the order added gives, found without sorting the list again.
    int position = m_model->rowCount();
    // Example: first texts "A", "B", "B", "C" and a new "B". The search ends at position 3, after
    // both "B" rows. The comparison is case-sensitive, and a row with no texts compares as empty,
    // so it goes before every non-empty text.
    if (m_sorted) {
        const QString text = row.texts.value(0);
        int low = 0;
        while (low < position) {
            const int middle = low + (position - low) / 2;
            if (text.compare(m_model->RowAt(middle).texts.value(0)) < 0)
                position = middle;
            else
                low = middle + 1;
        }
    }
    m_model->InsertRow(position, std::move(row));
    return position;
}

std::optional<OleDate> CRatingList::RowStart(int row) const
{
    // An out-of-range row, or a row added without a start (AddRow or a picture), gives nothing.
    if (row < 0 || row >= m_model->rowCount())
        return std::nullopt;
    const std::optional<double> start = m_model->RowAt(row).start;
    if (!start)
        return std::nullopt;
    return OleDate(*start);
}

const LoggedCall* CRatingList::RowCall(int row) const
{
    if (row < 0 || row >= m_model->rowCount())
        return nullptr;
    return m_model->RowAt(row).call.get();
}

QString CRatingList::Text(int row, int column) const
{
    // An invalid index makes data return an empty QVariant, which reads as an empty string.
    return m_model->data(m_model->index(row, column), Qt::DisplayRole).toString();
}

QString CRatingList::Heading(int column) const
{
    return m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

int CRatingList::ColumnWidth(int column) const
{
    return m_report->columnWidth(column);
}

int CRatingList::FindRow(int data) const
{
    // A linear scan, so when several rows share the data the first one wins.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (RowData(row) == data)
            return row;
    }
    return -1;
}

int CRatingList::RowData(int row) const
{
    return row >= 0 && row < m_model->rowCount() ? m_model->RowAt(row).data : -1;
}

int CRatingList::RowCount() const
{
    return m_model->rowCount();
}

void CRatingList::EnsureVisible(int row)
{
    const QModelIndex index = m_model->index(row, 0);
    // An out-of-range row makes the index invalid, and nothing scrolls.
    if (index.isValid())
        Current()->scrollTo(index);
}

int CRatingList::SelectedRow() const
{
    const QModelIndexList rows = Current()->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void CRatingList::SelectRow(int row)
{
    // The selection is cleared first, so at most one row stays selected, and an invalid row such
    // as -1 only clears it.
    Current()->clearSelection();
    const QModelIndex index = m_model->index(row, 0);
    if (index.isValid())
        Current()->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

int CRatingList::InnerWidth() const
{
    return width();
}

QAbstractItemView* CRatingList::Current() const
{
    return IsReport() ? static_cast<QAbstractItemView*>(m_report) : static_cast<QAbstractItemView*>(m_pictures);
}

bool CRatingList::eventFilter(QObject* watched, QEvent* event)
{
    // The table's resize refits the columns before the click handling below.
    if (watched == m_report && event->type() == QEvent::Resize)
        FitColumns();
    const bool click = event->type() == QEvent::MouseButtonRelease;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    if ((click || doubleClick) && watched == Current()->viewport()) {
        // The position is relative to the viewport the filter watches, and a miss yields row -1.
        const QModelIndex hit = Current()->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        const int row = hit.isValid() ? hit.row() : -1;
        if (click)
            emit Clicked(row);
        else
            emit DoubleClicked(row);
    }
    // The base filter does not consume the event, so the views still receive every click and
    // resize.
    return QWidget::eventFilter(watched, event);
}
