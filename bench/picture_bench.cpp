// Picture benchmark: what `quor render` spends on a frame of the weather
// stations (samples/stations.csv playing TNG00001.CSV) at 1920 x 1080 on the
// off-screen context, with no display: the frame drawn and read back, and
// the same with its PNG written (a --png-dir film's frame). Then, once, the
// wall time of the whole `quor render` of a 1440-frame film of that scene
// (the 24-second channel loop at 60 fps) through ffmpeg. The window's own
// frame rate for the same scene is window_frame_bench. Run from the build
// folder (the samples and textures are found there):
//   cd build && taskset -c 2 ./bench/picture_bench --benchmark_repetitions=5
//   --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/frame.h"
#include "app/frame_pipeline.h"
#include "app/gl_scene.h"
#include "app/startup.h"
#include "io/channel_file.h"
#include "io/picture.h"
#include "io/table_file.h"
#include "io/text_buffer.h"
#include "io/textures.h"
#include "platform/offscreen_gl.h"
#include "render/display_lists.h"
#include "render/frame_capture_gl.h"

extern char** environ;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The stations scene on an off-screen context, playing its channels, set up
// as `quor render` sets it up; made once for the whole run.
struct Headless {
    NPstate* state = nullptr;
    NPoffscreen* offscreen = nullptr;
    bool ready = false;
};

Headless& headless() {
    static Headless h = [] {
        Headless made;
        std::string error;
        made.state = npStateNew();
        made.offscreen = npOffscreenNew(kWidth, kHeight, &error);
        if (!made.state || !made.offscreen) {
            std::fprintf(stderr, "no off-screen context: %s\n", error.c_str());
            return made;
        }
        npInputStateInit(made.state);
        npDisplayListsBuild();
        npTexturesLoad(made.state);
        static NPglScene scene{};
        npGlInit(&scene);
        FILE* table = std::fopen("samples/stations.csv", "rb");
        FILE* channels = std::fopen("TNG00001.CSV", "rb");
        if (!table || !channels) {
            std::fprintf(stderr, "run from the build folder: samples/stations.csv or TNG00001.CSV missing\n");
            return made;
        }
        npFileLoadStream(made.state, table);
        NPtextBuffer buffer{};
        if (npFileReadWhole(channels, "TNG00001.CSV", kNPchannelFileLimit, &buffer)) {
            npChannelParse(made.state, buffer.data, static_cast<long>(buffer.length));
            std::fclose(channels);
        }
        npTextBufferFree(&buffer);
        npProjectionSet(made.state, kWidth, kHeight);
        made.ready = true;
        return made;
    }();
    return h;
}

void BM_HeadlessFrame(benchmark::State& bench) {
    Headless& h = headless();
    if (!h.ready) {
        bench.SkipWithError("no scene");
        return;
    }
    NPpicture picture;
    for (auto _ : bench) {
        npSceneRender(h.state);
        npFrameRead(GL_COLOR_ATTACHMENT0, kWidth, kHeight, &picture);
        benchmark::DoNotOptimize(picture.rgb.data());
    }
    bench.counters["fps"] = benchmark::Counter(static_cast<double>(bench.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_HeadlessFramePng(benchmark::State& bench) {
    Headless& h = headless();
    if (!h.ready) {
        bench.SkipWithError("no scene");
        return;
    }
    const std::string path = "/tmp/quor-picture-bench-" + std::to_string(getpid()) + ".png";
    NPpicture picture;
    std::string error;
    for (auto _ : bench) {
        npSceneRender(h.state);
        npFrameRead(GL_COLOR_ATTACHMENT0, kWidth, kHeight, &picture);
        npPngWrite(path, picture, &error);
    }
    std::filesystem::remove(path);
    bench.counters["fps"] = benchmark::Counter(static_cast<double>(bench.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessFramePng)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The whole command: start-up, 1440 frames drawn and read back, ffmpeg
// encoding them (on its own threads), the film put in place.
void BM_Film1440(benchmark::State& bench) {
    const std::string quor = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "quor";
    const std::string film = "/tmp/quor-film-bench-" + std::to_string(getpid()) + ".mp4";
    const char* argv[] = {quor.c_str(), "render",       "samples/stations.csv",
                          "--channels", "TNG00001.CSV", "--size",
                          "1920x1080",  "--frames",     "1440",
                          "--movie",    film.c_str(),   nullptr};
    for (auto _ : bench) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        int status = -1;
        if (posix_spawn(&pid, quor.c_str(), &actions, nullptr, const_cast<char* const*>(argv), environ) == 0)
            waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
        if (status != 0) bench.SkipWithError("quor render failed");
    }
    std::filesystem::remove(film);
    bench.counters["film_fps"] =
        benchmark::Counter(1440.0 * static_cast<double>(bench.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Film1440)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
