#pragma once

class CDbConnection;
class QWidget;

// Gives a window's own database connection the wait notice that the program's connection has: while it
// waits (its host or name server silent, a catalog another program holds) the windows are painted, the
// notice shows over the window with its Cancel, and a request to end the program ends the wait. The
// notice belongs to the window and goes with it, after the window's own members: the connection must be
// one of them (or be given another observer before the window goes).
void WaitUnderNotice(QWidget& window, CDbConnection& connection);
