/*
 * Asks the X11 window manager, over Qt's xcb connection, whose window is active, whether another
 * program's window covers one of ours, and which of its native events are WM_TAKE_FOCUS requests
 * or stacking changes. It answers by setting the input focus or by asking for a window's
 * activation. Every entry point first calls Connection(), which is null off X11 or when the server
 * lists no screen; the function then does nothing or gives its neutral answer. The helpers read
 * root properties, window state and geometry with blocking round trips, and FreeReply frees each
 * reply.
 */
#include "activewindow.h"

#include <QGuiApplication>
#include <QRect>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The source of an activation request that a taskbar or pager sends for the user (EWMH).
constexpr std::uint32_t kSourceUser = 2;

// xcb replies are allocated with malloc and belong to the caller; as a unique_ptr deleter this
// frees them on every return path.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    // only_if_exists is 1, so no atom is created: a name the server has never interned comes back
    // as XCB_ATOM_NONE, and so does a failed request.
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
    // The length is counted in 32-bit units, so at most the first 4096 windows of a longer list
    // are read.
    constexpr std::uint32_t kMostWindows = 4096;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, root, atom, XCB_ATOM_WINDOW, 0, kMostWindows);
    std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(xcb_get_property_reply(connection, cookie, nullptr));
    // A NONE type means the root has no such property; a list of window ids must have format 32.
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 32)
        return {};
    present = true;
    // The value length is in bytes: 12 bytes give 3 windows.
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_window_t));
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return {ids, ids + count};
}

// Where a client window shows on the screen; empty when it is not mapped (minimized, withdrawn).
QRect ShownArea(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window)
{
    // All three requests go out before any reply is awaited, so the three answers cost one round
    // trip.
    const xcb_get_window_attributes_cookie_t attributesCookie = xcb_get_window_attributes(connection, window);
    const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(connection, window);
    const xcb_translate_coordinates_cookie_t placeCookie = xcb_translate_coordinates(connection, window, root, 0, 0);
    std::unique_ptr<xcb_get_window_attributes_reply_t, FreeReply> attributes(
        xcb_get_window_attributes_reply(connection, attributesCookie, nullptr));
    std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> geometry(
        xcb_get_geometry_reply(connection, geometryCookie, nullptr));
    std::unique_ptr<xcb_translate_coordinates_reply_t, FreeReply> place(
        xcb_translate_coordinates_reply(connection, placeCookie, nullptr));
    // A window destroyed in the meantime fails a request; it and a window that is not viewable
    // give an empty rectangle, which ActivateWindowOnTop passes over.
    if (!attributes || !geometry || !place || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return {};
    // The window's origin translated to root coordinates gives its place on the screen, and its
    // geometry gives the size.
    return {place->dst_x, place->dst_y, geometry->width, geometry->height};
}

// Whether a client window stays on top of the others (_NET_WM_STATE_ABOVE: a pop-up).
bool StaysOnTop(xcb_connection_t* connection, xcb_window_t window)
{
    const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
    const xcb_atom_t above = Atom(connection, "_NET_WM_STATE_ABOVE");
    constexpr std::uint32_t kMostStates = 64;
    // Reads up to 64 state atoms; a missing property or a failed request gives false.
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, state, XCB_ATOM_ATOM, 0, kMostStates);
    std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(xcb_get_property_reply(connection, cookie, nullptr));
    if (!reply || reply->format != 32)
        return false;
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    const auto* states = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    return std::find(states, states + count, above) != states + count;
}

xcb_connection_t* Connection()
{
    // Under another platform Qt gives no X11 interface, so there is no connection.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    // Without a screen Root would read a root that is not there, so this counts as no connection.
    if (!connection || !xcb_setup_roots_iterator(xcb_get_setup(connection)).rem)
        return nullptr;
    return connection;
}

// Uses the first screen's root; only call it with a connection Connection() returned.
xcb_window_t Root(xcb_connection_t* connection) { return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root; }

bool IsOwnWindow(xcb_window_t id)
{
    // Only windows that exist on the server are compared: asking another one for its id would create it.
    for (const QWindow* window : QGuiApplication::allWindows())
        if (window->handle() && static_cast<xcb_window_t>(window->winId()) == id)
            return true;
    return false;
}

}  // namespace

// Traced: off X11, or a root without _NET_ACTIVE_WINDOW (no EWMH window manager), gives kUnknown;
// a property holding no window or window 0 gives kNone; otherwise the first id is compared with
// this program's windows.
ActiveWindowOwner ActiveWindowIsWhose()
{
    xcb_connection_t* connection = Connection();
    if (!connection)
        return ActiveWindowOwner::kUnknown;
    bool present = false;
    const std::vector<xcb_window_t> active = RootWindows(connection, Root(connection), "_NET_ACTIVE_WINDOW", present);
    if (!present)
        return ActiveWindowOwner::kUnknown;
    if (active.empty() || active.front() == XCB_WINDOW_NONE)
        return ActiveWindowOwner::kNone;
    // Another program's window that stays on top (a pop-up) may stand over ours: the keyboard still comes
    // here, and so does the user.
    return IsOwnWindow(active.front()) ? ActiveWindowOwner::kThisProgram : ActiveWindowOwner::kAnotherProgram;
}

// kUnknown and kNone both give false.
bool AnotherProgramIsActive() { return ActiveWindowIsWhose() == ActiveWindowOwner::kAnotherProgram; }

// Qt's xcb platform names its native events "xcb_generic_event_t", and only then does `message`
// point to an xcb event.
std::optional<TakeFocusRequest> ReadTakeFocusRequest(const QByteArray& eventType, void* message)
{
    xcb_connection_t* connection = Connection();
    if (!connection || eventType != "xcb_generic_event_t")
        return std::nullopt;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit marks events delivered by SendEvent, as the window manager sends this one, so
    // it is masked off.
    if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
        return std::nullopt;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    // The atoms are looked up once, on the first call, and kept for the process.
    static const xcb_atom_t protocols = Atom(connection, "WM_PROTOCOLS");
    static const xcb_atom_t takeFocus = Atom(connection, "WM_TAKE_FOCUS");
    // In a WM_PROTOCOLS message, data32[0] names the protocol and data32[1] holds the request's
    // timestamp.
    if (client->format != 32 || client->type != protocols || client->data.data32[0] != takeFocus)
        return std::nullopt;
    return TakeFocusRequest{client->window, client->data.data32[1]};
}

bool IsStackingChange(const QByteArray& eventType, void* message)
{
    xcb_connection_t* connection = Connection();
    if (!connection || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The SendEvent bit is masked as in ReadTakeFocusRequest; only a change of the root's stacking
    // list counts.
    if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
        return false;
    static const xcb_atom_t stacking = Atom(connection, "_NET_CLIENT_LIST_STACKING");
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    return change->window == Root(connection) && change->atom == stacking;
}

// The stacking list runs from bottom to top, so the windows after ours stand above it. With [A,
// ours, B] and B another program's window that does not stay on top, the answer is true. A window
// missing from the list, or a root without the list, gives false.
bool StandsUnderAnotherProgram(quint64 window)
{
    xcb_connection_t* connection = Connection();
    if (!connection)
        return false;
    bool present = false;
    const std::vector<xcb_window_t> stacking =
        RootWindows(connection, Root(connection), "_NET_CLIENT_LIST_STACKING", present);
    const auto place = std::find(stacking.begin(), stacking.end(), static_cast<xcb_window_t>(window));
    if (place == stacking.end())
        return false;
    // This program's windows are skipped before StaysOnTop, which costs a round trip for each
    // window.
    return std::any_of(place + 1, stacking.end(),
                       [&](xcb_window_t above) { return !IsOwnWindow(above) && !StaysOnTop(connection, above); });
}

void TakeKeyboard(quint64 window, std::uint32_t time)
{
    if (xcb_connection_t* connection = Connection()) {
        // The window manager's timestamp is passed because the server ignores a focus change older
        // than the last one; if the window stops being viewable, the focus reverts to its parent.
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window), time);
        // No reply is awaited, so the request is flushed to go out now.
        xcb_flush(connection);
    }
}

void ActivateWindowOnTop(std::uint32_t time, const std::function<bool(quint64)>& passOver)
{
    xcb_connection_t* connection = Connection();
    if (!connection)
        return;
    const xcb_window_t root = Root(connection);
    bool present = false;
    const std::vector<xcb_window_t> stacking = RootWindows(connection, root, "_NET_CLIENT_LIST_STACKING", present);
    // Walks from the top of the stacking list down and asks for the first window that remains;
    // when none remains, nothing is sent.
    for (auto window = stacking.rbegin(); window != stacking.rend(); ++window) {
        if (passOver(*window) || StaysOnTop(connection, *window) || ShownArea(connection, root, *window).isEmpty())
            continue;
        // Asked as a taskbar asks for the user: the window had the keyboard until a window over it closed,
        // and an application's request could be refused as a theft of the focus.
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = *window;
        request.type = Atom(connection, "_NET_ACTIVE_WINDOW");
        // Source 2 marks the request as the user's; data32[2], the requester's active window,
        // stays 0.
        request.data.data32[0] = kSourceUser;
        request.data.data32[1] = time;
        // EWMH has a client message to the window manager sent to the root with these masks,
        // without propagation.
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&request));
        xcb_flush(connection);
        return;
    }
}
