#include "waitdlg.h"

#include "folders.h"
#include "gif89a.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {
constexpr int kAnimationSize = 96;
constexpr int kTextWidth = 260;
// How long the notice waits for the window system to map it before painting anyway.
constexpr int kExposeWaitMs = 1000;

// Ends a wait once the window is exposed.
class ExposeWatcher : public QObject {
public:
    explicit ExposeWatcher(QEventLoop& loop) : m_loop(loop) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed())
            m_loop.quit();
        return false;
    }

private:
    QEventLoop& m_loop;
};
}  // namespace

CWaitDlg::CWaitDlg(const QString& text, QWidget* parent)
    : QDialog(parent), m_animation(new CGif89a(this)), m_text(new QLabel(text, this))
{
    setObjectName(QStringLiteral("154"));
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint &
                   ~Qt::WindowContextHelpButtonHint);
    setModal(false);
    m_animation->setObjectName(QString::number(kAnimation));
    m_animation->setFixedSize(kAnimationSize, kAnimationSize);
    m_text->setObjectName(QString::number(kText));
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(kTextWidth);
    m_text->setAlignment(Qt::AlignCenter);

    // The notice's template has two buttons; neither ends it, so they stay out of sight unless the first
    // is a wait's Cancel.
    for (int id : {kFirstButton, kSecondButton}) {
        auto button = new QPushButton(this);
        button->setObjectName(QString::number(id));
        button->setAutoDefault(false);
        button->hide();
        if (id == kFirstButton)
            m_cancel = button;
    }
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_cancelRequested = true;
        emit cancelRequested();
    });

    auto column = new QVBoxLayout;
    column->addWidget(m_text, 1);
    column->addWidget(m_cancel, 0, Qt::AlignHCenter);
    auto layout = new QHBoxLayout(this);
    layout->addWidget(m_animation);
    layout->addLayout(column, 1);
}

void CWaitDlg::EnableCancel(const QString& caption)
{
    m_cancel->setText(caption);
    m_cancel->show();
}

QString CWaitDlg::Text() const { return m_text->text(); }

void CWaitDlg::SetText(const QString& text)
{
    if (m_text->text() != text)
        m_text->setText(text);
}

void CWaitDlg::ShowNow()
{
    show();
    raise();
    // The window system maps the notice a while after show(), and one round of events may end before it
    // does: the notice would stay a blank box while the work blocks. Its exposure is awaited, then it is
    // painted at once.
    QWindow* window = windowHandle();
    if (window && !window->isExposed()) {
        QEventLoop loop;
        ExposeWatcher watcher(loop);
        window->installEventFilter(&watcher);
        QTimer::singleShot(kExposeWaitMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        window->removeEventFilter(&watcher);
    }
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CWaitDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_animation->GetFileName().isEmpty())
        m_animation->SetFileName(GetSharedFolder() + kAnimationFile);
    if (m_aside)
        PlaceAside();
    else
        CentreOnParent();
}

void CWaitDlg::StandAside(QWidget* window)
{
    m_aside = true;
    m_asideOf = window ? window->window() : nullptr;
    if (m_asideOf && m_asideOf->isVisible()) {
        setParent(m_asideOf, Qt::Widget);
        // A part of the window is not painted over by the window unless it fills its own background.
        setAutoFillBackground(true);
    }
}

void CWaitDlg::ShowAside()
{
    show();
    if (isWindow()) {
        // Window managers put a newly mapped window on top even when it takes no focus (openbox): the notice
        // of a hidden program goes back under the window the user works in.
        lower();
    } else {
        raise();  // over the window's other parts only
    }
}

void CWaitDlg::PlaceAside()
{
    if (!isWindow()) {
        adjustSize();
        const QWidget* window = parentWidget();
        move(window->width() - width(), window->height() - height());
        return;
    }
    QRect area;
    if (m_asideOf && m_asideOf->isVisible())
        area = m_asideOf->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    else
        return;
    QRect frame = frameGeometry();
    frame.moveBottomRight(area.bottomRight());
    move(frame.topLeft());
}

void CWaitDlg::closeEvent(QCloseEvent* event) { event->ignore(); }

void CWaitDlg::CentreOnParent()
{
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    QRect area;
    if (owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    else
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    move(frame.topLeft());
}
