// On-screen overlay settings: which parts of the text overlay show (help,
// status line, labels, legend) and whether the first-run hint is still due.
// The feature keys change them; the overlay drawing reads them. Every field
// is 0 at start-up, which is the default: status line and legend on, help
// and labels off, hint shown.
#pragma once

// What F3 steps through.
enum NPlabelMode : int {
    kNPlabelsOff = 0,
    kNPlabelsTrees = 1,
    kNPlabelsTreesAndRings = 2,
    kNPlabelModeCount = 3,
};

struct NPoverlaySettings {
    int help_shown;     // F1: the key and mouse help
    int status_hidden;  // F2: the status line at the bottom
    int labels;         // F3: an NPlabelMode
    int legend_hidden;  // F4: the legend of an imported scene
    int key_pressed;    // a key has been pressed: the "F1: keys" hint is gone
};
