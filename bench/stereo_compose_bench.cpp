// Stereo composition benchmark: one frame of the stereo path in each mode at
// 640 x 480 on the start-up scene (the eye passes, then the combination:
// viewports, the kept texture and its overlay), GL finished every frame; the
// same on a bare scene (grid and ground map hidden), where the frame is
// mostly the clears and the combination; and
// the picture composition of two 640 x 480 eye images on the CPU (for
// screenshots and rendering without a window). Mono and the one-eye modes
// draw one eye pass, the others two: the difference between a two-pass mode
// and side-by-side (full width), which only splits the viewport, is what its
// combination costs. Run it from the build folder under a display or Xvfb,
// pinned to a core, with repetitions:
//   cd build && taskset -c 2 ../tools/with_display.sh ./bench/stereo_compose_bench
//       --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
// (one line).
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "app/startup.h"
#include "app/stereo_frame.h"
#include "app/stereo_path.h"
#include "app/window.h"
#include "scene/state.h"
#include "stereo/head_tracking.h"
#include "stereo/model/stereo_compose.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

NPheadTracking* g_head = nullptr;

// One frame per iteration; with `bare` the ground map and grid are hidden, so
// the eye passes are little more than their clears and the frame time is
// mostly the mode's own combination.
void stereoFrames(benchmark::State& run, bool bare) {
    NPnode* grid = npStateGet()->root_list[2];
    const int hide = grid->hide, texture = grid->texture_id;
    if (bare) {
        grid->hide = 1;
        grid->texture_id = 0;
    }
    const auto mode = static_cast<NPstereoMode>(run.range(0));
    run.SetLabel(npStereoModeKey(mode));
    if (mode == kNPstereoQuadBuffer && !npStereoQuadOffered()) {
        run.SkipWithError("no stereo buffers on this display");
        grid->hide = hide;
        grid->texture_id = texture;
        return;
    }
    g_head->view.mode = mode;
    npStereoViewApply(g_head);
    for (auto _ : run) {
        npStereoIdle();
        npStereoFrameDraw(g_head);
        glFinish();
    }
    grid->hide = hide;
    grid->texture_id = texture;
}

void BM_StereoFrame(benchmark::State& run) { stereoFrames(run, false); }
void BM_StereoFrameBare(benchmark::State& run) { stereoFrames(run, true); }

NPrgbImage picture(int width, int height, int seed) {
    NPrgbImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
    for (size_t i = 0; i < image.rgb.size(); ++i) image.rgb[i] = static_cast<uint8_t>(i * 7 + seed);
    return image;
}

void BM_StereoComposePicture(benchmark::State& run) {
    const auto mode = static_cast<NPstereoMode>(run.range(0));
    run.SetLabel(npStereoModeKey(mode));
    int lw, lh, rw, rh;
    npStereoEyeImageSize(mode, kWidth, kHeight, kNPeyeLeft, &lw, &lh);
    npStereoEyeImageSize(mode, kWidth, kHeight, kNPeyeRight, &rw, &rh);
    const NPrgbImage left = picture(lw, lh, 1);
    const NPrgbImage right = picture(rw, rh, 2);
    NPrgbImage frame;
    for (auto _ : run) {
        npStereoCompose(mode, left, right, kWidth, kHeight, &frame);
        benchmark::DoNotOptimize(frame.rgb.data());
    }
}

void everyMode(benchmark::internal::Benchmark* b) {
    for (int mode = 0; mode < kNPstereoModeCount; ++mode) b->Arg(mode);
}

BENCHMARK(BM_StereoFrame)->Apply(everyMode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StereoFrameBare)->Apply(everyMode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StereoComposePicture)->Apply(everyMode)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    NPstate* state = npStateNew();
    if (!state) return 1;
    npInputStateInit(state);
    npWindowInit(state);
    if (npStereoStartup() != 0) return 1;
    g_head = npHeadTrackingGet();
    npStereoReshape(kWidth, kHeight);
    std::printf("stereo_compose_bench: %dx%d, %s\n", kWidth, kHeight,
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
