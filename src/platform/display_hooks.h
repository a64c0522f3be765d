// Display hooks: the few services the GL side provides to code that runs
// without a display (commands and the mouse). Each is none until the window
// code installs it, so the scene and input logic run in tests without GL.
#pragma once

struct NPstate;

struct NPdisplayHooks {
    // Full screen or game mode on or off (command 4330).
    void (*full_screen_toggle)(NPstate* state);
    // Draws the picking pass and reads the node id at window pixel (x, y),
    // y counted from the top; 0 for none.
    int (*pick)(NPstate* state, int x, int y);
    // Stereo mode and stereo separation a step on (direction +1) or back (-1).
    void (*stereo_mode_step)(NPstate* state, int direction);
    void (*stereo_separation_step)(NPstate* state, int direction);
};

NPdisplayHooks& npDisplayHooks();
