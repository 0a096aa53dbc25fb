#include "activewindow.h"

#include <QGuiApplication>
#include <QRect>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> atom(xcb_intern_atom_reply(connection, cookie, nullptr));
    return atom ? atom->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The windows a root property lists; `present` is false when the root has no such property.
std::vector<xcb_window_t> RootWindows(xcb_connection_t* connection, xcb_window_t root, const char* name, bool& present)
{
    present = false;
    const xcb_atom_t atom = Atom(connection, name);
    if (atom == XCB_ATOM_NONE)
        return {};
    constexpr std::uint32_t kMostWindows = 4096;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, root, atom, XCB_ATOM_WINDOW, 0, kMostWindows);
    std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(xcb_get_property_reply(connection, cookie, nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 32)
        return {};
    present = true;
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_window_t));
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return {ids, ids + count};
}

// Where a client window shows on the screen; empty when it is not mapped (minimized, withdrawn).
QRect ShownArea(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window)
{
    const xcb_get_window_attributes_cookie_t attributesCookie = xcb_get_window_attributes(connection, window);
    const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(connection, window);
    const xcb_translate_coordinates_cookie_t placeCookie = xcb_translate_coordinates(connection, window, root, 0, 0);
    std::unique_ptr<xcb_get_window_attributes_reply_t, FreeReply> attributes(
        xcb_get_window_attributes_reply(connection, attributesCookie, nullptr));
    std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> geometry(
        xcb_get_geometry_reply(connection, geometryCookie, nullptr));
    std::unique_ptr<xcb_translate_coordinates_reply_t, FreeReply> place(
        xcb_translate_coordinates_reply(connection, placeCookie, nullptr));
    if (!attributes || !geometry || !place || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return {};
    return {place->dst_x, place->dst_y, geometry->width, geometry->height};
}

bool IsOwnWindow(xcb_window_t id)
{
    // Only windows that exist on the server are compared: asking another one for its id would create it.
    for (const QWindow* window : QGuiApplication::allWindows())
        if (window->handle() && static_cast<xcb_window_t>(window->winId()) == id)
            return true;
    return false;
}

}  // namespace

ActiveWindowOwner ActiveWindowIsWhose()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return ActiveWindowOwner::kUnknown;
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    if (!screens.rem)
        return ActiveWindowOwner::kUnknown;
    const xcb_window_t root = screens.data->root;
    bool present = false;
    const std::vector<xcb_window_t> active = RootWindows(connection, root, "_NET_ACTIVE_WINDOW", present);
    if (!present)
        return ActiveWindowOwner::kUnknown;
    if (active.empty() || active.front() == XCB_WINDOW_NONE)
        return ActiveWindowOwner::kNone;
    if (!IsOwnWindow(active.front()))
        return ActiveWindowOwner::kAnotherProgram;
    // Ours has the keyboard; the user sees it only where no other program's window stands over it.
    const std::vector<xcb_window_t> stacking = RootWindows(connection, root, "_NET_CLIENT_LIST_STACKING", present);
    const auto place = std::find(stacking.begin(), stacking.end(), active.front());
    if (place == stacking.end())
        return ActiveWindowOwner::kThisProgram;
    const QRect ours = ShownArea(connection, root, active.front());
    for (auto above = place + 1; above != stacking.end(); ++above)
        if (!IsOwnWindow(*above) && ShownArea(connection, root, *above).intersects(ours))
            return ActiveWindowOwner::kAnotherProgram;
    return ActiveWindowOwner::kThisProgram;
}

bool AnotherProgramIsActive() { return ActiveWindowIsWhose() == ActiveWindowOwner::kAnotherProgram; }
