#pragma once

class QWidget;

// A window manager draws a window's title beside its icon and its three buttons, in a font a little
// heavier than the dialogs' own, and cuts it short ("Passw... equest") when the window is narrower.

// The width a window needs for its whole title in its title bar.
int TitleBarWidth(const QWidget& window);
// Widens the window's minimum width to TitleBarWidth now and each time it is shown or retitled, so that
// neither its layout nor a later minimum width makes it narrower.
void KeepTitleWhole(QWidget& window);
