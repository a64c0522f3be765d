// X11 key text: makes shift+Tab arrive as Tab with shift. On X11 that chord
// is the keysym ISO_Left_Tab, which has no text and no special-key code, so
// the window toolkit passes it to neither keyboard callback.
#pragma once

// Rebinds ISO_Left_Tab's text to "\t" on the display connection of the
// current GL context (the window toolkit's own), under every mix of shift,
// Caps Lock and Num Lock it can arrive with. Does nothing without a current
// context. Call once the window exists; it holds for every later window of
// that connection (game mode, full screen).
void npShiftTabAsTab();
