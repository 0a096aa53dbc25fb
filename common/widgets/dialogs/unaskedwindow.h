#pragma once

class QWidget;

// Whether the user works in this program: one of its windows is the one the window manager shows active
// and on top (_NET_ACTIVE_WINDOW), not merely the one Qt last gave the focus (a window that inherited the
// focus when another program's window closed, while it stands under another one, is not in use). Where the
// window manager says nothing (no X11, offscreen), Qt's active window decides.
bool ProgramInUse();

// Shows a window that the user did not ask for (a program started by another, a start at the session's
// beginning, a start that did not complete): where the user works in another program's window, the new one
// goes under that window, since window managers put every newly mapped window on top, and stays out of the
// focus order until the user clicks it, so that the closing of the user's window does not hand it the
// keyboard unseen. Otherwise it shows as usual. `maximized` shows it maximized, else in its normal size.
void ShowUnaskedWindow(QWidget& window, bool maximized);

// The user asked for a window (its notification icon, a second start of the program): one shown unasked
// takes its place in the focus order again, and it becomes the active window.
void ActivateAskedWindow(QWidget& window);

// For the program's whole life: a message box (an error a wait ended in, a timed refresh's failure) that
// opens while the user works in another program's window comes under that window and takes no focus
// until the user clicks it. Call once, after the application object exists.
void KeepUnaskedBoxesUnder();
