/*
 * Builds the print options dialog from a copy of a PrintSettings record and a PrintSettingsForm,
 * and ends with accept() only from OnApply. Header lines, colours, fonts and the logo path are
 * written into m_record as soon as each is edited and confirmed. The preview holds a pointer to
 * m_record, so each repaint shows the record as it stands. Margins, option flags and a final copy
 * of the header lines and logo path are written only in OnApply, after Validate has passed.
 * Validate checks every field each time, so one bad margin also stops a header line or a chosen
 * logo from being stored.
 */
#include "printsettingsdlg.h"

#include "colorbutton.h"
#include "filedialogfilter.h"
#include "headerpreview.h"
#include "printtext.h"
#include "stringtable.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr unsigned kFirstLineText = 1203;  // "Intestazione linea 1" .. 4
constexpr unsigned kPreviewText = 1207;
constexpr unsigned kLeftMarginText = 1208;
constexpr unsigned kTopMarginText = 1209;
constexpr unsigned kTitleFontText = 1210;
constexpr unsigned kTextFontText = 1211;
constexpr unsigned kFooterFontText = 1212;
constexpr unsigned kLogoText = 1213;
constexpr unsigned kBitmapFilterText = 1214;
// Message templates: the range text gets 0 and the largest margin as its two arguments, the length
// text the longest allowed length.
constexpr unsigned kRangeText = 19004;
constexpr unsigned kLengthText = 19005;

// Control ids of the header lines, in line order.
constexpr int kLineEdits[] = {1112, 1113, 1114, 1115};
constexpr int kLineLabels[] = {1118, 1119, 1120, 1121};
constexpr int kLineFonts[] = {1124, 1128, 1126, 1130};
constexpr int kLineColours[] = {1125, 1129, 1127, 1131};
// The option boxes 1415-1418 and the flag each one sets.
constexpr int kBoxIds[] = {1415, 1416, 1417, 1418};
// Indexed like kBoxIds and the form's boxTexts; the constructor reads these masks and OnApply sets
// or clears them.
constexpr std::uint8_t kBoxFlags[] = {PrintSettings::kPrintHeader, PrintSettings::kPrintLogo,
                                      PrintSettings::kPreprintedDocumentNumber, PrintSettings::kPrintPageNumbers};
// The font chooser offers these sizes only.
constexpr int kSmallestFont = 4;
// Both the size offered when the chooser opens and the height stored from it are clamped to this
// range.
constexpr int kLargestFont = 22;
constexpr int kPreviewHeight = 110;
// A header line's field shows this many average characters before it scrolls.
constexpr int kHeaderLineShownCharacters = 40;
const QString kMoreText = QStringLiteral("...");

// Gives each control its id as its object name, in decimal digits: id 1132 becomes "1132".
template <typename Widget>
Widget* Named(Widget* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

QLabel* Label(unsigned text, int id)
{
    return Named(new QLabel(LoadResString(text)), id);
}

// The width a line edit needs to show `text` whole: the text and the edit's own frame and margins (its size
// hint is 17 'x' wide inside them).
int WidthShowing(const QLineEdit& edit, const QString& text)
{
    constexpr int kHintCharacters = 17;
    const QFontMetrics& metrics = edit.fontMetrics();
    // The chrome is whatever the hint has beyond 17 'x' widths: a hint of 150 with 'x' at 7 gives
    // 150 - 119 = 31, so a text 200 wide needs 231.
    const int chrome = edit.sizeHint().width() - metrics.horizontalAdvance(u'x') * kHintCharacters;
    return metrics.horizontalAdvance(text) + chrome;
}

QPushButton* Button(const QString& text, int id)
{
    auto button = Named(new QPushButton(text), id);
    button->setAutoDefault(false);  // Enter does not press it
    return button;
}

}  // namespace

PrintSettingsForm PrintSettingsForm::Rating()
{
    // Leaves both font fields at their defaults and the box texts at zero; without boxes those
    // texts are never loaded.
    return {1201, 1079, 1202, false, {}};
}

PrintSettingsForm PrintSettingsForm::Hotel()
{
    // The last two members swap the defaults, so here the text button edits footerFont and the
    // footer button edits textFont.
    return {1216, 1215, 2047, true, {1231, 1232, 1233, 1234}, &PrintSettings::footerFont, &PrintSettings::textFont};
}

CPrintSettingsDlg::CPrintSettingsDlg(const PrintSettings& record, const PrintSettingsForm& form, QWidget* parent)
    : QDialog(parent), m_record(record), m_form(form)
{
    setObjectName(QString::number(kDialogId));
    setWindowTitle(LoadResString(form.title));
    auto grid = new QGridLayout;
    int row = 0;
    for (int line = 0; line < PrintSettings::kHeaderLineCount; ++line, ++row) {
        m_lines[line] = Named(new QLineEdit(record.headerLines[line]), kLineEdits[line]);
        // The larger of room for 40 average characters and room for the stored line, so a long
        // stored line is not cut off at first.
        m_lines[line]->setMinimumWidth(
            std::max(m_lines[line]->fontMetrics().averageCharWidth() * kHeaderLineShownCharacters,
                     WidthShowing(*m_lines[line], record.headerLines[line])));
        auto font = Button(kMoreText, kLineFonts[line]);
        m_colours[line] = Named(new CColorButton, kLineColours[line]);
        m_colours[line]->setAutoDefault(false);
        m_colours[line]->setFixedSize(60, 24);
        grid->addWidget(Label(kFirstLineText + static_cast<unsigned>(line), kLineLabels[line]), row, 0);
        grid->addWidget(m_lines[line], row, 1, 1, 2);
        grid->addWidget(font, row, 3);
        grid->addWidget(m_colours[line], row, 4);
        connect(m_lines[line], &QLineEdit::editingFinished, this, [this, line] { OnHeaderLineEdited(line); });
        connect(font, &QPushButton::clicked, this,
                [this, line] { OnFont(m_record.headerFonts[static_cast<std::size_t>(line)], true); });
        connect(m_colours[line], &QPushButton::clicked, this, [this, line] { OnColour(line); });
    }
    grid->addWidget(Label(kPreviewText, 1116), row++, 0, 1, 5);
    m_preview = Named(new CHeaderPreview, 1117);
    m_preview->setMinimumHeight(kPreviewHeight);
    grid->addWidget(m_preview, row++, 0, 1, 5);

    m_leftMargin = Named(new QLineEdit(QString::number(record.leftMargin)), 1132);
    m_topMargin = Named(new QLineEdit(QString::number(record.topMargin)), 1133);
    grid->addWidget(Label(kLeftMarginText, 1140), row, 0);
    grid->addWidget(m_leftMargin, row++, 1);
    grid->addWidget(Label(kTopMarginText, 1141), row, 0);
    grid->addWidget(m_topMargin, row++, 1);

    struct FontRow {
        unsigned text;
        int label;
        int button;
        // A pointer to a member, so one row type can name any of the record's three fonts.
        LogFont PrintSettings::*font;
    } const fonts[] = {{kTitleFontText, 1142, 1134, &PrintSettings::titleFont},
                       {kTextFontText, 1143, 1135, form.textFontField},
                       {kFooterFontText, 1144, 1136, form.footerFontField}};
    for (const FontRow& font : fonts) {
        auto button = Button(kMoreText, font.button);
        grid->addWidget(Label(font.text, font.label), row, 0);
        grid->addWidget(button, row++, 1, Qt::AlignLeft);
        // The member pointer is captured by value because the fonts array is local and is gone
        // once the constructor returns.
        connect(button, &QPushButton::clicked, this, [this, field = font.font] { OnFont(m_record.*field, false); });
    }

    m_logoPath = Named(new QLineEdit(record.logoPath), 1137);
    // A path may be longer than any field: its tool tip always shows it whole.
    m_logoPath->setToolTip(record.logoPath);
    // The dialog opens wide enough for the stored path, up to half the screen.
    const int screenWidth = screen() ? screen()->availableGeometry().width() : 0;
    m_logoPath->setMinimumWidth(std::min(WidthShowing(*m_logoPath, record.logoPath), screenWidth / 2));
    connect(m_logoPath, &QLineEdit::textChanged, m_logoPath, &QLineEdit::setToolTip);
    auto browse = Button(kMoreText, 1139);
    grid->addWidget(Label(kLogoText, 1145), row, 0);
    grid->addWidget(m_logoPath, row, 1, 1, 3);
    grid->addWidget(browse, row++, 4);
    connect(browse, &QPushButton::clicked, this, &CPrintSettingsDlg::OnBrowse);

    // Without boxes m_boxes stays all null, which is why OnApply checks optionBoxes again before
    // touching them.
    if (form.optionBoxes) {
        for (std::size_t box = 0; box < m_boxes.size(); ++box) {
            m_boxes[box] = Named(new QCheckBox(LoadResString(form.boxTexts[box])), kBoxIds[box]);
            // Any nonzero result of the mask counts as checked.
            m_boxes[box]->setChecked(record.flags & kBoxFlags[box]);
            grid->addWidget(m_boxes[box], row++, 0, 1, 5);
        }
    }

    auto apply = Button(LoadResString(form.apply), 1122);
    auto cancel = Button(LoadResString(form.cancel), 1123);
    connect(apply, &QPushButton::clicked, this, &CPrintSettingsDlg::OnApply);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    auto layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Set after every control exists; from here on the preview paints straight from m_record.
    m_preview->SetRecord(&m_record);
    for (int line = 0; line < PrintSettings::kHeaderLineCount; ++line)
        m_colours[line]->SetColor(m_record.headerColours[line]);
}

bool CPrintSettingsDlg::Validate()
{
    for (QLineEdit* line : m_lines) {
        // Size counts UTF-16 code units, so 64 of them fail even when they make fewer characters.
        if (line->text().size() > kMaxLineCharacters) {
            QMessageBox::warning(this, windowTitle(), LoadResString(kLengthText).arg(kMaxLineCharacters));
            line->setFocus();
            return false;
        }
    }
    for (QLineEdit* margin : {m_leftMargin, m_topMargin}) {
        bool ok = false;
        // toUInt fails on empty text, a sign or letters, so "-1" and "" are refused, while " 20 "
        // passes after trimming; 201 fails the range check.
        const uint value = margin->text().trimmed().toUInt(&ok);
        if (!ok || value > kMaxMargin) {
            QMessageBox::warning(this, windowTitle(), LoadResString(kRangeText).arg(0).arg(kMaxMargin));
            margin->setFocus();
            return false;
        }
    }
    // The path must stay below kLogoPathWidth, so the message names kLogoPathWidth - 1 as its
    // longest allowed length.
    if (m_logoPath->text().size() >= PrintSettings::kLogoPathWidth) {
        QMessageBox::warning(this, windowTitle(), LoadResString(kLengthText).arg(PrintSettings::kLogoPathWidth - 1));
        m_logoPath->setFocus();
        return false;
    }
    return true;
}

void CPrintSettingsDlg::OnHeaderLineEdited(int line)
{
    // editingFinished also fires when the focus leaves as the dialog closes; a hidden dialog
    // neither validates, warns nor stores.
    if (!isVisible() || !Validate())
        return;
    m_record.headerLines[static_cast<std::size_t>(line)] = m_lines[static_cast<std::size_t>(line)]->text();
    RepaintPreview();
}

void CPrintSettingsDlg::OnColour(int line)
{
    std::uint32_t& stored = m_record.headerColours[static_cast<std::size_t>(line)];
    const QColor chosen = QColorDialog::getColor(ColourOf(stored), this);
    // The colour dialog returns an invalid colour when cancelled, which leaves the stored value
    // unchanged.
    if (!chosen.isValid())
        return;
    // Packed as 0x00BBGGRR: red 255, green 128 and blue 0 give 0x000080FF.
    stored = static_cast<std::uint32_t>(chosen.red()) | static_cast<std::uint32_t>(chosen.green()) << 8 |
             static_cast<std::uint32_t>(chosen.blue()) << 16;
    m_colours[static_cast<std::size_t>(line)]->SetColor(stored);
    RepaintPreview();
}

void CPrintSettingsDlg::OnFont(LogFont& font, bool repaintPreview)
{
    QFont initial(PrintFontFace(font));
    initial.setPointSize(std::clamp(PrintFontPoints(font), kSmallestFont, kLargestFont));
    // A weight of 0 or less keeps the dialog's default weight; other weights are clamped to
    // 1..1000.
    if (font.Weight() > 0)
        initial.setWeight(static_cast<QFont::Weight>(std::clamp(font.Weight(), 1, 1000)));
    initial.setItalic(font.Italic() != 0);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, this, QString(), QFontDialog::DontUseNativeDialog);
    if (!ok)
        return;
    font.SetFaceName(chosen.family());
    // pointSize() is -1 for a font sized in pixels, which the clamp turns into 4.
    font.SetHeight(std::clamp(chosen.pointSize(), kSmallestFont, kLargestFont));
    font.SetWeight(chosen.weight());
    font.SetItalic(chosen.italic() ? 1 : 0);
    // Underline and strike-out are not offered from the record, but whatever the user sets in the
    // dialog is stored.
    font.SetUnderline(chosen.underline() ? 1 : 0);
    font.SetStrikeOut(chosen.strikeOut() ? 1 : 0);
    if (repaintPreview)
        RepaintPreview();
}

void CPrintSettingsDlg::OnBrowse()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(FileDialogFilter(LoadResString(kBitmapFilterText)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Setting the text also updates the tool tip through the textChanged connection.
    m_logoPath->setText(dialog.selectedFiles().constFirst());
    // When validation fails the new path stays in the field, but m_record keeps the old one until
    // the field is valid.
    if (!Validate())
        return;
    m_record.logoPath = m_logoPath->text();
    RepaintPreview();
}

void CPrintSettingsDlg::OnApply()
{
    if (!Validate())
        return;
    for (int line = 0; line < PrintSettings::kHeaderLineCount; ++line)
        m_record.headerLines[line] = m_lines[line]->text();
    // Validate has already proven both texts parse and stay at or below 200, so the casts to 16
    // bits lose nothing.
    m_record.topMargin = static_cast<std::uint16_t>(m_topMargin->text().trimmed().toUInt());
    m_record.leftMargin = static_cast<std::uint16_t>(m_leftMargin->text().trimmed().toUInt());
    m_record.logoPath = m_logoPath->text();
    if (m_form.optionBoxes) {
        for (std::size_t box = 0; box < m_boxes.size(); ++box) {
            // Only the four box bits change; any other bits of flags are kept as they were.
            if (m_boxes[box]->isChecked())
                m_record.flags |= kBoxFlags[box];
            else
                m_record.flags &= static_cast<std::uint8_t>(~kBoxFlags[box]);
        }
    }
    accept();
}

void CPrintSettingsDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape do not end the dialog: only its two buttons and the close box do.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CPrintSettingsDlg::RepaintPreview()
{
    // repaint() paints at once rather than queuing a later update.
    m_preview->repaint();
}
