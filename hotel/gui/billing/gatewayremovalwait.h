#pragma once

#include "gatewaylink.h"

#include <QString>

#include <cstdint>

class QWidget;

namespace lodgix {

// Deletes an access user from the gateway (CInternetGateway::DeleteUser) on a worker thread while the
// window thread waits in an event loop of its own: the windows paint meanwhile. After a moment the suite's
// wait notice shows, modal over `parent`, with a Cancel that stops the gateway at once. 1 when the gateway
// removed the user; 0 when it did not, or the clerk cancelled.
std::uint8_t RemoveGatewayUserWhileWaiting(const GatewayLink& link, const QString& code, QWidget* parent);

}  // namespace lodgix
