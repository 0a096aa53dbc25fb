#pragma once

// Whose window the window manager shows active (_NET_ACTIVE_WINDOW), as the user sees it: the window the
// keyboard goes to, and on top of the windows of other programs it overlaps. A window of this program that
// the window manager made active while it stands under another program's (the focus passed to it when a
// window closed) is not in use: the user looks at the other one.
enum class ActiveWindowOwner {
    kUnknown,  // nothing says (another platform than X11, no window manager)
    kNone,     // the window manager shows no window active
    kThisProgram,
    kAnotherProgram,
};
ActiveWindowOwner ActiveWindowIsWhose();

// Whether the user works in another program's window: a window this program shows unasked must not cover
// it. False where nothing says so (kUnknown), when no window is active, or when the active one is this
// program's and on top.
bool AnotherProgramIsActive();
