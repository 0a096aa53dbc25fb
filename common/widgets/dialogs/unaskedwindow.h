#pragma once

class QWidget;

// Shows a window that the user did not ask for (a program started by another, a start at the session's
// beginning): where the user works in another program's window, the new one takes no focus and goes
// under that window, since window managers put every newly mapped window on top. Otherwise it shows as
// usual. `maximized` shows it maximized, else in its normal size.
void ShowUnaskedWindow(QWidget& window, bool maximized);
