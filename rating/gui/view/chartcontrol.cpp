/*
 * Keeps a row-major table of values with row labels and per-series settings, and paints it as a
 * grouped bar chart with a value axis, grid lines, optional point labels and an optional legend.
 * The setters only store data and call update(). All painting goes through DrawInto, which is
 * reached from paintEvent, Image and TextsPainted; TextsPainted passes a list that collects each
 * drawn text with the room it had. DrawInto first rounds the data range into an axis, then places
 * the plot between the axis labels, category names and legend. It draws a text only where it
 * overlaps no text already placed.
 */
#include "chartcontrol.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMargin = 6;
constexpr int kAxisLabelGap = 4;
// Pixels taken from the plot's right side when the legend is shown; the legend's text gets what is
// left after the swatch and three margins.
constexpr int kLegendWidth = 150;
constexpr int kLegendSwatch = 10;
// The axis aims at this many steps; a "nice" step (1, 2 or 5 times a power of ten) makes it 3 to 5 or so.
constexpr int kAxisSteps = 4;
// Series beyond this count reuse the colours: column c takes colour c modulo 12, so columns 0 and
// 12 look alike.
constexpr int kMaxSeriesColours = 12;
// The series colours, in the order the chart component of the Windows program showed them.
const QColor kSeriesColours[kMaxSeriesColours] = {
    QColor(0x99, 0x99, 0xFF), QColor(0x99, 0x33, 0x66), QColor(0xFF, 0xFF, 0xCC), QColor(0xCC, 0xFF, 0xFF),
    QColor(0x66, 0x00, 0x66), QColor(0xFF, 0x80, 0x80), QColor(0x00, 0x66, 0xCC), QColor(0xCC, 0xCC, 0xFF),
    QColor(0x00, 0x00, 0x80), QColor(0xFF, 0x00, 0xFF), QColor(0xFF, 0xFF, 0x00), QColor(0x00, 0xFF, 0xFF),
};

// The smallest step of 1, 2 or 5 times a power of ten at least `raw`.
double NiceStep(double raw)
{
    // power is the largest power of ten not above raw. For example, raw 8525 gives power 1000, and
    // the factors then give 1000, 2000, 5000 and finally 10000, the first one not below raw.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        // The tolerance lets a raw value a hair above a nice step, from floating-point error, keep
        // that step rather than jump to the next factor.
        if (factor * power >= raw * (1.0 - 1e-9))
            return factor * power;
    }
    return 10.0 * power;
}

// A value axis from bottom to top in equal steps. Both ends are whole multiples of step, and
// decimals is how many fraction digits a label needs to show that step.
struct Axis {
    double bottom = 0.0;
    double top = 1.0;
    double step = 1.0;
    int decimals = 0;
};

Axis AxisFor(double low, double high)
{
    // An empty or inverted range, as when every value is zero, gets a span of 1 so the step is
    // never zero. With low 0 and high 1, the step is 0.5, the axis runs 0 to 1, and decimals is 1.
    if (high <= low)
        high = low + 1.0;
    Axis axis;
    // Example: low 0 and high 34100 give raw 8525 and a step of 10000, bottom 0 and top 40000, so
    // labels run 0 to 40000 over five grid lines.
    axis.step = NiceStep((high - low) / kAxisSteps);
    // The epsilons keep a bound that is already a multiple of the step, up to rounding, from being
    // pushed a whole step outward.
    axis.bottom = std::floor(low / axis.step + 1e-9) * axis.step;
    axis.top = std::ceil(high / axis.step - 1e-9) * axis.step;
    // A step below 1 needs as many decimals as its leading digit's place, so 0.5 gives 1 and 0.02
    // gives 2. The epsilon keeps a log10 that comes out a hair under a whole number from adding a
    // digit.
    axis.decimals = std::max(0, -static_cast<int>(std::floor(std::log10(axis.step) + 1e-9)));
    return axis;
}

// In the user's number format, thousands grouped ("34.100" in Italian, "34,100" in English).
QString AxisLabel(double value, int decimals)
{
    // Values that are zero but for rounding, as bottom + step * n can leave, print as 0 and not as
    // -0.
    if (std::abs(value) < 1e-12)
        value = 0.0;
    return QLocale().toString(value, 'f', decimals);
}

}  // namespace

CChartControl::CChartControl(QWidget* parent) : QWidget(parent)
{
    // The palette's Base colour fills the widget behind the paint; DrawInto then paints its own
    // area white over it.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void CChartControl::Reset()
{
    m_rows = m_columns = 0;
    m_values.clear();
    m_rowLabels.clear();
    m_series.clear();
    m_legendShown = false;
    // Each setter ends with update(), so the change shows on the next paint; nothing is drawn at
    // once.
    update();
}

void CChartControl::SetData(int rows, int columns, const std::vector<double>& rowMajorValues)
{
    // Negative counts become 0, which leaves an empty table that draws only the axis.
    m_rows = std::max(rows, 0);
    m_columns = std::max(columns, 0);
    // The table is sized to rows × columns and zeroed before the copy. A short input leaves the
    // remaining cells at 0, and a long input has its surplus ignored. Example: rows 2, columns 3
    // and four values fill row 0 and the first cell of row 1.
    m_values.assign(static_cast<std::size_t>(m_rows * m_columns), 0.0);
    std::copy_n(rowMajorValues.begin(), std::min(rowMajorValues.size(), m_values.size()), m_values.begin());
    // resize keeps the labels and series settings of indexes that remain; new series start
    // unlabelled, with point labels hidden and format "0".
    m_rowLabels.resize(static_cast<std::size_t>(m_rows));
    m_series.resize(static_cast<std::size_t>(m_columns));
    update();
}

void CChartControl::SetRowLabel(int row, const QString& label)
{
    // An out-of-range row is ignored, but the widget still repaints.
    if (row >= 0 && row < m_rows)
        m_rowLabels[static_cast<std::size_t>(row)] = label;
    update();
}

void CChartControl::SetColumnLabel(int column, const QString& label)
{
    if (column >= 0 && column < m_columns)
        SeriesAt(column).label = label;
    update();
}

void CChartControl::SetPointLabels(int column, bool shown, const QString& format)
{
    // Only existing series are visited, so a column past the table changes nothing; -1 matches
    // each of them.
    for (int c = 0; c < m_columns; ++c) {
        if (column == -1 || column == c) {
            SeriesAt(c).labelsShown = shown;
            SeriesAt(c).format = format;
        }
    }
    update();
}

void CChartControl::SetLegendShown(bool shown)
{
    m_legendShown = shown;
    update();
}

double CChartControl::Value(int row, int column) const
{
    // Out-of-range cells read as 0. Otherwise the row-major index is row * columns + column.
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return 0.0;
    return m_values[static_cast<std::size_t>(row * m_columns + column)];
}

QString CChartControl::RowLabel(int row) const
{
    return row >= 0 && row < m_rows ? m_rowLabels[static_cast<std::size_t>(row)] : QString();
}

QString CChartControl::ColumnLabel(int column) const
{
    return column >= 0 && column < m_columns ? m_series[static_cast<std::size_t>(column)].label : QString();
}

bool CChartControl::PointLabelsShown(int column) const
{
    return column >= 0 && column < m_columns && m_series[static_cast<std::size_t>(column)].labelsShown;
}

QString CChartControl::PointLabel(int row, int column) const
{
    if (column < 0 || column >= m_columns)
        return {};
    return FormatValue(Value(row, column), m_series[static_cast<std::size_t>(column)].format);
}

CChartControl::Series& CChartControl::SeriesAt(int column)
{
    return m_series[static_cast<std::size_t>(column)];
}

QString CChartControl::FormatValue(double value, const QString& format)
{
    // "0" [separator digits] unit
    qsizetype position = format.startsWith(u'0') ? 1 : 0;
    QChar separator;
    int decimals = 0;
    // A separator is taken only when a character other than '0', '%', '"' or space is followed by
    // a '0'. Example: "0,00 €" gives separator ',', 2 decimals and the unit " €", while "0 €"
    // gives no separator and 0 decimals.
    if (position < format.size() && format[position] != u'0' && format[position] != u'%' &&
        format[position] != u'"' && format[position] != u' ' && position + 1 < format.size() &&
        format[position + 1] == u'0') {
        separator = format[position];
        ++position;
        while (position < format.size() && format[position] == u'0') {
            ++decimals;
            ++position;
        }
    }
    QString unit = format.mid(position);
    // Any '%' in the unit scales the value, so 0.125 in "0,0%" becomes 12.5 and prints as "12,5%".
    if (unit.contains(u'%'))
        value *= 100.0;
    unit.remove(u'"');
    // QString::number always writes '.', whatever the locale; the separator from the format then
    // replaces it.
    QString number = QString::number(value, 'f', decimals);
    if (!separator.isNull())
        number.replace(u'.', separator);
    return number + unit;
}

QImage CChartControl::Image(QSize size) const
{
    // The image is drawn off screen with the widget's font, so a printed chart lays its texts out
    // as the widget would at that size.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font());
    Draw(painter, image.rect());
    return image;
}

void CChartControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Draw(painter, rect());
}

std::vector<PaintedText> CChartControl::TextsPainted() const
{
    // The scratch image has the widget's size, at least 1 × 1 so the painter has a valid device.
    // It receives a full layout run, and only the collected texts are kept.
    QImage scratch(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter painter(&scratch);
    painter.setFont(font());
    std::vector<PaintedText> texts;
    DrawInto(painter, rect(), &texts);
    return texts;
}

void CChartControl::Draw(QPainter& painter, const QRect& area) const
{
    DrawInto(painter, area, nullptr);
}

void CChartControl::DrawInto(QPainter& painter, const QRect& area, std::vector<PaintedText>* texts) const
{
    // told records a text and its room only when a list was given; Draw, and with it paintEvent
    // and Image, passes none.
    const auto told = [&](const QRect& room, const QString& text) {
        if (texts)
            texts->push_back({text, painter.font(), room});
    };
    painter.fillRect(area, Qt::white);
    const QFontMetrics metrics = painter.fontMetrics();
    const int lineHeight = metrics.height();

    // Both ends of the range start at 0, so the axis always includes zero, and every bar grows
    // from a zero line inside the plot.
    double low = 0.0;
    double high = 0.0;
    for (const double value : m_values) {
        high = std::max(high, value);
        low = std::min(low, value);
    }
    const Axis axis = AxisFor(low, high);
    std::vector<std::pair<double, QString>> axisLabels;
    int axisLabelWidth = 0;
    // The steps run from bottom to top inclusive; the tolerance keeps the top step despite
    // rounding in bottom + step * n. The widest label sets the plot's left edge.
    for (int step = 0; axis.bottom + axis.step * step <= axis.top + axis.step * 1e-6; ++step) {
        const double value = axis.bottom + axis.step * step;
        axisLabels.emplace_back(value, AxisLabel(value, axis.decimals));
        axisLabelWidth = std::max(axisLabelWidth, metrics.size(Qt::TextSingleLine, axisLabels.back().second).width());
    }

    // The plot leaves one text line above, two lines below for wrapped category names, and the
    // axis label width plus a gap on the left.
    QRect plot = area.adjusted(kMargin + axisLabelWidth + kAxisLabelGap, kMargin + lineHeight, -kMargin,
                               -(kMargin + lineHeight * 2));
    if (m_legendShown && m_columns > 0)
        plot.setRight(plot.right() - kLegendWidth);
    // An area too small for a plot gets only the white fill.
    if (plot.width() < 10 || plot.height() < 10)
        return;

    const double top = axis.top;
    const double bottom = axis.bottom;
    const auto yOf = [&](double value) {
        // Maps a value linearly, bottom to plot.bottom() and top to plot.height() pixels above it.
        // With an axis of 0 to 40000 and a height of 200, the value 10000 lands 50 pixels up.
        return plot.bottom() - static_cast<int>(std::lround((value - bottom) / (top - bottom) * plot.height()));
    };

    // Every text drawn over the plot; one that would cover another is left out.
    std::vector<QRect> taken;
    const auto isFree = [&](const QRect& rect) {
        return std::none_of(taken.begin(), taken.end(), [&](const QRect& other) { return other.intersects(rect); });
    };

    const QColor gridColour(0xC0, 0xC0, 0xC0);
    for (const auto& [value, label] : axisLabels) {
        const int y = yOf(value);
        painter.setPen(gridColour);
        painter.drawLine(plot.left(), y, plot.right(), y);
        const QRect labelRect(area.left() + kMargin, y - lineHeight / 2, axisLabelWidth, lineHeight);
        if (!isFree(labelRect))
            continue;  // steps closer than a text line on a very low chart
        taken.push_back(labelRect);
        painter.setPen(Qt::black);
        painter.drawText(labelRect, Qt::AlignRight | Qt::AlignVCenter, label);
        told(labelRect, label);
    }
    painter.setPen(Qt::black);
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());

    if (m_rows > 0 && m_columns > 0) {
        // Each category gets an equal share of the plot width, and its bars fill the middle 80
        // percent. Example: width 400, 4 rows and 2 columns give groups of 100 pixels, with
        // 40-pixel bars starting 10 pixels into the group.
        const double groupWidth = static_cast<double>(plot.width()) / m_rows;
        const double barWidth = groupWidth * 0.8 / m_columns;
        // Bars span from the zero line to their value, so a negative value hangs below the line.
        const int zero = yOf(0.0);
        std::vector<std::pair<QRect, QString>> drawnLabels;  // drawn over every bar
        const int rowLabelWidth = std::max(1, static_cast<int>(groupWidth));
        for (int row = 0; row < m_rows; ++row) {
            const double groupLeft = plot.left() + groupWidth * row + groupWidth * 0.1;
            for (int column = 0; column < m_columns; ++column) {
                const int left = static_cast<int>(groupLeft + barWidth * column);
                const int right = static_cast<int>(groupLeft + barWidth * (column + 1));
                const int y = yOf(Value(row, column));
                // right - 1 leaves the pixel at right to the next bar; the max keeps a bar that
                // rounds to no width one pixel wide.
                const QRect bar(QPoint(left, std::min(y, zero)), QPoint(std::max(left, right - 1), std::max(y, zero)));
                painter.fillRect(bar, kSeriesColours[column % kMaxSeriesColours]);
                painter.drawRect(bar);
                if (PointLabelsShown(column)) {
                    // A label that would cover one already drawn (narrow bars side by side) is left out.
                    // A label wider than its bar would lie over the neighbours' bars and labels: it is left out
                    // (the list under the chart gives every value).
                    const QString label = PointLabel(row, column);
                    const int textWidth = metrics.size(Qt::TextSingleLine, label).width();
                    // The label sits one line above the bar's upper end, or above the zero line
                    // for a negative bar, centred on the bar.
                    const QRect labelRect((left + right - textWidth) / 2, std::min(y, zero) - lineHeight, textWidth,
                                          lineHeight);
                    // The room reported is the bar's own width and not the text's, so a check of
                    // the texts sees how much space a label had.
                    const QRect room(left, labelRect.top(), std::max(0, right - left), lineHeight);
                    if (textWidth <= room.width() && isFree(labelRect)) {
                        taken.push_back(labelRect);
                        // Point labels are only queued here and drawn after every category, so no
                        // later bar paints over them.
                        drawnLabels.emplace_back(labelRect, label);
                        told(room, label);
                    }
                }
            }
            // A category's name wraps onto two lines under its bars; one wider than its place (many narrow
            // groups) is centred under them and left out where it would cover its neighbour's.
            const QRect box(static_cast<int>(plot.left() + groupWidth * row), plot.bottom() + 2, rowLabelWidth,
                            lineHeight * 2);
            // boundingRect measures the wrapped name inside the box. A single word wider than the
            // group cannot wrap, which makes needed wider than box.
            const QRect needed = metrics.boundingRect(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                                                      RowLabel(row));
            // Whichever rectangle is chosen, its height is capped at the two lines of the box.
            const QRect rowLabelRect = needed.width() > box.width()
                                           ? QRect(box.center().x() - needed.width() / 2, box.top(), needed.width(),
                                                   std::min(needed.height(), box.height()))
                                           : QRect(box.left(), box.top(), box.width(),
                                                   std::min(needed.height(), box.height()));
            if (!RowLabel(row).isEmpty() && isFree(rowLabelRect)) {
                taken.push_back(rowLabelRect);
                painter.drawText(rowLabelRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, RowLabel(row));
                if (needed.height() <= lineHeight)
                    told(rowLabelRect, RowLabel(row));  // a name wrapped onto two lines is not measured as one
            }
        }
        for (const auto& [rect, label] : drawnLabels)
            painter.drawText(rect, Qt::AlignHCenter | Qt::AlignBottom, label);
    }

    // The legend lists the series from the plot's top down, one line each, in the strip freed at
    // the right.
    if (m_legendShown) {
        int y = plot.top();
        for (int column = 0; column < m_columns; ++column) {
            const QRect swatch(plot.right() + kMargin * 2, y + (lineHeight - kLegendSwatch) / 2, kLegendSwatch,
                               kLegendSwatch);
            painter.fillRect(swatch, kSeriesColours[column % kMaxSeriesColours]);
            painter.drawRect(swatch);
            // The text width is what remains of the strip after the gap, the swatch and a margin:
            // 150 - 10 - 18 = 122 pixels.
            const QRect legendRect(swatch.right() + kMargin, y, kLegendWidth - kLegendSwatch - kMargin * 3, lineHeight);
            // Long series names are cut with an ellipsis, but told reports the full name with the
            // width it had to fit in.
            painter.drawText(legendRect, Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(ColumnLabel(column), Qt::ElideRight, legendRect.width()));
            told(legendRect, ColumnLabel(column));
            y += lineHeight;
        }
    }
}
