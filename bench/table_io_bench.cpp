// Node table benchmark: saves and loads a table of 262,143 nodes built from
// the sample scenes, and reads the same file with pandas.read_csv in the same
// run for comparison. Reports median seconds, the peak memory of a load above
// the loaded scene's own, the time a full store takes to refuse every row of
// the same table merged into it, and checks that the table round-trips exactly.
//
// Run: build/bench/table_io_bench [runs]   (python: QUOR_PYTHON, default /usr/bin/python3)
//      build/bench/table_io_bench --save FILE   writes the table only
//      build/bench/table_io_bench --load FILE   one timed load of FILE
// Each load runs in a fresh process of this program (--load), so its memory
// figures are its own.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "bench_support.h"
#include "big_scene.h"
#include "io/table_file.h"
#include "io/table_stream.h"
#include "io/table_writer.h"
#include "platform/spawn.h"
#include "scene/commands.h"
#include "scene/node_store.h"

namespace {

constexpr int kTargetNodes = kNPnodeMax - 1;

void buildScene(NPstate* state) { npBigSceneBuild(state, kTargetNodes); }

// Rows of two tables with the id columns (1, 3, 5, 7) left out are equal.
bool sameRowsWithoutIds(const std::string& a, const std::string& b) {
    auto strip = [](const std::string& text) {
        std::string kept;
        kept.reserve(text.size());
        int column = 1;
        for (char c : text) {
            if (column != 1 && column != 3 && column != 5 && column != 7) kept += c;
            if (c == ',') ++column;
            if (c == '\n') column = 1;
        }
        return kept;
    };
    return strip(a) == strip(b);
}

std::string readWhole(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// --load FILE [--check]: one load into a fresh start-up scene. Prints
// "seconds peak_kb loaded_kb before_kb nodes same read_seconds".
int loadOnce(const std::string& file, bool check) {
    NPstate* state = nullptr;
    npBenchQuietly([&] { state = npStateNew(); });
    const std::string name =
        std::filesystem::relative(file, std::filesystem::read_symlink("/proc/self/exe").parent_path());
    const long before = npBenchStatusKb("VmRSS");
    npBenchResetPeak();
    double seconds = 0;
    npBenchQuietly([&] {
        const double start = npBenchNow();
        npFileLoad(state, name.c_str());
        seconds = npBenchNow() - start;
    });
    const long peak = npBenchStatusKb("VmHWM");
    const long loaded = npBenchStatusKb("VmRSS");
    // The share of the load that only reads the file into memory.
    std::FILE* again = std::fopen(file.c_str(), "rb");
    NPtextBuffer text{};
    const double read_start = npBenchNow();
    npTextBufferReadFile(&text, again);
    const double read_seconds = npBenchNow() - read_start;
    std::fclose(again);
    npTextBufferFree(&text);
    int same = -1;
    if (check) {
        NPtextBuffer buffer{};
        const size_t length = npMapWrite(state, &buffer);
        same = sameRowsWithoutIds(std::string(buffer.data, length), readWhole(file)) ? 1 : 0;
        npTextBufferFree(&buffer);
    }
    std::printf("%.6f %ld %ld %ld %d %d %.6f\n", seconds, peak, loaded, before, state->node_count, same, read_seconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--load") == 0) return loadOnce(argv[2], argc >= 4);
    if (argc >= 3 && std::strcmp(argv[1], "--save") == 0) {  // only writes the table, for profiling
        NPstate* state = nullptr;
        npBenchQuietly([&] {
            state = npStateNew();
            buildScene(state);
            npFileSave(state, argv[2]);
        });
        return 0;
    }
    const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 5;
    const char* python = std::getenv("QUOR_PYTHON") ? std::getenv("QUOR_PYTHON") : "/usr/bin/python3";

    char folder_pattern[] = "/tmp/quor-bench-XXXXXX";
    if (!mkdtemp(folder_pattern)) return 1;
    const std::string folder = folder_pattern;
    const std::string file = folder + "/table.csv";

    NPstate* state = nullptr;
    npBenchQuietly([&] {
        state = npStateNew();
        buildScene(state);
    });
    std::printf("scene: %d nodes in %d roots\n", state->node_count, state->root_count);

    std::vector<double> format_times, stream_times, save_times;
    const NPtableStreamOptions stream_options = npTableStreamOptions();
    for (int run = 0; run < runs; ++run) {
        NPtextBuffer buffer{};
        double start = npBenchNow();
        npMapWrite(state, &buffer);
        format_times.push_back(npBenchNow() - start);
        npTextBufferFree(&buffer);
        start = npBenchNow();
        npMapWriteStream(state, stream_options, [](const char*, size_t) { return true; });
        stream_times.push_back(npBenchNow() - start);
        npBenchQuietly([&] {
            start = npBenchNow();
            npFileSave(state, file.c_str());
            save_times.push_back(npBenchNow() - start);
        });
    }
    const double file_mb = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    std::printf("file: %.1f MB\n", file_mb);

    std::vector<double> load_times, read_times;
    double overhead_mb = 0, scene_mb = 0;
    bool exact = false;
    for (int run = 0; run < runs; ++run) {
        const char* check = run == 0 ? "--check" : nullptr;
        const char* const load_argv[] = {"/proc/self/exe", "--load", file.c_str(), check, nullptr};
        std::string output;
        if (npSpawnCapture(load_argv, &output) != 0) {
            std::printf("load run failed\n");
            return 1;
        }
        double seconds;
        long peak, loaded, before;
        int nodes, same;
        double read_seconds;
        std::sscanf(output.c_str(), "%lf %ld %ld %ld %d %d %lf", &seconds, &peak, &loaded, &before, &nodes, &same,
                    &read_seconds);
        load_times.push_back(seconds);
        read_times.push_back(read_seconds);
        overhead_mb = std::max(overhead_mb, static_cast<double>(peak - loaded) * 1024 / 1e6);
        scene_mb = static_cast<double>(loaded - before) * 1024 / 1e6;
        if (run == 0) exact = same == 1 && nodes == state->node_count;
    }

    // The scene holds every node the store can: merging its own table refuses
    // every pin row and only updates the permanent nodes.
    std::vector<double> full_times;
    const std::string name =
        std::filesystem::relative(file, std::filesystem::read_symlink("/proc/self/exe").parent_path());
    for (int run = 0; run < runs; ++run) {
        npBenchQuietly([&] {
            const double start = npBenchNow();
            npFileLoad(state, name.c_str());
            full_times.push_back(npBenchNow() - start);
        });
    }
    const int refused_rows = state->node_count - 7;

    const std::string script =
        "import sys, time, pandas\n"
        "for _ in range(int(sys.argv[2])):\n"
        "    start = time.perf_counter(); pandas.read_csv(sys.argv[1]); print(time.perf_counter() - start)\n";
    const std::string runs_text = std::to_string(runs);
    const char* const python_argv[] = {python, "-c", script.c_str(), file.c_str(), runs_text.c_str(), nullptr};
    std::string python_output;
    std::vector<double> pandas_times;
    if (npSpawnCapture(python_argv, &python_output) == 0) {
        std::istringstream lines(python_output);
        for (double seconds; lines >> seconds;) pandas_times.push_back(seconds);
    }

    std::printf("save (format only): median %.3f s\n", npBenchMedian(format_times));
    std::printf("save (format only, in slices on %d workers, as a save streams it): median %.3f s\n",
                stream_options.workers, npBenchMedian(stream_times));
    std::printf("save (npFileSave, with fsync and rename): median %.3f s   goal 0.6 s\n", npBenchMedian(save_times));
    std::printf("load (npFileLoad: read, parse, create, link): median %.3f s   goal 0.8 s\n",
                npBenchMedian(load_times));
    std::printf("  of which reading the file into memory: median %.3f s\n", npBenchMedian(read_times));
    std::printf("load peak memory above the loaded scene: %.1f MB = %.2f x file   goal 1.5 x\n", overhead_mb,
                overhead_mb / file_mb);
    std::printf("loaded scene's own memory: %.1f MB\n", scene_mb);
    // Refusing a row must cost no more than loading it: constant time each.
    std::printf(
        "merge into a full store (%d rows refused): median %.3f s = %.2f us a row   goal: under the load's %.3f s\n",
        refused_rows, npBenchMedian(full_times), npBenchMedian(full_times) * 1e6 / refused_rows,
        npBenchMedian(load_times));
    if (!pandas_times.empty()) {
        std::printf("pandas.read_csv: median %.3f s   load is %.1f x faster   goal 3 x\n", npBenchMedian(pandas_times),
                    npBenchMedian(pandas_times) / npBenchMedian(load_times));
    } else {
        std::printf("pandas.read_csv: not run (%s without pandas?)\n", python);
    }
    std::printf("round trip exact: %s\n", exact ? "yes" : "NO");
    std::filesystem::remove_all(folder);
    return exact ? 0 : 1;
}
