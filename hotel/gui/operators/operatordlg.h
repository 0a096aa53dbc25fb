#pragma once

#include "lodgixdialog.h"

#include <functional>
#include <memory>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

// A new operator (user name, password twice, administrator), or a change of the logged-in operator's
// password (old password, new password twice). The dialog checks what it can before it closes with OK;
// message 2050 otherwise, and it stays open with what was typed. The old password is checked off the window
// thread (BackgroundTasks), the window answering meanwhile with its fields and OK disabled; Cancel, or the
// dialog's end, leaves the check to finish alone and drops its answer.
class COperatorDlg : public CLodgixDialog {
    Q_OBJECT
public:
    static constexpr int kFirstLabel = 1090;
    static constexpr int kFirstText = 1091;  // user name, or the old password
    static constexpr int kPassword = 1092;
    static constexpr int kPasswordLabel = 1093;
    static constexpr int kRepeat = 1094;
    static constexpr int kRepeatLabel = 1095;
    static constexpr int kOk = 1096;
    static constexpr int kCancel = 1097;
    static constexpr int kAdministrator = 1098;
    static constexpr int kMaxLength = 63;

    // Whether a typed old password is the logged-in operator's (checked against the stored one). It runs on
    // the dialog's worker thread: it must not touch the window's database connection.
    using OldPasswordCheck = std::function<bool(const QString& typed)>;

    // A new operator; a forced administrator has the box ticked and disabled.
    explicit COperatorDlg(bool forcedAdministrator, QWidget* parent = nullptr);
    // A change of password.
    explicit COperatorDlg(OldPasswordCheck oldPasswordCheck, QWidget* parent = nullptr);
    ~COperatorDlg() override;

    bool IsChangeMode() const { return static_cast<bool>(m_oldPasswordCheck); }
    QString UserName() const;
    QString Password() const;
    bool Administrator() const;
    // True while the old password is being checked.
    bool IsChecking() const { return m_check != nullptr; }

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    COperatorDlg(bool forcedAdministrator, OldPasswordCheck oldPasswordCheck, QWidget* parent);
    void OnOk();
    struct Check;
    void OnOldPasswordChecked(const std::shared_ptr<Check>& check, bool matches);
    void AbandonCheck();
    void SetChecking(bool checking);

    OldPasswordCheck m_oldPasswordCheck;
    std::shared_ptr<Check> m_check;  // the check under way, shared with the task that runs it
    QPushButton* m_ok = nullptr;
    QLineEdit* m_firstText;
    QLineEdit* m_password;
    QLineEdit* m_repeat;
    QCheckBox* m_administrator;
};
