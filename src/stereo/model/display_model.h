// Display model: the physical screen the viewer looks at, where the viewer
// sits and how far apart the eyes are, read from a setting, and the eye
// separation the frustums use so that the picture on screen stays within a
// comfortable depth for that screen and the window's real size.
// Display-free; lengths in metres.
#pragma once

struct NPdisplayModel {
    float width_m;            // visible width of the whole screen
    float height_m;           // and height
    float viewer_distance_m;  // from the eyes to the screen
    float eye_separation_m;   // between the viewer's eyes
};

// A 24-inch desktop monitor (0.52 m x 0.29 m) seen from arm's length by an
// average adult.
constexpr NPdisplayModel kNPdisplayDesktop{0.52f, 0.29f, 0.6f, 0.065f};

// Reads "WIDTH HEIGHT DISTANCE SEPARATION" in metres (spaces between). On
// anything else (a missing or extra number, a size of 0 or less or above
// 100 m, a separation outside 0 to 0.2 m) it returns false, leaves *out
// untouched and writes why into why (why_size bytes).
bool npDisplayModelParse(const char* text, NPdisplayModel* out, char* why, int why_size);

// Comfortable depth: things at infinity stand at most one degree of the
// viewer's sight apart on the screen, a common limit for viewing comfort,
// and never wider than the eyes (eyes do not diverge).
constexpr float kNPcomfortAngleDeg = 1.0f;

// The separation on screen of a point at infinity at scale 1, in metres.
float npStereoComfortSeparation(const NPdisplayModel& display);

// Largest scale the separation key reaches: the eyes' own separation on screen.
float npStereoScaleMax(const NPdisplayModel& display);

// The scale after `scale` in the separation key's steps (direction +1 up,
// -1 down), within 0 and npStereoScaleMax.
float npStereoScaleStep(const NPdisplayModel& display, float scale, int direction);

struct NPstereoSeparation {
    float frustum_m;  // eye separation for the frustums, which span the whole display
    float screen_m;   // separation on the real screen of a point at infinity
    float screen_px;  // the same in screen pixels
};

// The separation for an eye image of image_w x image_h pixels on a screen of
// screen_w pixels across (0 or less: 1920), scaled by `scale` (0 gives
// identical eyes). The frustums span the whole display at the image's
// aspect, so an image smaller than the screen shrinks everything on it; the
// frustum separation grows to match, and the separation on screen depends
// only on the display model and the scale, whatever the window's size.
NPstereoSeparation npStereoSeparation(const NPdisplayModel& display, int screen_w, int image_w, int image_h,
                                      float scale);
