// Window: creates the freeglut window, registers the plain callbacks, and
// switches between the windowed view, game mode and a full-screen window.
// Stereo pixel formats are only requested where the display offers them:
// freeglut ends the process when a requested format does not exist.
#include "app/window.h"

#include <GL/freeglut.h>

#include <cstdio>

#include "app/feature_keys.h"
#include "app/frame_pipeline.h"
#include "app/pick_gl.h"
#include "app/startup.h"
#include "input/keymap.h"
#include "input/mouse.h"
#include "input/x11_keys.h"
#include "io/textures.h"
#include "render/display_lists.h"
#include "stereo/head_tracking.h"

namespace {

constexpr unsigned int kNPdisplayModeMono = GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH;

// Sets the display mode for the next window or game mode: stereo while
// stereo_3d is set and the display can give it, otherwise mono with
// stereo_3d cleared and one line saying so.
void displayModeSet(NPstate* state) {
    if (state->stereo_3d) {
        glutInitDisplayMode(kNPdisplayModeMono | GLUT_STEREO);
        if (glutGet(GLUT_DISPLAY_MODE_POSSIBLE)) return;
        state->stereo_3d = 0;
        printf("Stereo 3D not offered by this display, using mono\n");
    }
    glutInitDisplayMode(kNPdisplayModeMono);
}

// Lists and textures belong to a GL context: every switch builds them anew.
void contextResourcesBuild(NPstate* state) {
    state->pick_pass = 0;
    npDisplayListsBuild();
    npTexturesLoad(state);
}

bool gameModeEnter() {
    for (const char* mode : kNPgameModes) {
        glutGameModeString(mode);
        if (glutEnterGameMode() != 0) return true;
    }
    return false;
}

void fullScreenLeave(NPstate* state) {
    if (glutGameModeGet(GLUT_GAME_MODE_ACTIVE)) {
        glutLeaveGameMode();
        glutSetWindow(state->window_id);
        glutShowWindow();
    }
    npCallbacksSet();
    contextResourcesBuild(state);
    // Moving or resizing a full-screen window also takes it out of full screen.
    glutPositionWindow(kNPwindowX, kNPwindowY);
    glutReshapeWindow(kNPwindowWidth, kNPwindowHeight);
    state->full_screen = 0;
    printf("Exit FullScreen\n");
}

void fullScreenEnter(NPstate* state) {
    glutSetWindow(state->window_id);
    glutHideWindow();
    displayModeSet(state);
    printf("Attempting Game Mode, please ignore GLUT warnings\n");
    const bool game_mode = gameModeEnter();

    npCallbacksSet();
    contextResourcesBuild(state);

    if (!game_mode) {
        printf("FullScreen Window\n");
        glutSetWindow(state->window_id);
        glutShowWindow();
        glutFullScreen();
        state->full_screen = 1;
        return;
    }

    glutSetWindowTitle("Quor - GameMode");
    state->width = glutGameModeGet(GLUT_GAME_MODE_WIDTH);
    state->height = glutGameModeGet(GLUT_GAME_MODE_HEIGHT);
    state->pixel_depth = glutGameModeGet(GLUT_GAME_MODE_PIXEL_DEPTH);
    state->refresh_rate = static_cast<float>(glutGameModeGet(GLUT_GAME_MODE_REFRESH_RATE));
    printf("FullScreen Game Mode: %dx%d:%d@%d\n", state->width, state->height, state->pixel_depth,
           static_cast<int>(state->refresh_rate));

    GLboolean stereo_buffers = GL_FALSE;
    glGetBooleanv(GL_STEREO, &stereo_buffers);
    const NPgameModeStereo stereo = npGameModeStereo(state->refresh_rate, stereo_buffers == GL_TRUE);
    fputs(stereo.line, stdout);
    state->stereo_3d = stereo.stereo_3d;
    state->full_screen = 1;
}

}  // namespace

void npCallbacksSet() {
    glutKeyboardFunc(npKeyDown);
    glutKeyboardUpFunc(npKeyUp);
    glutSpecialFunc(npSpecialDown);
    glutSpecialUpFunc(npSpecialUp);
    glutMouseFunc(npMouseButton);
    glutMotionFunc(npMouseMotion);
    glutDisplayFunc(npDisplay);
    glutIdleFunc(npIdle);
    glutReshapeFunc(npReshape);
    // The stereo path picks through its eyes; the plain path through its view.
    if (NPstate* state = npStateGet()) npPickInstall(state);
    npHeadTrackingGet()->view.path_live = false;
}

void npWindowInit(NPstate* state) {
    state->full_screen = 1;
    state->stereo_3d = 1;

    // The program reads its own arguments: freeglut gets none.
    int no_arguments = 0;
    glutInit(&no_arguments, nullptr);
    // Closing the window ends the process.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_EXIT);
    displayModeSet(state);

    glutInitWindowPosition(kNPwindowX, kNPwindowY);
    glutInitWindowSize(kNPwindowWidth, kNPwindowHeight);
    state->window_id = glutCreateWindow("Quor");
    glutSetWindow(state->window_id);
    glutHideWindow();
    npShiftTabAsTab();

    npCallbacksSet();
    contextResourcesBuild(state);
    state->hooks.full_screen_toggle = [](NPstate*) { npFullScreenToggle(); };

    printf("Using a Window\n");
    glutShowWindow();
    printf("\nSystem Ready...\n\n");
}

void npFullScreenToggle() {
    NPstate* state = npStateGet();
    if (state->full_screen)
        fullScreenLeave(state);
    else
        fullScreenEnter(state);
}

namespace {

// Feature keys first; every other key goes to the key map.
void keyEvent(int key, int kind) {
    NPstate* state = npStateGet();
    const int modifiers = glutGetModifiers();
    if (!npFeatureKeyEvent(state, modifiers, key, kind)) npKeyEvent(state, modifiers, key, kind);
}

}  // namespace

void npMouseButton(int button, int button_state, int x, int y) {
    if (NPstate* state = npStateGet()) npMouseButtonEvent(state, button, button_state, x, y);
}

void npMouseMotion(int x, int y) {
    if (NPstate* state = npStateGet()) npMouseMotionEvent(state, x, y);
}

void npKeyDown(unsigned char key, int, int) { keyEvent(key, kNPkeyDown); }

void npKeyUp(unsigned char key, int, int) { keyEvent(key, kNPkeyUp); }

void npSpecialDown(int key, int, int) { keyEvent(key, kNPspecialDown); }

void npSpecialUp(int key, int, int) { keyEvent(key, kNPspecialUp); }
