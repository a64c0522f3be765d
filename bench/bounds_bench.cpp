// Bounds upkeep benchmark: the CPU time npDrawBoundsUpdate takes once a
// draw over the big scenes of cull_bench (50,000 and 262,143 nodes), with
// no display: for a scene that stands still, and after a frame of the node
// update, in which the sample scenes' turning trees move (the update itself
// is not timed), and the update and the bounds of that frame together: the
// frame's CPU work outside the draw. Each after-a-frame run also runs on the
// calling thread alone ("OneThread"), beside the default, which shares the
// work among the threads the process may run on. Reports the time per call;
// take the median of repetitions.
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

// threads: 0 for the default, as many as the work is worth.
void boundsAfterAFrame(benchmark::State& bench, int threads) {
    NPstate* state = sceneOf(int(bench.range(0)));
    if (state == nullptr) return bench.SkipWithError("no state");
    for (auto _ : bench) {
        bench.PauseTiming();
        npBenchQuietly([&] { npNodesUpdateThreads(state, threads); });
        bench.ResumeTiming();
        npDrawBoundsUpdateThreads(state, threads);
    }
    bench.counters["nodes"] = state->node_count;
}

void updateAndBounds(benchmark::State& bench, int threads) {
    NPstate* state = sceneOf(int(bench.range(0)));
    if (state == nullptr) return bench.SkipWithError("no state");
    for (auto _ : bench) {
        npBenchQuietly([&] { npNodesUpdateThreads(state, threads); });
        npDrawBoundsUpdateThreads(state, threads);
    }
    bench.counters["nodes"] = state->node_count;
}

void BM_BoundsAfterAFrame(benchmark::State& b) { boundsAfterAFrame(b, 0); }
void BM_BoundsAfterAFrameOneThread(benchmark::State& b) { boundsAfterAFrame(b, 1); }
void BM_UpdateAndBounds(benchmark::State& b) { updateAndBounds(b, 0); }
void BM_UpdateAndBoundsOneThread(benchmark::State& b) { updateAndBounds(b, 1); }

}  // namespace

BENCHMARK(BM_BoundsStillScene)->Arg(50000)->Arg(kNPnodeMax - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoundsAfterAFrame)->Arg(50000)->Arg(kNPnodeMax - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoundsAfterAFrameOneThread)->Arg(50000)->Arg(kNPnodeMax - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateAndBounds)->Arg(50000)->Arg(kNPnodeMax - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateAndBoundsOneThread)->Arg(50000)->Arg(kNPnodeMax - 1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
