// Options of `quor render`: what to draw (scene, camera, eyes or stereo mode, frames,
// channels, background), how big, and where it goes (a PNG, a film through
// ffmpeg or a numbered PNG sequence). Parsed without GL, so every refusal
// is tested without a display.
#pragma once

#include <string>

#include "stereo/model/stereo_mode.h"

enum NPrenderEye : int {
    kNPrenderMono,  // the camera's own view, as the window draws after its first Esc
    kNPrenderLeft,  // the stereo path's eyes, as the window draws from start-up
    kNPrenderRight,
    kNPrenderBoth,  // left and right side by side, twice the width
};

struct NPrenderOptions {
    std::string scene;     // node table
    std::string output;    // -o: the PNG of a still picture
    std::string movie;     // --movie: a film through ffmpeg
    std::string png_dir;   // --png-dir: a numbered PNG sequence
    std::string channels;  // --channels: channel file played from its first sample
    int width = 1920;
    int height = 1080;
    int camera = -1;    // --camera: index among the scene's cameras; -1 the active one
    int frames = -1;    // --frames: update steps before a still, frames of a film; -1 unset
    double fps = 60.0;  // --fps: frames per second of a film
    NPrenderEye eye = kNPrenderMono;
    bool stereo_set = false;  // --stereo: the frame of a stereo mode, as the window composes it
    NPstereoMode stereo = kNPstereoMono;
    float separation = -1.0f;  // --separation: scale of the eye separation; -1 the setting's
    bool background_white = false;
    bool help = false;
};

constexpr int kNPrenderSizeMax = 1 << 20;  // no renderer comes near; the renderer's own limit is checked later
constexpr int kNPrenderFramesMax = 10000000;

constexpr const char* kNPrenderUsage =
    "Usage: quor render SCENE.csv [options]\n"
    "  Draws the scene without a window or display into a picture or a film.\n"
    "  -o FILE.png          the picture (default: the scene's name with .png, here)\n"
    "  --size WxH           picture size in pixels (default 1920x1080)\n"
    "  --camera N           camera N of the scene: 0 the root camera, 1 to 4 its\n"
    "                       presets, more in the scene's camera tree (default: active)\n"
    "  --frames N           a picture: N frames of the scene playing before it;\n"
    "                       a film: its number of frames (default 0, a film 240)\n"
    "  --channels FILE.csv  a channel file, played from its first sample\n"
    "  --eye left|right|both  a stereo eye, or both side by side (default: the\n"
    "                       camera's own view, without eye separation)\n"
    "  --stereo MODE        the frame of a stereo mode as the window shows it: mono,\n"
    "                       anaglyph, rows, side-by-side, side-by-side-half,\n"
    "                       top-bottom, left, right (not with --eye)\n"
    "  --separation SCALE   eye separation, a scale of the comfortable one (default\n"
    "                       QUOR_STEREO_SEPARATION, else 1; 0 identical eyes)\n"
    "  --background black|white\n"
    "  --movie FILE.mp4     a film through ffmpeg instead of a picture\n"
    "  --fps F              frames per second of the film (default 60)\n"
    "  --png-dir DIR        the film as DIR/frame-000001.png, ... instead\n";

// Reads the arguments after "render" (argv[0] is "render" itself). False
// with `error` set to one line (without the newline) naming the option or
// value that is wrong.
bool npRenderOptionsParse(int argc, char** argv, NPrenderOptions* options, std::string* error);
