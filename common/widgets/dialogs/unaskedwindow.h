#pragma once

class QWidget;

// Whether the user works in this program: one of its windows is the one the window manager shows active
// (_NET_ACTIVE_WINDOW), not merely the one Qt last gave the focus; another program's window that stays on
// top over it (a pop-up) changes nothing. Where the window manager says nothing (no X11, offscreen), Qt's
// active window decides.
bool ProgramInUse();

// Shows a window that the user did not ask for (a program started by another, a start at the session's
// beginning, a start that did not complete): where the user works in another program's window, the new one
// goes under that window, since window managers put every newly mapped window on top, and stays out of the
// focus order until the user clicks it, so that the closing of the user's window does not hand it the
// keyboard unseen; once the user brings it forward (the taskbar, Alt+Tab), it takes the keyboard. Otherwise
// it shows as usual. `maximized` shows it maximized, else in its normal size.
void ShowUnaskedWindow(QWidget& window, bool maximized);

// The user asked for a window (its notification icon, a second start of the program): one shown unasked
// takes its place in the focus order again, and it becomes the active window.
void ActivateAskedWindow(QWidget& window);

// For the program's whole life: a message box (an error a wait ended in, a timed refresh's failure) that
// opens while the user works in another program's window comes under that window and takes no focus
// until the user clicks it or brings it forward. A start the user asked for is the exception: its
// questions come in front until the program's main window shows (or EndUsersStart). Call once, after the
// application object exists.
void KeepUnaskedBoxesUnder();

// Whether another program of the suite started this one on its own (StartDetachedInBackground: the engine
// starting the operator console), and not for the user: the user started it, or clicked for it in another
// program.
bool StartedInBackground();

// The start's questions are over, for a program whose main window does not show at its start (it waits
// behind its notification icon): from now on its boxes come in front only while it is in use.
void EndUsersStart();
