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
    // Shows the first button with `caption`: pressing it sets CancelRequested and emits cancelRequested.
    void EnableCancel(const QString& caption);
    bool CancelRequested() const { return m_cancelRequested; }
    // Shows the notice and paints it once the window system has mapped it (waiting a second at most): the
    // work that follows blocks this thread.
    void ShowNow();
    // Shown in the bottom right corner of `window` (of the screen while it is hidden) rather than centred:
    // a notice of a program the user is not working in stays off the other programs' windows.
    void StandAside(QWidget* window);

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
