// Window modes: the display-free decisions of the full-screen switch, kept
// apart from freeglut so they are tested without a display.
#include "app/window.h"

NPgameModeStereo npGameModeStereo(float refresh_rate, bool stereo_buffers) {
    if (refresh_rate < kNPstereoRefreshMin) return {0, "Stereo 3D disabled, low refresh rate\n"};
    // The plain path selects GL_BACK_RIGHT while stereo_3d is set, which a
    // context without stereo buffers refuses: a fast mode alone is not enough.
    if (!stereo_buffers) return {0, "Stereo 3D disabled, no stereo buffers\n"};
    return {1, "Stereo 3D enabled\n"};
}
