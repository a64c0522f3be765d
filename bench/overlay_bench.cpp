// Overlay benchmark: what the on-screen text adds to a frame at 640 x 480.
// A scene of 300 pin trees on a 20 x 15 field, all in view, gets a label
// per tree. Each round draws one frame of every variant in turn (scene
// alone; scene with status line and legend; scene with status line, legend
// and the 300 tree labels, named by a scene key or by record ids; the help
// over the scene; and the status line, legend and labels over a cleared
// frame, whose smaller time is less noisy), each ended by glFinish so the
// GL's work is inside the time, and the medians over the rounds are printed
// with each variant's cost over its base, then the 300-label figure beside
// the scene alone and the 1 ms goal. Side by side in one run, so the
// machine's load touches every variant alike. A plain fill of the kept
// labels' boxes (a little larger than their text) over a cleared frame
// shows what merely covering those pixels costs. The label placement alone
// (projection, names, widths, layout, no drawing) is timed the same way.
//
// A second run takes the cleared-frame figure apart, so the reader can see
// what bounds it: each overlay part alone; the kept labels as one-pixel
// fills (what their primitives cost without their pixels); and the two steps
// any composition of the text on the CPU could not skip: reading the boxes'
// pixels back, and writing them back (one window-sized upload, then the
// boxes drawn from it unblended: every way into the frame on a software GL
// goes through its pixel pipeline).
// Run it from the build folder under a display or a private Xvfb:
//   cd build && ../tools/with_display.sh ./bench/overlay_bench [ROUNDS]
#include <GL/freeglut.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/frame_pipeline.h"
#include "app/gl_scene.h"
#include "app/overlay.h"
#include "app/startup.h"
#include "app/window.h"
#include "render/text_gl.h"
#include "scene/node_store.h"
#include "scene/scene_key.h"

namespace {

constexpr int kNPtrees = 300;

using NPclock = std::chrono::steady_clock;

// Runs body with the console sent to /dev/null.
void npQuiet(const std::function<void()>& body) {
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    body();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(null);
    close(saved);
}

// 300 trees seen from above and behind, labelled by short names in the key.
void npSceneBuild(NPstate* state, NPsceneKey* key) {
    for (int i = 0; i < kNPtrees; ++i) {
        NPnode* root = npNodeNew(state, nullptr, kNPnodePin);
        root->translate = {-95.0f + 10.0f * static_cast<float>(i % 20), -70.0f + 10.0f * static_cast<float>(i / 20), 0};
        root->translate_rate = {0, 0, 0};
        root->record_id = 1000 + i;
        key->labels[root->record_id] = "T" + std::to_string(i);
    }
    NPnode* camera = state->root_list[1];
    state->active_camera = camera;
    camera->translate = {0, -200, 170};
    camera->rotate = {50, 0, 0};
    camera->translate_rate = {0, 0, 0};
    camera->rotate_rate = {0, 0, 0};
    camera->proximity.x = 0;
    NPkeyRole color;
    color.role = "color", color.column = "rainfall", color.min = 0, color.max = 250;
    NPkeyRole size;
    size.role = "size", size.column = "temperature", size.min = -5, size.max = 31;
    key->roles = {color, size};
    state->overlay.key_pressed = 1;
    npStatusPost(state, "saved QUOR0001.CSV, 307 nodes");
}

// A label box as whole window pixels inside a width x height window.
struct NPpixelRect {
    int x, y, width, height;
};

NPpixelRect npPixelRect(const NPlabelBox& box, int width, int height) {
    const int x0 = std::clamp(static_cast<int>(std::floor(box.x0)), 0, width);
    const int y0 = std::clamp(static_cast<int>(std::floor(box.y0)), 0, height);
    const int x1 = std::clamp(static_cast<int>(std::ceil(box.x1)), 0, width);
    const int y1 = std::clamp(static_cast<int>(std::ceil(box.y1)), 0, height);
    return {x0, y0, x1 - x0, y1 - y0};
}

struct NPvariant {
    const char* name;
    int base;  // the variant this one's overlay cost is counted over; -1: none
    std::function<void()> run;
};

// Every variant once per round, round after round; each one's median.
std::vector<double> npInterleavedMedianMs(int rounds, const std::vector<NPvariant>& variants) {
    std::vector<std::vector<double>> ms(variants.size());
    for (const NPvariant& v : variants) v.run();  // first-use costs: glyphs, shaders
    glFinish();
    for (int r = 0; r < rounds; ++r)
        for (size_t v = 0; v < variants.size(); ++v) {
            const auto start = NPclock::now();
            variants[v].run();
            glFinish();
            ms[v].push_back(std::chrono::duration<double, std::milli>(NPclock::now() - start).count());
        }
    std::vector<double> medians;
    for (auto& m : ms) {
        std::sort(m.begin(), m.end());
        medians.push_back(m[m.size() / 2]);
    }
    return medians;
}

// One line per variant: its median, and its cost over its base.
void npTablePrint(const std::vector<NPvariant>& variants, const std::vector<double>& ms) {
    for (size_t v = 0; v < variants.size(); ++v) {
        const int base = variants[v].base;
        if (base < 0)
            std::printf("  %-52s %8.3f\n", variants[v].name, ms[v]);
        else
            std::printf("  %-52s %8.3f   overlay +%.3f\n", variants[v].name, ms[v], ms[v] - ms[base]);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 41;
    NPstate* state = nullptr;
    NPsceneKey key;
    static NPglScene gl{};
    npQuiet([&] {
        state = npStateNew();
        if (!state) return;
        npWindowInit(state);
        npGlInit(&gl);
        npReshape(kNPwindowWidth, kNPwindowHeight);
        npSceneBuild(state, &key);
    });
    if (!state) return 1;
    const int w = kNPwindowWidth, h = kNPwindowHeight;

    auto settings = [&](int labels, bool keyed, bool help) {
        state->overlay.labels = labels;
        state->scene_key = keyed ? &key : nullptr;
        state->overlay.help_shown = help;
    };
    auto placed = [&](bool keyed) {
        settings(kNPlabelsTrees, keyed, false);
        npSceneRender(state);
        std::vector<std::string> texts;
        return npOverlayLabels(state, w, h, &texts).size();
    };
    const size_t keyed_kept = placed(true), ids_kept = placed(false);
    settings(kNPlabelsTrees, true, false);
    npSceneRender(state);
    std::vector<std::string> keyed_texts;
    const std::vector<NPlabelPlaced> keyed_boxes = npOverlayLabels(state, w, h, &keyed_texts);
    // The same boxes in whole window pixels, for reading and writing pixels.
    std::vector<NPpixelRect> pixel_boxes;
    for (const NPlabelPlaced& label : keyed_boxes) {
        const NPpixelRect r = npPixelRect(label.box, w, h);
        if (r.width > 0 && r.height > 0) pixel_boxes.push_back(r);
    }
    // A window-sized image and a texture for it: what a composition of the
    // text on the CPU would upload each frame and draw where the labels are.
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4, 128);
    GLuint frame_texture = 0;
    glGenTextures(1, &frame_texture);
    glBindTexture(GL_TEXTURE_2D, frame_texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);

    // The overlay parts in `parts` over a cleared frame, the camera's view set.
    auto over_cleared = [&](unsigned parts) {
        settings(kNPlabelsTrees, true, false);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        npCameraView(state, 1.0f);
        npOverlayDrawParts(state, w, h, parts);
    };
    // The kept labels' boxes, or a pixel at each one's corner, filled plain
    // over a cleared frame.
    auto fill_boxes = [&](bool one_pixel) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        npTextBegin(w, h);
        npTextColor(0.0f, 0.0f, 0.0f, 0.6f);
        for (const NPlabelPlaced& label : keyed_boxes) {
            const NPlabelBox& b = label.box;
            npRectFill(b.x0, b.y0, one_pixel ? b.x0 + 1 : b.x1, one_pixel ? b.y0 + 1 : b.y1);
        }
        npTextEnd();
    };

    const std::vector<NPvariant> variants = {
        {"scene alone", -1, [&] { npSceneRender(state); }},
        {"scene + status line + legend", 0,
         [&] {
             settings(kNPlabelsOff, true, false);
             npSceneRender(state);
             npOverlayDraw(state, w, h);
         }},
        {"scene + status + legend + 300 keyed labels", 0,
         [&] {
             settings(kNPlabelsTrees, true, false);
             npSceneRender(state);
             npOverlayDraw(state, w, h);
         }},
        {"scene + status + 300 record-id labels", 0,
         [&] {
             settings(kNPlabelsTrees, false, false);
             npSceneRender(state);
             npOverlayDraw(state, w, h);
         }},
        {"cleared frame alone", -1, [&] { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }},
        {"cleared frame + status + legend + 300 keyed labels", 4, [&] { over_cleared(kNPoverlayAll); }},
        // Covering the kept labels' boxes with a plain fill, no texture.
        {"cleared frame + kept labels' boxes, plain fill", 4, [&] { fill_boxes(false); }},
        {"scene + help", 0,
         [&] {
             settings(kNPlabelsOff, true, true);
             npSceneRender(state);
             npOverlayDraw(state, w, h);
         }},
        {"label placement alone (300 keyed)", -1,
         [&] {
             settings(kNPlabelsTrees, true, false);
             std::vector<std::string> texts;
             glMatrixMode(GL_MODELVIEW);
             glLoadIdentity();
             npCameraView(state, 1.0f);
             npOverlayLabels(state, w, h, &texts);
         }},
    };
    // The cleared-frame figure taken apart, in a session of its own so that
    // every variant follows a cleared frame, as its base does.
    const std::vector<NPvariant> parts = {
        {"cleared frame alone", -1, [&] { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }},
        {"cleared frame + status + legend + 300 keyed labels", 0, [&] { over_cleared(kNPoverlayAll); }},
        {"cleared frame + 300 keyed labels only", 0, [&] { over_cleared(kNPoverlayLabels | kNPoverlayNoClock); }},
        {"cleared frame + legend only", 0, [&] { over_cleared(kNPoverlayLegend | kNPoverlayNoClock); }},
        {"cleared frame + status line only", 0, [&] { over_cleared(kNPoverlayStatus | kNPoverlayNoClock); }},
        {"cleared frame + kept labels as 1-pixel fills", 0, [&] { fill_boxes(true); }},
        {"cleared frame + kept labels' boxes read back", 0,
         [&] {
             glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
             glReadBuffer(GL_BACK);
             // Into one buffer, box after box: only the reading is timed.
             for (const NPpixelRect& r : pixel_boxes)
                 glReadPixels(r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
         }},
        {"cleared frame + kept labels' boxes written back", 0,
         [&] {
             glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
             npTextBegin(w, h);  // window pixels, depth test off
             glDisable(GL_BLEND);
             glEnable(GL_TEXTURE_2D);
             glBindTexture(GL_TEXTURE_2D, frame_texture);
             glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
             glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
             glBegin(GL_QUADS);
             for (const NPpixelRect& r : pixel_boxes) {
                 const float x0 = static_cast<float>(r.x), y0 = static_cast<float>(r.y);
                 const float x1 = x0 + static_cast<float>(r.width), y1 = y0 + static_cast<float>(r.height);
                 const float s0 = x0 / w, t0 = y0 / h, s1 = x1 / w, t1 = y1 / h;
                 glTexCoord2f(s0, t0), glVertex2f(x0, y0);
                 glTexCoord2f(s1, t0), glVertex2f(x1, y0);
                 glTexCoord2f(s1, t1), glVertex2f(x1, y1);
                 glTexCoord2f(s0, t1), glVertex2f(x0, y1);
             }
             glEnd();
             npTextEnd();
         }},
    };
    const std::vector<double> ms = npInterleavedMedianMs(rounds, variants);
    const std::vector<double> part_ms = npInterleavedMedianMs(rounds, parts);
    std::printf("overlay_bench: %dx%d, %s, %d rounds, medians in ms\n", w, h,
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), rounds);
    std::printf("labels kept apart of 300: %zu keyed names, %zu record ids\n", keyed_kept, ids_kept);
    npTablePrint(variants, ms);
    std::printf("the cleared frame's overlay taken apart (a second run):\n");
    npTablePrint(parts, part_ms);
    std::printf(
        "300 labels (%zu drawn) with status line and legend: scene alone %.3f ms, with the overlay %.3f ms: "
        "overlay +%.3f ms (+%.3f ms over a cleared frame); goal 1 ms\n",
        keyed_kept, ms[0], ms[2], ms[2] - ms[0], ms[5] - ms[4]);
    return 0;
}
