// Bounds upkeep benchmark: the CPU time npDrawBoundsUpdate takes once a
// draw over the big scenes of cull_bench (50,000 and 262,143 nodes), with
// no display: for a scene that stands still, and after a frame of the node
// update, in which the sample scenes' turning trees move (the update itself
// is not timed). Reports the time per call; take the median of repetitions.
//
// Run: taskset -c 2 build/bench/bounds_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <map>

#include "anim/node_update.h"
#include "app/startup.h"
#include "bench_support.h"
#include "big_scene.h"
#include "render/draw_bounds.h"

namespace {

// One state per scene size, built on first use and kept for the process.
NPstate* sceneOf(int nodes) {
    static std::map<int, NPstate*> states;
    NPstate*& state = states[nodes];
    if (state == nullptr) {
        npBenchQuietly([&] {
            state = npStateNew();
            if (state != nullptr) npBigSceneBuild(state, nodes);
        });
        if (state != nullptr) npDrawBoundsUpdate(state);
    }
    return state;
}

void BM_BoundsStillScene(benchmark::State& bench) {
    NPstate* state = sceneOf(int(bench.range(0)));
    if (state == nullptr) return bench.SkipWithError("no state");
    for (auto _ : bench) npDrawBoundsUpdate(state);
    bench.counters["nodes"] = state->node_count;
}

void BM_BoundsAfterAFrame(benchmark::State& bench) {
    NPstate* state = sceneOf(int(bench.range(0)));
    if (state == nullptr) return bench.SkipWithError("no state");
    for (auto _ : bench) {
        bench.PauseTiming();
        npBenchQuietly([&] { npNodesUpdate(state); });
        bench.ResumeTiming();
        npDrawBoundsUpdate(state);
    }
    bench.counters["nodes"] = state->node_count;
}

}  // namespace

BENCHMARK(BM_BoundsStillScene)->Arg(50000)->Arg(kNPnodeMax - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoundsAfterAFrame)->Arg(50000)->Arg(kNPnodeMax - 1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
