// X11 key text on the test window's display connection: shift+Tab gives no
// text until it is rebound, then "\t" under every lock state, while other
// keys keep theirs.
// gtest first: Xlib's macros (None, Bool) would break its headers.
#include "gl/gl_fixture.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <string>

#include "input/x11_keys.h"

namespace {

// The text Xlib gives the key that carries `keysym` under `state`.
std::string keyText(Display* display, KeySym keysym, unsigned int state) {
    XKeyEvent event{};
    event.type = KeyPress;
    event.display = display;
    event.keycode = XKeysymToKeycode(display, keysym);
    event.state = state;
    char text[8] = {};
    KeySym found = NoSymbol;
    const int length = XLookupString(&event, text, sizeof text, &found, nullptr);
    return std::string(text, length > 0 ? static_cast<size_t>(length) : 0u);
}

// The modifier mask the Num Lock key sets (Mod2 on most keyboards).
unsigned int numLockMask(Display* display) {
    XModifierKeymap* map = XGetModifierMapping(display);
    const KeyCode num_lock = XKeysymToKeycode(display, XK_Num_Lock);
    unsigned int mask = 0;
    for (int m = 0; m < 8 && num_lock; ++m) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (map->modifiermap[m * map->max_keypermod + k] == num_lock) mask = 1u << m;
        }
    }
    XFreeModifiermap(map);
    return mask;
}

class X11Keys : public GlTest {};

// Regression: shift+Tab reached neither keyboard callback, so "previous pin"
// could not be reached. The binding is made first thing on the toolkit's
// connection, as at start-up (where a first attempt hung: the alarm ends such
// a run); a second connection of our own shows the text without it.
TEST_F(X11Keys, ShiftTabGivesTabOnceRebound) {
    Display* display = glXGetCurrentDisplay();
    ASSERT_NE(display, nullptr);
    alarm(20);
    npShiftTabAsTab();
    alarm(0);

    Display* plain = XOpenDisplay(DisplayString(display));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(XKeysymToKeycode(plain, XK_Tab), 0);
    EXPECT_EQ(keyText(plain, XK_Tab, ShiftMask), "");
    XCloseDisplay(plain);

    const unsigned int num_lock = numLockMask(display);
    for (unsigned int locks : {0u, static_cast<unsigned int>(LockMask), num_lock, LockMask | num_lock}) {
        EXPECT_EQ(keyText(display, XK_Tab, ShiftMask | locks), "\t") << "locks " << locks;
        EXPECT_EQ(keyText(display, XK_Tab, locks), "\t") << "locks " << locks;
    }
    EXPECT_EQ(keyText(display, XK_a, ShiftMask), "A");
    EXPECT_EQ(keyText(display, XK_Tab, ControlMask | ShiftMask), "");  // control with shift: still nothing
}

}  // namespace
