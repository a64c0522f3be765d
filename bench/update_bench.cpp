// Node update benchmark: one npNodesUpdate over a full store (262,143 nodes),
// for sample trees built in file order, the same trees saved as a node table
// and loaded back, the trees built in random order, wide trees filled in
// random order, and one deep chain. Some nodes are bound to channels and some
// move. Reports the time per call (take the median of the repetitions) and
// the heap allocations per call, counted by replacing malloc for this program
// only. The floor runs read one value from each cache line the update uses,
// node after node, and nothing else: the memory cost alone. A change to the
// links makes the next call rebuild the walk's order; the last run measures
// that call. The "OneThread" runs take the same update on the calling thread
// alone, beside the default, which shares the pin trees' steps among the
// threads the process may run on.
//
// Run: taskset -c 2 build/bench/update_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
//
// Sections: allocation counter, scenes, runs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "anim/node_update.h"
#include "app/startup.h"
#include "io/table_file.h"
#include "scene/node_store.h"

// ---------------------------------------------------------------------------
// Allocation counter: every heap allocation of the process goes through here.
// ---------------------------------------------------------------------------

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
}

namespace {
long long g_allocations = 0;
}

extern "C" {
void* malloc(size_t size) {
    ++g_allocations;
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    ++g_allocations;
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size) {
    ++g_allocations;
    return __libc_realloc(pointer, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    ++g_allocations;
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    ++g_allocations;
    *out = __libc_memalign(alignment, size);
    return *out ? 0 : 12;  // ENOMEM
}
void free(void* pointer) { __libc_free(pointer); }
}

// ---------------------------------------------------------------------------
// Scenes
// ---------------------------------------------------------------------------

namespace {

// The eight-pin sample branch under a root, as (parent slot, colour) with
// slot 0 the root and slot k the k-th node made.
struct NPbranchPin {
    int parent;
    int color_index;
};
constexpr NPbranchPin kNPsampleBranch[8] = {
    {0, 14}, {1, 1}, {1, 14}, {1, 1}, {1, 2}, {5, 1}, {5, 3}, {7, 4},
};

// Every third node turns, every fifth drifts, every seventh grows a little,
// every eleventh plays a channel back.
void npBenchNodeDress(NPnode* node, int serial) {
    if (serial % 3 == 0) node->rotate_rate = {0.3f, 1.0f, -0.5f};
    if (serial % 5 == 0) node->translate_rate = {0.01f, -0.02f, 0.0f};
    if (serial % 7 == 0) node->scale_rate = {0.0001f, 0.0001f, 0.0001f};
    if (serial % 11 == 0) node->channel = {1 + serial % 27, 0, 0};
    if (serial % 13 == 0) node->channel.y = 3;
}

NPstate* npBenchState() {
    static NPstate* state = npStateNew();
    return state;
}

// Starts again from the initial scene, leaving the earlier scene's nodes
// unreleased: each scene runs once per process.
NPstate* npBenchReset() {
    NPstate* state = npBenchState();
    npSceneInit(state);
    state->channel_sample_count = 1000;
    for (int c = 0; c < 30; ++c)
        for (int s = 0; s < 1000; ++s)
            state->channel_store[c * kNPchannelSampleMax + s] = static_cast<float>(c + s % 17);
    return state;
}

bool npBenchFull(const NPstate* state) { return state->node_count >= kNPnodeMax - 1; }

// A pending sample branch: its root and the nodes made so far.
struct NPbranchBuild {
    NPnode* slot[9];
    int made;
};

// Sample trees of one root and `branches` sample branches each, until the
// store is full. In file order each tree is made whole before the next; in
// random order every node goes under a tree chosen at random, so records of
// one tree lie scattered over memory as they do after editing a scene.
void npBenchSampleTrees(NPstate* state, int branches, bool random_order) {
    std::vector<NPbranchBuild> pending;
    int serial = 0;
    const int roots = (kNPnodeMax - state->node_count) / (1 + 8 * branches) + 1;
    for (int r = 0; r < roots && !npBenchFull(state); ++r) {
        NPnode* root = npNodeNew(state, nullptr, kNPnodePin);
        if (!root) break;
        npBenchNodeDress(root, serial++);
        for (int b = 0; b < branches; ++b) pending.push_back({{root}, 0});
        if (random_order) continue;
        for (NPbranchBuild& branch : pending) {
            for (; branch.made < 8 && !npBenchFull(state); ++branch.made) {
                const NPbranchPin& pin = kNPsampleBranch[branch.made];
                NPnode* node = npNodeNew(state, branch.slot[pin.parent], kNPnodePin);
                if (!node) return;
                node->color_index = pin.color_index;
                npBenchNodeDress(node, serial++);
                branch.slot[branch.made + 1] = node;
            }
        }
        pending.clear();
    }
    std::mt19937 random(20261222);
    while (!pending.empty() && !npBenchFull(state)) {
        const size_t pick = random() % pending.size();
        NPbranchBuild& branch = pending[pick];
        const NPbranchPin& pin = kNPsampleBranch[branch.made];
        NPnode* node = npNodeNew(state, branch.slot[pin.parent], kNPnodePin);
        if (!node) return;
        node->color_index = pin.color_index;
        npBenchNodeDress(node, serial++);
        branch.slot[++branch.made] = node;
        if (branch.made == 8) {
            pending[pick] = pending.back();
            pending.pop_back();
        }
    }
}

// Wide trees: roots of 266 children, each child filled with grandchildren
// chosen at random until the store is full.
void npBenchWideTrees(NPstate* state) {
    std::vector<NPnode*> parents;
    int serial = 0;
    while (parents.size() < 4 * kNPnodeChildMax) {
        NPnode* root = npNodeNew(state, nullptr, kNPnodePin);
        if (!root) return;
        for (int c = 0; c < kNPnodeChildMax; ++c) {
            NPnode* child = npNodeNew(state, root, kNPnodePin);
            if (!child) return;
            npBenchNodeDress(child, serial++);
            parents.push_back(child);
        }
    }
    std::mt19937 random(20261223);
    while (!npBenchFull(state) && !parents.empty()) {
        const size_t pick = random() % parents.size();
        NPnode* node = npNodeNew(state, parents[pick], kNPnodePin);
        if (!node) return;
        npBenchNodeDress(node, serial++);
        if (parents[pick]->child_count >= kNPnodeChildMax) {
            parents[pick] = parents.back();
            parents.pop_back();
        }
    }
}

// Every node under the one before: the deepest tree a file can make.
void npBenchChain(NPstate* state) {
    NPnode* node = npNodeNew(state, nullptr, kNPnodePin);
    for (int serial = 0; node && !npBenchFull(state); ++serial) {
        npBenchNodeDress(node, serial);
        node = npNodeNew(state, node, kNPnodePin);
    }
}

// The file-order sample trees saved as a node table and loaded back into the
// start-up scene: the records as the table reader lays them out.
void npBenchLoaded(NPstate* state) {
    npBenchSampleTrees(state, 16, false);
    char folder[] = "/tmp/quor_update_bench_XXXXXX";
    if (!mkdtemp(folder)) return;
    const std::string path = std::string(folder) + "/bench.csv";
    npFileSave(state, path.c_str());
    npBenchReset();
    npFileLoadStream(state, fopen(path.c_str(), "rb"));
    remove(path.c_str());
    rmdir(folder);
}

enum NPbenchScene : int {
    kNPsceneNone,
    kNPsceneFileOrder,
    kNPsceneLoaded,
    kNPsceneRandomOrder,
    kNPsceneWide,
    kNPsceneChain,
};

// The store holds one full scene at a time, so a scene is built when its
// benchmark first runs (the repetitions of one benchmark run back to back).
NPstate* npBenchScene(NPbenchScene scene) {
    static NPbenchScene current = kNPsceneNone;
    NPstate* state = npBenchState();
    if (scene == current) return state;
    current = scene;
    // The scene's console lines would drown the report.
    fflush(stdout);
    const int console = dup(STDOUT_FILENO);
    if (FILE* null_out = fopen("/dev/null", "w")) {
        dup2(fileno(null_out), STDOUT_FILENO);
        fclose(null_out);
    }
    npBenchReset();
    switch (scene) {
        case kNPsceneFileOrder: npBenchSampleTrees(state, 16, false); break;
        case kNPsceneLoaded: npBenchLoaded(state); break;
        case kNPsceneRandomOrder: npBenchSampleTrees(state, 16, true); break;
        case kNPsceneWide: npBenchWideTrees(state); break;
        case kNPsceneChain: npBenchChain(state); break;
        case kNPsceneNone: break;
    }
    // Warm once, so the first timed call is not also the first touch of memory.
    npNodesUpdate(state);
    fflush(stdout);
    if (console >= 0) {
        dup2(console, STDOUT_FILENO);
        close(console);
    }
    return state;
}

// threads: 0 for the default, as many as the scene is worth.
void npBenchUpdate(benchmark::State& bench, NPbenchScene scene, int threads = 0) {
    NPstate* state = npBenchScene(scene);
    long long allocations = 0;
    for (auto _ : bench) {
        const long long before = g_allocations;
        npNodesUpdateThreads(state, threads);
        allocations += g_allocations - before;
    }
    bench.counters["nodes"] = state->node_count;
    bench.counters["allocs_per_call"] = static_cast<double>(allocations) / bench.iterations();
}

// ---------------------------------------------------------------------------
// Runs
// ---------------------------------------------------------------------------

// The floor: one read from each cache line of the fields the update uses,
// node after node in update order, without any of the update's work.
std::vector<const NPnode*> npBenchOrder(const NPstate* state) {
    std::vector<const NPnode*> order;
    std::vector<std::pair<const NPnode*, int>> stack;
    for (int i = 1; i < state->root_count; ++i) {
        stack.push_back({state->root_list[i], 0});
        while (!stack.empty()) {
            auto& [node, next] = stack.back();
            if (node->child_list_id && next < node->child_count) {
                stack.push_back({node->child_list_id[next++], 0});
                continue;
            }
            order.push_back(node);
            stack.pop_back();
        }
    }
    return order;
}

// `span` is how many bytes from the start of each record hold those fields:
// 320 in this record; a record with its hot fields packed together would
// need some 160. Every cache line the span touches is read once, in the
// order the records lie in memory (the order the update takes the pin trees
// in) or in the walk's order.
enum class NPfloorOrder { kAddress, kWalk };

void npBenchFloor(benchmark::State& bench, NPbenchScene scene, int span, NPfloorOrder by) {
    std::vector<const NPnode*> order = npBenchOrder(npBenchScene(scene));
    if (by == NPfloorOrder::kAddress) std::sort(order.begin(), order.end());
    for (auto _ : bench) {
        float sum = 0.0f;
        for (const NPnode* node : order) {
            const auto base = reinterpret_cast<uintptr_t>(node);
            for (uintptr_t line = base & ~uintptr_t{63}; line < base + span; line += 64)
                sum += *reinterpret_cast<const float*>(line);
        }
        benchmark::DoNotOptimize(sum);
    }
    bench.counters["nodes"] = static_cast<double>(order.size());
}

constexpr NPfloorOrder kNPbyAddress = NPfloorOrder::kAddress;
void BM_FloorLoadedTable(benchmark::State& b) { npBenchFloor(b, kNPsceneLoaded, 320, kNPbyAddress); }
void BM_FloorPackedLoadedTable(benchmark::State& b) { npBenchFloor(b, kNPsceneLoaded, 160, kNPbyAddress); }
void BM_FloorSampleTreesRandomOrder(benchmark::State& b) { npBenchFloor(b, kNPsceneRandomOrder, 320, kNPbyAddress); }
void BM_FloorSampleTreesRandomOrderInWalkOrder(benchmark::State& b) {
    npBenchFloor(b, kNPsceneRandomOrder, 320, NPfloorOrder::kWalk);
}
void BM_FloorWideTreesRandomOrder(benchmark::State& b) { npBenchFloor(b, kNPsceneWide, 320, kNPbyAddress); }

void BM_UpdateSampleTreesFileOrder(benchmark::State& b) { npBenchUpdate(b, kNPsceneFileOrder); }
void BM_UpdateLoadedTable(benchmark::State& b) { npBenchUpdate(b, kNPsceneLoaded); }
void BM_UpdateLoadedTableOneThread(benchmark::State& b) { npBenchUpdate(b, kNPsceneLoaded, 1); }
void BM_UpdateSampleTreesRandomOrderOneThread(benchmark::State& b) { npBenchUpdate(b, kNPsceneRandomOrder, 1); }
void BM_UpdateSampleTreesRandomOrder(benchmark::State& b) { npBenchUpdate(b, kNPsceneRandomOrder); }
void BM_UpdateWideTreesRandomOrder(benchmark::State& b) { npBenchUpdate(b, kNPsceneWide); }
void BM_UpdateDeepChain(benchmark::State& b) { npBenchUpdate(b, kNPsceneChain); }

// The loaded table with every pin selected, as after select-all: each node
// takes the drag step as well.
void BM_UpdateLoadedTableAllSelected(benchmark::State& bench) {
    NPstate* state = npBenchScene(kNPsceneLoaded);
    auto select = [&](int selected) {
        for (int id = 1; id < kNPnodeMax; ++id)
            if (NPnode* node = state->node_by_id[id]; node && node->type == kNPnodePin) node->selected = selected;
    };
    select(1);
    for (auto _ : bench) npNodesUpdate(state);
    select(0);
}

// The first call after a node is made or deleted anywhere: the walk's order
// is built again, then the update runs.
void BM_UpdateAfterLinkChangeLoadedTable(benchmark::State& bench) {
    NPstate* state = npBenchScene(kNPsceneLoaded);
    for (auto _ : bench) {
        ++state->links_version;  // as a node made or deleted would
        npNodesUpdate(state);
    }
}

}  // namespace

BENCHMARK(BM_UpdateSampleTreesFileOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateLoadedTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateLoadedTableOneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateLoadedTableAllSelected)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorLoadedTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorPackedLoadedTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateSampleTreesRandomOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateSampleTreesRandomOrderOneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorSampleTreesRandomOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorSampleTreesRandomOrderInWalkOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateWideTreesRandomOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorWideTreesRandomOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateDeepChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateAfterLinkChangeLoadedTable)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
