// Stereo modes: the ways a frame shows the two eyes (mono, quad buffer,
// anaglyph, row-interlaced, side-by-side, top-bottom, one eye), their names
// for settings and messages, the cycle the mode key steps through, and each
// mode's frame plan: which eye passes run, where each one draws and how the
// two are combined. Display-free: the GL composition follows the plan.
#pragma once

enum NPstereoMode : int {
    kNPstereoMono = 0,        // one image from the head's centre
    kNPstereoQuadBuffer,      // each eye in its own back buffer (shutter glasses)
    kNPstereoAnaglyph,        // red/cyan glasses, half-colour
    kNPstereoRows,            // row-interlaced, for passive polarised monitors
    kNPstereoSideBySide,      // each eye in its half at its own aspect (two projectors, free viewing)
    kNPstereoSideBySideHalf,  // each eye squeezed into its half (3D televisions)
    kNPstereoTopBottom,       // left eye on top, each squeezed into its half (3D televisions)
    kNPstereoLeftEye,         // the left eye alone
    kNPstereoRightEye,        // the right eye alone
    kNPstereoModeCount
};

// Eyes as the stereo library numbers them; the centre eye sits between the two.
enum NPstereoEye : int { kNPeyeLeft = 0, kNPeyeRight = 1, kNPeyeCentre = 2 };

// The setting's word for a mode ("side-by-side-half") and the name messages
// show ("side-by-side (half width)").
const char* npStereoModeKey(NPstereoMode mode);
const char* npStereoModeName(NPstereoMode mode);

// The mode a setting names; false for a word that names none (out untouched).
bool npStereoModeParse(const char* text, NPstereoMode* out);

// The mode after `from` in the key's cycle (direction +1 or -1), passing over
// the quad buffer when the display has no stereo buffers. *skipped is set
// when it was passed over, so the caller can say so once.
NPstereoMode npStereoModeNext(NPstereoMode from, int direction, bool quad_offered, bool* skipped);

// A rectangle of window pixels, counted from the bottom left as GL counts them.
struct NPstereoRect {
    int x, y, width, height;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

enum NPstereoBuffer : int { kNPbufferBack = 0, kNPbufferBackLeft, kNPbufferBackRight };

// How the kept first pass is laid over the second one.
enum NPstereoOverlay : int {
    kNPoverlayNone = 0,
    kNPoverlayRows,       // on alternate rows
    kNPoverlayLuminance,  // its luminance into the red channel (half-colour anaglyph)
};

struct NPstereoPass {
    int eye;                // NPstereoEye
    NPstereoRect viewport;  // where the eye's image is drawn (and cleared)
    int buffer;             // NPstereoBuffer
    bool mask[3];           // colour channels the pass writes: red, green, blue
};

struct NPstereoFramePlan {
    int pass_count;  // 1 (mono, one eye) or 2
    NPstereoPass passes[2];
    int overlay;          // NPstereoOverlay: the first pass is kept and laid over the second
    int image_width;      // pixel size each eye's frustum is made for: the
    int image_height;     // half, or the whole window for squeezed halves
    int left_row_parity;  // rows overlay: window rows y with y % 2 == parity show the left eye
};

// The plan of one frame of a window of width x height pixels whose top row
// lies on row screen_y of the screen (row-interlaced monitors polarise the
// screen's rows, so the left eye keeps the screen's even rows wherever the
// window sits). Sizes below one pixel count as one.
NPstereoFramePlan npStereoFramePlan(NPstereoMode mode, int width, int height, int screen_y);

// What a click at window pixel (x, y from the bottom) sees, for picking: the
// eye whose image is there and the viewport it was drawn in. Where both eyes
// overlap (quad buffer, anaglyph, rows) it is the centre eye over the whole
// window. False outside every eye's image.
struct NPstereoPickView {
    int eye;
    NPstereoRect viewport;
};
bool npStereoPickView(const NPstereoFramePlan& plan, int x, int y, NPstereoPickView* out);
