// Draw plan benchmark: milliseconds to plan the data trees of the
// 262,143-node table (the walk, culling, sizes, forms, cheap-batch vertices
// and points, pin_plan.h) on 1, 2, 3 and as many threads as the process may
// use, from the home camera and from an overview that shows the whole field,
// with culling and detail on; the planning alone, without the GL that
// issues it. Rounds time every thread count in turn, so a change in the
// machine's load touches all alike. Run it from the build folder, pinned:
//   cd build && taskset -c 12-14 ../tools/with_display.sh ./bench/draw_plan_bench [rounds]
#include <GL/freeglut.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/frame_pipeline.h"
#include "app/startup.h"
#include "app/window.h"
#include "bench_support.h"
#include "big_scene.h"
#include "platform/parallel.h"
#include "render/draw_bounds.h"
#include "render/pin_plan.h"
#include "render/scene_draw.h"

namespace {

// The draw view and the trees in draw order, as the scene draw makes them.
struct NPplanInput {
    NPdrawView view;
    NPmatrix matrix;
    std::vector<const NPnode*> roots;
};

NPplanInput planInput(NPstate* state) {
    NPplanInput input;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    npCameraView(state, 1.0f);
    glGetFloatv(GL_MODELVIEW_MATRIX, input.matrix.m);
    float projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    npDrawBoundsUpdate(state);
    input.view.volume = npViewVolume(projection, input.matrix.m, kNPwindowHeight);
    input.view.settings = state->draw_detail;
    npRootDepthSort(state);
    for (int i = kNProotFirstPin; i < state->root_count; ++i) {
        const NPnode* node = state->draw_list[i];
        if (node != nullptr && !node->hide && node->type == kNPnodePin) input.roots.push_back(node);
    }
    return input;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    NPstate* state = nullptr;
    npBenchQuietly([&] { state = npStateNew(); });
    if (state == nullptr) return 1;
    npBenchQuietly([&] {
        npWindowInit(state);
        npBigSceneBuild(state, kNPnodeMax - 1);
    });
    NPnode* camera = npBigSceneStillCamera(state);
    NPcamera* lens = npCameraData(camera);
    lens->clip_far = 20000.0f;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(0, 0, kNPwindowWidth, kNPwindowHeight);
    gluPerspective(lens->fov, double(kNPwindowWidth) / kNPwindowHeight, lens->clip_near, lens->clip_far);
    glMatrixMode(GL_MODELVIEW);
    // Frames drawn once make the meshes and the bounds.
    npSceneRender(state);

    std::vector<int> counts = {1, 2, 3};
    if (npParallelThreads() > 3) counts.push_back(npParallelThreads());
    std::printf("draw_plan_bench: %d nodes, %d trees, median of %d rounds, %d threads usable\n", state->node_count,
                state->root_count - kNProotFirstPin, rounds, npParallelThreads());

    // Over the field's centre, looking down at 25 degrees, far enough back for all of it.
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (int i = kNProotFirstPin; i < state->root_count; ++i) {
        const NPfloatXYZ& t = state->root_list[i]->translate;
        lo[0] = std::min(lo[0], t.x), hi[0] = std::max(hi[0], t.x);
        lo[1] = std::min(lo[1], t.y), hi[1] = std::max(hi[1], t.y);
    }
    const float half = std::max(hi[0] - lo[0], hi[1] - lo[1]) / 2 + 40.0f;
    const float back = 1.3f * half / std::tan(lens->fov / 2 / 57.29578f);
    const float tilt = 25.0f / 57.29578f;
    const struct {
        const char* name;
        NPfloatXYZ translate, rotate;
    } views[] = {{"home camera", camera->translate, camera->rotate},
                 {"overview",
                  {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2 - back * std::sin(tilt), back * std::cos(tilt)},
                  {25.0f, 0.0f, 0.0f}}};
    NPpinPlan plan;
    for (const auto& view : views) {
        camera->translate = view.translate;
        camera->rotate = view.rotate;
        npSceneRender(state);  // the update turns the angles into the view
        const NPplanInput input = planInput(state);
        std::vector<std::vector<double>> ms(counts.size());
        for (int r = 0; r < rounds; ++r)
            for (size_t c = 0; c < counts.size(); ++c) {
                const double start = npBenchNow();
                npPinPlanMake(state, &plan, input.roots.data(), int(input.roots.size()), nullptr, input.matrix,
                              &input.view, counts[c]);
                ms[c].push_back((npBenchNow() - start) * 1000.0);
            }
        std::printf("\n%s: %zu trees planned\n", view.name, input.roots.size());
        for (size_t c = 0; c < counts.size(); ++c)
            std::printf("  %d thread%s  %8.2f ms  (%.2f x one thread)\n", counts[c], counts[c] == 1 ? " " : "s",
                        npBenchMedian(ms[c]), npBenchMedian(ms[0]) / npBenchMedian(ms[c]));
    }
    return 0;
}
