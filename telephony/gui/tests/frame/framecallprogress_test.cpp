// The frame's wait notice while a call is placed: over the modal dialog the call starts from, mapped and
// painted before the blocking requests begin, and gone when they end.
#include "framecallprogress.h"

#include "buildtreepaths.h"
#include "waitdlg.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

TEST(FrameCallProgress, TheWaitNoticeGoesOverTheModalDialogInUseAndIsPaintedAtOnce)
{
    QWidget frame;
    frame.resize(640, 480);
    frame.show();
    FrameCallProgress progress(&frame, {});
    QDialog modal(&frame);
    modal.resize(300, 200);
    CWaitDlg* shown = nullptr;
    bool exposed = false;
    int paints = 0;
    QTimer::singleShot(0, &modal, [&] {
        progress.ShowWait(QStringLiteral("Attendere prego..."));
        // What the requests that now block this thread leave on the screen.
        shown = modal.findChild<CWaitDlg*>();
        if (shown) {
            exposed = shown->isVisible() && shown->windowHandle() && shown->windowHandle()->isExposed();
            // What the screen holds where the notice is, as the operator sees it while the requests run.
            if (QScreen* screen = shown->screen()) {
                QDir().mkpath(ScreenshotFolder());
                screen->grabWindow(0, shown->x(), shown->y(), shown->width(), shown->height())
                    .save(ScreenshotFolder() + QStringLiteral("/wait_over_modal_dialog.png"));
            }
            PaintCounter counter;
            auto text = shown->findChild<QLabel*>(QString::number(CWaitDlg::kText));
            text->installEventFilter(&counter);
            shown->ShowNow();
            text->removeEventFilter(&counter);
            paints = counter.paints;
        }
        progress.CloseWait();
        modal.accept();
    });
    modal.exec();
    ASSERT_NE(shown, nullptr) << "the notice is not the modal dialog's";
    EXPECT_TRUE(exposed);
    EXPECT_GT(paints, 0);
    EXPECT_EQ(modal.findChild<CWaitDlg*>(), nullptr);
    EXPECT_EQ(frame.findChild<CWaitDlg*>(), nullptr);

    // Without a modal dialog the notice is the frame's.
    progress.ShowWait(QStringLiteral("Attendere prego..."));
    EXPECT_NE(frame.findChild<CWaitDlg*>(), nullptr);
    progress.CloseWait();
    EXPECT_EQ(frame.findChild<CWaitDlg*>(), nullptr);
}

}  // namespace
