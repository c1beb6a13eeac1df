#pragma once

#include <X11/Xlib.h>

// The fields that every pointer and key event carries, for one that a test
// sends to a window as the X server would deliver it.
template <typename Event>
void addressEvent (Event& e, Display* display, Window window, int type, Time time)
{
    e.type = type;
    e.display = display;
    e.window = window;
    e.root = DefaultRootWindow (display);
    e.time = time;
    e.same_screen = True;
}

// The framework reads its X events when its connection has bytes to read:
// events that a request of its own has already queued wait for the next one.
// A message the window ignores is such a byte, as the pointer's next movement
// would be in a real host.
inline void nudgeWindow (Display* display, Window window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "BRINDLEMARK_TEST_NUDGE", False);
    event.xclient.format = 32;
    XSendEvent (display, window, False, NoEventMask, &event);
    XFlush (display);
}
