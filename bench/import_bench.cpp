// Data import benchmark: a deterministic data table of 250,000 rows and 12
// columns (10,000 trees of 25 rings: tree, ring, lat, lon and eight numeric
// columns, about 17 MB) imported into the scene (read, map, create the
// nodes), beside pandas.read_csv of the same file plus the same grouping in
// the same run; libcsv's parse of the file for the choice of reader; the
// whole `quor import -o` with its save; and the peak memory of an import
// above the scene's own. Reports medians.
//
// Run: taskset -c 0-3 build/bench/import_bench [runs]   (python: QUOR_PYTHON, default /usr/bin/python3)
//      (the import reads, converts and makes nodes on as many threads as the
//      cores it may run on, at most 8: taskset -c 0 gives the one-core figure)
//      build/bench/import_bench --make FILE   writes the data table only
//      build/bench/import_bench --once FILE   one import into a fresh scene
//      build/bench/import_bench --nodes       the same trees made without data, one by one
//      build/bench/import_bench --batch       the same trees made without data in one batch (the store's share)
// Each import runs in a fresh process of this program (--once), so its
// memory figures are its own.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "bench_support.h"
#include "io/data_import.h"
#include "platform/parallel.h"
#include "platform/spawn.h"
#include "scene/node_store.h"
#include "scene/scene_key.h"
#include "scene/state.h"

#ifdef QUOR_BENCH_LIBCSV
#include <csv.h>
#endif

namespace {

constexpr int kTrees = 10000;
constexpr int kRings = 25;

// The same bytes on every run: a fixed linear congruential sequence.
struct Sequence {
    uint64_t state = 20261222;
    double next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    }
};

void makeTable(const std::string& path) {
    Sequence random;
    std::string text = "tree,ring,lat,lon,v1,v2,v3,v4,v5,v6,v7,v8\n";
    text.reserve(18u << 20);
    char row[160];
    for (int t = 0; t < kTrees; ++t) {
        const double lat = -60.0 + 130.0 * random.next(), lon = -180.0 + 360.0 * random.next();
        for (int k = 0; k < kRings; ++k) {
            const int ring = (k * 7 + t) % kRings + 1;  // rings out of order inside each tree
            int n = std::snprintf(row, sizeof row, "T%05d,%d,%.3f,%.3f", t, ring, lat, lon);
            for (int v = 0; v < 8; ++v) n += std::snprintf(row + n, sizeof row - n, ",%.1f", 100.0 * random.next());
            row[n++] = '\n';
            text.append(row, static_cast<size_t>(n));
        }
    }
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return;
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
}

NPdataMapping benchMapping() {
    NPdataMapping mapping;
    mapping.role[kNProleTree] = "tree";
    mapping.role[kNProleRing] = "ring";
    mapping.role[kNProleLat] = "lat";
    mapping.role[kNProleLon] = "lon";
    mapping.role[kNProleSize] = "v1";
    mapping.role[kNProleColor] = "v2";
    mapping.role[kNProleThickness] = "v3";
    return mapping;
}

// --once FILE: one import into a fresh start-up scene. Prints
// "seconds read_seconds peak_kb after_kb before_kb nodes".
int importOnce(const std::string& file) {
    NPstate* state = nullptr;
    npBenchQuietly([&] { state = npStateNew(); });
    const long before = npBenchStatusKb("VmRSS");
    npBenchResetPeak();
    double seconds = 0, read_seconds = 0;
    bool done = false;
    {
        NPdataTable table;
        NPsceneKey key;
        std::vector<std::string> notes;
        std::string error;
        const double start = npBenchNow();
        done = npDataReadFile(&table, file, file, benchMapping().read, &error);
        read_seconds = npBenchNow() - start;
        done = done && npDataImport(state, &table, benchMapping(), "scene.csv", &key, &notes, &error);
        seconds = npBenchNow() - start;
        if (!done) std::fprintf(stderr, "%s\n", error.c_str());
    }
    const long peak = npBenchStatusKb("VmHWM");
    const long after = npBenchStatusKb("VmRSS");
    std::printf("%.6f %.6f %ld %ld %ld %d\n", seconds, read_seconds, peak, after, before, state->node_count);
    return done ? 0 : 1;
}

// --nodes: the import's trees and rings made empty in a fresh scene, the
// floor the node store sets under any import. Prints the seconds.
int nodesOnly() {
    NPstate* state = nullptr;
    npBenchQuietly([&] { state = npStateNew(); });
    const double start = npBenchNow();
    for (int t = 0; t < kTrees; ++t) {
        NPnode* root = npNodeNew(state, nullptr, kNPnodePin);
        for (int k = 0; k < kRings; ++k) npNodeNew(state, root, kNPnodePin);
    }
    std::printf("%.6f\n", npBenchNow() - start);
    return 0;
}

// --batch: the same trees made empty in one batch, as the import makes its
// trees: the store's share of the import itself. Prints the seconds.
int nodesInABatch() {
    NPstate* state = nullptr;
    npBenchQuietly([&] { state = npStateNew(); });
    const std::vector<int> rings(kTrees, kRings);
    const double start = npBenchNow();
    const bool made = npNodeNewPinTrees(state, rings, [](int, int, NPnode*) {});
    std::printf("%.6f\n", npBenchNow() - start);
    return made && state->node_count == 7 + kTrees * (1 + kRings) ? 0 : 1;
}

#ifdef QUOR_BENCH_LIBCSV
// libcsv's parse of the file (read included), with callbacks that only
// count: the least a reader built on it would spend.
double libcsvSeconds(const std::string& file, long* fields) {
    const double start = npBenchNow();
    std::FILE* in = std::fopen(file.c_str(), "rb");
    std::vector<char> text(std::filesystem::file_size(file));
    const size_t got = std::fread(text.data(), 1, text.size(), in);
    std::fclose(in);
    csv_parser parser;
    csv_init(&parser, CSV_APPEND_NULL);
    struct Count {
        long fields = 0, rows = 0;
    } count;
    csv_parse(
        &parser, text.data(), got, [](void*, size_t, void* c) { ++static_cast<Count*>(c)->fields; },
        [](int, void* c) { ++static_cast<Count*>(c)->rows; }, &count);
    csv_fini(
        &parser, [](void*, size_t, void* c) { ++static_cast<Count*>(c)->fields; },
        [](int, void* c) { ++static_cast<Count*>(c)->rows; }, &count);
    csv_free(&parser);
    *fields = count.fields;
    return npBenchNow() - start;
}
#endif

std::vector<double> linesOf(const std::string& output) {
    std::vector<double> values;
    std::istringstream lines(output);
    for (double v; lines >> v;) values.push_back(v);
    return values;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--once") == 0) return importOnce(argv[2]);
    if (argc >= 2 && std::strcmp(argv[1], "--nodes") == 0) return nodesOnly();
    if (argc >= 2 && std::strcmp(argv[1], "--batch") == 0) return nodesInABatch();
    if (argc >= 3 && std::strcmp(argv[1], "--make") == 0) {
        makeTable(argv[2]);
        return 0;
    }
    const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 5;
    const char* python = std::getenv("QUOR_PYTHON") ? std::getenv("QUOR_PYTHON") : "/usr/bin/python3";
    const auto program_folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const std::string quor = (program_folder.parent_path() / "quor").string();
    const std::string pandas_script = (std::filesystem::path(__FILE__).parent_path() / "import_pandas.py").string();

    char folder_pattern[] = "/tmp/quor-import-bench-XXXXXX";
    if (!mkdtemp(folder_pattern)) return 1;
    const std::string folder = folder_pattern;
    const std::string file = folder + "/data.csv";
    makeTable(file);
    const double file_mb = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    std::printf("data table: %.1f MB, %d rows of 12 columns, %d trees of %d rings\n", file_mb, kTrees * kRings, kTrees,
                kRings);

    // Side by side: each round runs one import, one pandas run and one whole
    // command, so the machine's noise falls on all three alike.
    std::vector<double> import_times, read_times, pandas_times, command_times, libcsv_times, node_times, batch_times;
    double overhead_mb = 0, scene_mb = 0;
    int nodes = 0;
    const std::string scene = folder + "/scene.csv";
    for (int run = 0; run < runs; ++run) {
        const char* const once_argv[] = {"/proc/self/exe", "--once", file.c_str(), nullptr};
        std::string output;
        if (npSpawnCapture(once_argv, &output) != 0) {
            std::printf("import run failed\n");
            return 1;
        }
        double seconds, read_seconds;
        long peak, after, before;
        std::sscanf(output.c_str(), "%lf %lf %ld %ld %ld %d", &seconds, &read_seconds, &peak, &after, &before, &nodes);
        import_times.push_back(seconds);
        read_times.push_back(read_seconds);
        overhead_mb = std::max(overhead_mb, static_cast<double>(peak - after) * 1024 / 1e6);
        scene_mb = static_cast<double>(after - before) * 1024 / 1e6;

        const char* const nodes_argv[] = {"/proc/self/exe", "--nodes", nullptr};
        std::string nodes_output;
        if (npSpawnCapture(nodes_argv, &nodes_output) == 0) node_times.push_back(std::atof(nodes_output.c_str()));
        const char* const batch_argv[] = {"/proc/self/exe", "--batch", nullptr};
        std::string batch_output;
        if (npSpawnCapture(batch_argv, &batch_output) == 0) batch_times.push_back(std::atof(batch_output.c_str()));

        const std::string one = "1";
        const char* const python_argv[] = {python, pandas_script.c_str(), file.c_str(), one.c_str(), nullptr};
        std::string python_output;
        if (npSpawnCapture(python_argv, &python_output) == 0) {
            for (double v : linesOf(python_output)) pandas_times.push_back(v);
        }

        const char* const command_argv[] = {quor.c_str(),  "import", file.c_str(), "--tree",      "tree",
                                            "--ring",      "ring",   "--lat",      "lat",         "--lon",
                                            "lon",         "--size", "v1",         "--color",     "v2",
                                            "--thickness", "v3",     "-o",         scene.c_str(), nullptr};
        std::string command_output;
        const double start = npBenchNow();
        const int status = npSpawnCapture(command_argv, &command_output);
        command_times.push_back(npBenchNow() - start);
        if (status != 0) {
            std::printf("quor import failed (%d):\n%s\n", status, command_output.c_str());
            return 1;
        }
#ifdef QUOR_BENCH_LIBCSV
        long fields = 0;
        libcsv_times.push_back(libcsvSeconds(file, &fields));
        if (fields != 12L * (kTrees * kRings + 1)) std::printf("libcsv read %ld fields\n", fields);
#endif
    }
    const double scene_file_mb = static_cast<double>(std::filesystem::file_size(scene)) / 1e6;

    const double into_scene = npBenchMedian(import_times);
    std::printf("into the scene (read, map, create %d nodes): median %.3f s   goal 0.1 s\n", nodes, into_scene);
    std::printf("  of which reading the table (the program's reader): median %.3f s\n", npBenchMedian(read_times));
    std::printf("  the same trees made empty, the node store alone: median %.3f s\n", npBenchMedian(node_times));
    std::printf("  the same trees made empty in one batch, as the import makes them: median %.3f s\n",
                npBenchMedian(batch_times));
    if (!libcsv_times.empty())
        std::printf("  libcsv reading the same file, callbacks that only count: median %.3f s\n",
                    npBenchMedian(libcsv_times));
    if (!pandas_times.empty()) {
        std::printf("pandas.read_csv + the same grouping: median %.3f s   import is %.1f x faster   goal 2 x\n",
                    npBenchMedian(pandas_times), npBenchMedian(pandas_times) / into_scene);
    } else {
        std::printf("pandas: not run (%s without pandas?)\n", python);
    }
    std::printf("whole quor import -o (%.0f MB written, fsync and rename): median %.3f s   goal 0.8 s\n", scene_file_mb,
                npBenchMedian(command_times));
    std::printf("import peak memory above the scene's own: %.1f MB = %.2f x file   goal 2 x\n", overhead_mb,
                overhead_mb / file_mb);
    std::printf("threads a large import uses: %d\n", npParallelThreads());
    std::printf("the scene's own memory: %.1f MB\n", scene_mb);
    std::filesystem::remove_all(folder);
    return 0;
}
