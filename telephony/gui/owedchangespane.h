#pragma once

#include <QLabel>
#include <QString>

// The status bar's pane of the changes the PBX has not taken yet. Hidden while the text is empty. A text
// wider than the pane is cut with an ellipsis and its tool tip holds it whole: however many rooms wait,
// the pane never widens the frame.
class COwedChangesPane : public QLabel {
public:
    explicit COwedChangesPane(QWidget* parent = nullptr);

    void SetFullText(const QString& text);
    const QString& FullText() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowWhatFits();

    QString m_text;
};
