// Window: the one freeglut window, the plain callback set, and the switch
// between the windowed view, game mode and a full-screen window.
#pragma once

#include "scene/state.h"

// Window position and size of the windowed view.
constexpr int kNPwindowX = 40;
constexpr int kNPwindowY = 40;
constexpr int kNPwindowWidth = 640;
constexpr int kNPwindowHeight = 480;
constexpr float kNPstereoRefreshMin = 99.0f;

// Game-mode requests, tried in this order until one is entered.
constexpr const char* kNPgameModes[] = {
    "1920x1080:32@121",
    "1920x1080:32@120",
    "1920x1080:32@119",
    "1920x1080:32@60",
};

// What entering game mode decides for stereo: the new stereo_3d and the line
// to print. Stereo needs 99 Hz or more and a context with stereo buffers.
struct NPgameModeStereo {
    int stereo_3d;
    const char* line;
};
NPgameModeStereo npGameModeStereo(float refresh_rate, bool stereo_buffers);

// Initialises freeglut, opens the window "Quor" (stereo only where the
// display offers it), registers the plain callbacks, builds the display
// lists, loads the textures and installs the full-screen and pick hooks.
void npWindowInit(NPstate* state);

// Registers the plain callback set on the current window.
void npCallbacksSet();

// Command 4330 on the current record: leaves full screen, or enters game mode
// (falling back to a full-screen window).
void npFullScreenToggle();

// Mouse callbacks: hand the event to the mouse (input/mouse.h).
void npMouseButton(int button, int button_state, int x, int y);
void npMouseMotion(int x, int y);

// Keyboard callbacks: hand the key and freeglut's modifier state to the key map.
void npKeyDown(unsigned char key, int x, int y);
void npKeyUp(unsigned char key, int x, int y);
void npSpecialDown(int key, int x, int y);
void npSpecialUp(int key, int x, int y);
