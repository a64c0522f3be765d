// X11 key text: the rebinding lives in Xlib on the client side of the
// display connection, so the toolkit's own connection (taken from the
// current GL context) must be the one rebound.
#include "input/x11_keys.h"

#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

void npShiftTabAsTab() {
    Display* display = glXGetCurrentDisplay();
    if (!display) return;
    // Xlib gives a rebound text only under exactly the modifiers it was
    // bound with, counting those left after the keysym was chosen: with XKB
    // shift is used up by choosing ISO_Left_Tab, without it shift is still
    // there; Caps Lock and Num Lock may be on either way.
    constexpr KeySym kModifiers[] = {XK_Shift_L, XK_Caps_Lock, XK_Num_Lock};
    constexpr int kCount = sizeof kModifiers / sizeof kModifiers[0];
    static const unsigned char kTab[] = "\t";
    // XRebindKeysym asks for the keyboard map while it holds the display's
    // lock, and fetching a map not yet loaded takes that lock again: a
    // deadlock on a connection with threads. Asking first loads the map.
    for (KeySym modifier : kModifiers) XkbKeysymToModifiers(display, modifier);
    for (int mix = 0; mix < (1 << kCount); ++mix) {
        KeySym held[kCount];
        int count = 0;
        for (int m = 0; m < kCount; ++m) {
            if (mix & (1 << m)) held[count++] = kModifiers[m];
        }
        XRebindKeysym(display, XK_ISO_Left_Tab, held, count, kTab, 1);
    }
}
