#pragma once

#include <QString>

// The lines a start's error box adds when the catalog could not be opened: the server's own reason (the
// connection's last error) and what to change. Empty when there is no reason to give.
QString DatabaseFailureText(const QString& lastError);
