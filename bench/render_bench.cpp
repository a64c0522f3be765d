// Render benchmark: median milliseconds of one npSceneRender and of one
// picking pass over scenes of about 1k, 10k and 100k nodes (repeated sample
// arrays), beside a bare loop that calls the same display lists with the
// same matrices and colours under the same per-pass state: the difference is
// the renderer's own cost. It also times the bare loop under the GL states a
// picking pass could use, to show what an unlit pass with a colour per node
// costs on this GL and which state avoids it. Run it from the build folder
// (the textures are found there), under a display or a private Xvfb:
//   cd build && ../tools/with_display.sh ./bench/render_bench
#include <GL/freeglut.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/frame_pipeline.h"
#include "app/gl_scene.h"
#include "app/startup.h"
#include "app/window.h"
#include "render/display_lists.h"
#include "render/grid_draw.h"
#include "render/node_placement.h"
#include "render/pin_draw.h"
#include "render/scene_draw.h"
#include "render/tree_walk.h"
#include "scene/commands.h"

namespace {

// One display-list call as the scene draw makes it.
struct NPbareCall {
    NPmatrix frame;
    NPubyteRGBA color;
    NPubyteRGBA id_color;
    int geometry;
};

// The lists, matrices and colours the scene draw uses for the scene's pins
// (no marks are drawn: no tree is active and nothing is selected).
std::vector<NPbareCall> npBareCalls(NPstate* state, const NPmatrix& view) {
    std::vector<NPbareCall> calls;
    npRootDepthSort(state);
    for (int i = 3; i < state->root_count; ++i) {
        const NPnode* root = state->draw_list[i];
        if (root == nullptr || root->hide || root->type != kNPnodePin) continue;
        NPmatrix frame = view;
        npNodeTransform(&frame, root);
        NPmatrix head = frame;
        npMatrixTranslate(&head, 0, 0, kNPpinHeight);
        calls.push_back(
            {root->geometry == kNPgeoPin ? frame : head, root->color, npPickColor(root->id), root->geometry});
        npTreeWalk(root, head, [&](const NPnode* child, const NPmatrix& parent, NPmatrix* out) {
            *out = parent;
            npPinChildPlace(out, child);
            if (!child->hide) calls.push_back({*out, child->color, npPickColor(child->id), child->geometry});
            return true;
        });
    }
    return calls;
}

using NPclock = std::chrono::steady_clock;

// Times every variant once per round, round after round, so a change in the
// machine's load touches all variants alike; returns each variant's median.
std::vector<double> npInterleavedMedianMs(int rounds, const std::vector<std::function<void()>>& variants) {
    std::vector<std::vector<double>> ms(variants.size());
    for (const auto& v : variants)  // warm up: first-use costs of lists and state
        v();
    glFinish();
    for (int r = 0; r < rounds; ++r)
        for (size_t v = 0; v < variants.size(); ++v) {
            const auto start = NPclock::now();
            variants[v]();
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

enum NPpassState {
    kNPpassLit,            // the lit frame
    kNPpassUnlit,          // lighting off, the plain way to draw flat id colours
    kNPpassUnlitNoCm,      // lighting off and colour material off
    kNPpassUnlitOneColor,  // lighting off, one colour for every call
    kNPpassEmission,       // lighting on, lights off, colour drives the emission (the pass's)
    kNPpassCount
};

constexpr const char* kNPpassNames[] = {
    "lit frame",
    "unlit, colour per call",
    "unlit, no colour material",
    "unlit, one colour",
    "lit emission only, colour per call",
};

// The bare loop: the frame's per-pass state, then one matrix load, colour and
// list call per node, then the main grid as the scene draw draws it.
void npBareFrame(NPstate* state, const NPmatrix& view, const std::vector<NPbareCall>& calls, NPpassState pass) {
    state->pick_pass = pass != kNPpassLit;
    npGlFrameState(state);
    npGlShadeState(state);
    if (pass == kNPpassUnlitNoCm) glDisable(GL_COLOR_MATERIAL);
    if (pass == kNPpassEmission) npPickLightingBegin();
    for (const NPbareCall& call : calls) {
        glLoadMatrixf(call.frame.m);
        const NPubyteRGBA c = pass == kNPpassLit             ? call.color
                              : pass == kNPpassUnlitOneColor ? calls.front().id_color
                                                             : call.id_color;
        glColor4ub(c.r, c.g, c.b, c.a);
        npGeometryListCall(call.geometry);
    }
    if (pass == kNPpassEmission) npPickLightingEnd();
    if (pass == kNPpassLit) npGridDraw(state, state->root_list[2], view);
    state->pick_pass = 0;
}

// The camera's view direction from its tilt and heading, as the per-frame
// camera update computes it, so the view is right whether or not that runs.
void npViewVectorSet(NPnode* camera) {
    constexpr float kDegrees = 57.29578f;
    const float tilt = camera->rotate.x, heading = camera->rotate.y;
    camera->rotate_vec.x = std::cos((90.0f - tilt) / kDegrees) * std::sin(heading / kDegrees);
    camera->rotate_vec.y = std::cos((90.0f - tilt) / kDegrees) * std::cos(heading / kDegrees);
    camera->rotate_vec.z = -std::sin((90.0f - tilt) / kDegrees);
}

std::vector<GLubyte> npFrameRead(const NPstate* state) {
    glFinish();
    std::vector<GLubyte> rgb(size_t(state->width) * size_t(state->height) * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, state->width, state->height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

int npDistinctIds(const std::vector<GLubyte>& rgb) {
    std::vector<bool> seen(kNPnodeMax);
    int count = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const int id = rgb[i] * 65536 + rgb[i + 1] * 256 + rgb[i + 2];
        if (id > 0 && id < kNPnodeMax && !seen[size_t(id)]) {
            seen[size_t(id)] = true;
            ++count;
        }
    }
    return count;
}

void npQuiet(NPstate* state, int code) {
    std::FILE* saved = stdout;
    stdout = std::fopen("/dev/null", "w");
    npCommand(state, code);
    std::fclose(stdout);
    stdout = saved;
}

}  // namespace

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    NPstate* state = npStateNew();
    if (state == nullptr) return 1;
    npWindowInit(state);
    NPglScene scene{};
    npGlInit(&scene);
    npReshape(kNPwindowWidth, kNPwindowHeight);

    std::printf("\nrender_bench: %dx%d window, %s\n", kNPwindowWidth, kNPwindowHeight,
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    // Each scene from above its first arrays, and from close by (nodes large
    // on screen, where a per-node state change in the rasteriser shows most).
    const struct {
        int arrays;
        int runs;
        bool close;
    } scenes[] = {{3, 31, false}, {3, 31, true}, {31, 15, false}, {31, 15, true}, {309, 7, false}};
    int arrays_made = 0;
    NPnode* camera = state->active_camera;
    for (const auto& scene_size : scenes) {
        // Each array is placed from the active root, so they spread out.
        state->active_root_index = state->root_count - 1;
        while (arrays_made < scene_size.arrays) {
            npQuiet(state, kNPcmdSampleArray);
            ++arrays_made;
        }
        // No active tree and no selection, so the bare loop's calls are all there is.
        npQuiet(state, kNPcmdDeselectAll);
        state->active_root_index = 1;
        state->active_pin = nullptr;
        const NPfloatXYZ first = state->root_list[3]->translate;
        if (scene_size.close) {
            camera->translate = {first.x, first.y - 8.0f, first.z + 9.0f};
            camera->rotate = {45.0f, 0.0f, 0.0f};
        } else {
            camera->translate = {first.x - 45.0f, first.y - 130.0f, first.z + 61.0f};
            camera->rotate = {60.0f, 20.0f, 0.0f};
        }
        npViewVectorSet(camera);

        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        npCameraView(state, 1.0f);
        NPmatrix view;
        glGetFloatv(GL_MODELVIEW_MATRIX, view.m);
        const std::vector<NPbareCall> calls = npBareCalls(state, view);
        const int nodes = state->node_count;

        std::vector<std::function<void()>> variants = {
            [&] { npSceneRender(state); },
            [&] {
                state->pick_pass = 1;
                npSceneRender(state);
                state->pick_pass = 0;
            },
        };
        for (int p = 0; p < kNPpassCount; ++p)
            variants.push_back([&, p] {
                glLoadIdentity();
                npBareFrame(state, view, calls, NPpassState(p));
            });
        const std::vector<double> t = npInterleavedMedianMs(scene_size.runs, variants);
        const double render = t[0], pick = t[1];
        const double* bare = &t[2];

        // The picking pass's id image against the bare loop's unlit one.
        variants[1]();
        const std::vector<GLubyte> ids = npFrameRead(state);
        variants[2 + kNPpassUnlit]();
        const std::vector<GLubyte> unlit_ids = npFrameRead(state);

        std::printf("\n%d nodes (%d roots, %zu list calls), %s, median of %d:\n", nodes, state->root_count - 3,
                    calls.size(), scene_size.close ? "close up" : "overview", scene_size.runs);
        std::printf("  npSceneRender          %9.2f ms\n", render);
        std::printf("  picking pass           %9.2f ms  (%.2f x the lit frame)\n", pick, pick / render);
        for (int p = 0; p < kNPpassCount; ++p)
            std::printf("  bare loop, %-34s %9.2f ms  (%+.2f us per call vs lit)\n", kNPpassNames[p], bare[p],
                        (bare[p] - bare[0]) * 1000.0 / double(calls.size()));
        std::printf(
            "  traversal above the bare loop: %+.2f us per node (lit), %+.2f (pick, vs"
            " the same lighting)\n",
            (render - bare[0]) * 1000.0 / nodes, (pick - bare[kNPpassEmission]) * 1000.0 / nodes);
        std::printf("  id image of the picking pass %s the unlit one (%d ids seen)\n",
                    ids == unlit_ids ? "equals" : "DIFFERS FROM", npDistinctIds(ids));
    }
    return 0;
}
