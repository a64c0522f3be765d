// Window frame benchmark: the window's own frame of the weather stations
// (samples/stations.csv playing TNG00001.CSV) at 1920 x 1080, as the plain
// path draws it (npSceneRender) and shows it (buffer swap), without the
// 16 ms pacing the display callback adds, beside picture_bench's off-screen
// frame of the same scene. Needs a display at least 1920 x 1080; run from
// the build folder:
//   cd build && xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX"
//     taskset -c 2 ./bench/window_frame_bench --benchmark_repetitions=5
// (one line).
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <cstdio>

#include "app/frame_pipeline.h"
#include "app/gl_scene.h"
#include "app/startup.h"
#include "io/channel_file.h"
#include "io/table_file.h"
#include "io/text_buffer.h"
#include "io/textures.h"
#include "render/display_lists.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

NPstate* windowScene() {
    static NPstate* state = [] {
        int argc = 1;
        char name[] = "window_frame_bench";
        char* argv[] = {name, nullptr};
        glutInit(&argc, argv);
        glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
        glutInitWindowSize(kWidth, kHeight);
        glutCreateWindow("Quor");
        glutDisplayFunc([] {});
        glutMainLoopEvent();
        NPstate* made = npStateNew();
        npInputStateInit(made);
        npDisplayListsBuild();
        npTexturesLoad(made);
        static NPglScene scene{};
        npGlInit(&scene);
        FILE* table = std::fopen("samples/stations.csv", "rb");
        FILE* channels = std::fopen("TNG00001.CSV", "rb");
        if (!table || !channels) return static_cast<NPstate*>(nullptr);
        npFileLoadStream(made, table);
        NPtextBuffer buffer{};
        if (npTextBufferReadReported(&buffer, channels, "no memory\n")) {
            npChannelParse(made, buffer.data, static_cast<long>(buffer.length));
            std::fclose(channels);
        }
        npTextBufferFree(&buffer);
        npProjectionSet(made, kWidth, kHeight);
        return made;
    }();
    return state;
}

void BM_WindowFrame(benchmark::State& bench) {
    NPstate* state = windowScene();
    if (!state) {
        bench.SkipWithError("run from the build folder");
        return;
    }
    for (auto _ : bench) {
        npSceneRender(state);
        glutSwapBuffers();
        glFinish();
    }
    bench.counters["fps"] = benchmark::Counter(static_cast<double>(bench.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WindowFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
