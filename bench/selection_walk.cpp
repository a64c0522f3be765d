// Selection walk benchmark: one node-level command applied through the
// dispatcher to every selected node of a scene near the node limit.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "app/startup.h"
#include "scene/commands.h"
#include "scene/node_store.h"

namespace {

// A scene of `roots` pin roots with `children` child pins each, all selected,
// with a selected pin root active so node-level commands walk every tree.
NPstate* npSelectedScene(int roots, int children) {
    // The store reports as it builds; keep that out of the results.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) dup2(null_fd, STDOUT_FILENO);
    NPstate* state = npStateNew();
    for (int r = 0; r < roots; ++r) {
        NPnode* root = npNodeNew(state, nullptr, kNPnodePin);
        for (int c = 0; c < children; ++c) npNodeNew(state, root, kNPnodePin);
    }
    npCommand(state, kNPcmdSelectAll);
    std::fflush(stdout);
    if (saved >= 0) dup2(saved, STDOUT_FILENO);
    if (saved >= 0) close(saved);
    if (null_fd >= 0) close(null_fd);
    return state;
}

void BM_SelectionWalk(benchmark::State& bench) {
    NPstate* state = npSelectedScene(static_cast<int>(bench.range(0)), 255);
    for (auto _ : bench) {
        npCommand(state, kNPcmdPointSize);  // silent, so the walk itself is timed
        benchmark::DoNotOptimize(state->active_node);
    }
    bench.SetItemsProcessed(bench.iterations() * state->node_count);
    npStateFree(state);
}
BENCHMARK(BM_SelectionWalk)->Arg(64)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
