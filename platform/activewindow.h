#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <optional>

// Whose window the window manager shows active (_NET_ACTIVE_WINDOW): the window the keyboard goes to. A
// window of another program that stays on top (a pop-up) and stands over ours changes nothing: the user
// still works in ours.
enum class ActiveWindowOwner {
    kUnknown,  // nothing says (another platform than X11, no window manager)
    kNone,     // the window manager shows no window active
    kThisProgram,
    kAnotherProgram,
};
ActiveWindowOwner ActiveWindowIsWhose();

// Whether the user works in another program's window: a window this program shows unasked must not cover
// it. False where nothing says so (kUnknown), when no window is active, or when the active one is this
// program's.
bool AnotherProgramIsActive();

// The window manager asks a window of this program to take the keyboard (WM_TAKE_FOCUS, the only way it
// hands the focus to a window that does not take it by itself): which window, and the moment of the
// request. Read from a native event of Qt's X11 platform; none for every other event.
struct TakeFocusRequest {
    quint64 window = 0;
    std::uint32_t time = 0;
};
std::optional<TakeFocusRequest> ReadTakeFocusRequest(const QByteArray& eventType, void* message);

// Whether the window manager changed the stacking of the windows (_NET_CLIENT_LIST_STACKING), from a
// native event of Qt's X11 platform.
bool IsStackingChange(const QByteArray& eventType, void* message);

// Whether a window of another program stands above this program's `window`, but for those that stay on
// top of every window (pop-ups). Not once the window manager raised it, as it does when the user brings a
// window forward.
bool StandsUnderAnotherProgram(quint64 window);

// Gives this program's `window` the keyboard, as the answer to the window manager's request of `time`.
void TakeKeyboard(quint64 window, std::uint32_t time);

// Asks the window manager to make active the highest window shown, but for those that stay on top and
// those `passOver` names: the one the user sees, when the keyboard was handed to a window of this program
// that does not take it.
void ActivateWindowOnTop(std::uint32_t time, const std::function<bool(quint64)>& passOver);
