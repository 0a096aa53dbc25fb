#pragma once

#include <QDialog>
#include <QPointer>

class CGif89a;
class QLabel;
class QPushButton;

// The modeless wait notice: an animated picture and one line of text while the awaited work runs. The
// user cannot close it (its two buttons do nothing, Escape and the close box are ignored); the opener
// destroys it when the work has ended. A wait that can be given up shows the first button as its Cancel,
// which asks the opener to give up (the notice stays until the opener ends it).
class CWaitDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kAnimation = 1069;
    static constexpr int kText = 1070;
    static constexpr int kFirstButton = 1071;
    static constexpr int kSecondButton = 1072;
    static inline const QString kAnimationFile = QStringLiteral("WConImg.psx");

    explicit CWaitDlg(const QString& text, QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);
    // Shows the first button with `caption`: pressing it sets CancelRequested and emits cancelRequested.
    void EnableCancel(const QString& caption);
    bool CancelRequested() const { return m_cancelRequested; }
    // Shows the notice and paints it once the window system has mapped it (waiting a second at most): the
    // work that follows blocks this thread.
    void ShowNow();
    // For a program the user is not working in: the notice goes inside the bottom right corner of `window`,
    // as a part of it, so that no window manager stacks it (and with it the window) over the program the
    // user works in. While `window` is hidden it stays a window of its own in the screen's corner, and
    // goes under the other programs' windows once shown (see ShowAside).
    void StandAside(QWidget* window);
    // Shows a notice placed with StandAside.
    void ShowAside();

signals:
    void cancelRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override {}

private:
    void CentreOnParent();
    void PlaceAside();

    CGif89a* m_animation;
    QLabel* m_text;
    QPushButton* m_cancel = nullptr;
    bool m_cancelRequested = false;
    bool m_aside = false;
    QPointer<QWidget> m_asideOf;
};
