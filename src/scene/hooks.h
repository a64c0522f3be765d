// Hooks: the services that the floors above lend to the ground floor, kept
// in the state record (state->hooks). Each is none until its owner installs
// it (the start-up installs the file commands, the window code the rest), so
// the commands and the mouse logic run in tests without files, GL or window.
#pragma once

struct NPstate;

struct NPhooks {
    // File command codes 1 to 7, 107 to 109 and the three scene files 4258
    // to 4260: dialogs, state files, the channel file and the record page.
    void (*file_command)(NPstate* state, int code);
    // Full screen or game mode on or off (command 4330).
    void (*full_screen_toggle)(NPstate* state);
    // Draws the picking pass and reads the node id at window pixel (x, y),
    // y counted from the top; 0 for none.
    int (*pick)(NPstate* state, int x, int y);
    // Stereo mode and stereo separation a step on (direction +1) or back (-1).
    void (*stereo_mode_step)(NPstate* state, int direction);
    void (*stereo_separation_step)(NPstate* state, int direction);
};
