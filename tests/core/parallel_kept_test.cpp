// Kept parallel runs: every task runs once in every run, whether the run
// gets the process's kept crew or (while another caller or the task's own
// run holds it) threads of its own, and an exception from a task reaches
// the caller.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/parallel.h"

namespace {

// Runs of many sizes back to back from `callers` threads at once: each
// task of each run once, whichever of them holds the crew.
void everyTaskOnce(int callers) {
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int c = 0; c < callers; ++c) {
        threads.emplace_back([&, c] {
            for (int round = 0; round < 150; ++round) {
                const int count = (round + c) % 31 == 0 ? 0 : 1 + (round * 7 + c) % 400;
                const int asked = 1 + round % (kNPparallelThreadsMax + 2);
                std::vector<std::atomic<int>> runs(400);
                npParallelRunKept(count, asked, [&](int k) { ++runs[static_cast<size_t>(k)]; });
                for (int k = 0; k < 400; ++k) wrong += runs[static_cast<size_t>(k)].load() != (k < count ? 1 : 0);
                std::vector<std::atomic<int>> items(900);
                npParallelSlicesKept(static_cast<size_t>(count) * 2, 1 + round % 17,
                                     [&](int, size_t begin, size_t end) {
                                         for (size_t i = begin; i < end; ++i) ++items[i];
                                     });
                for (int i = 0; i < 900; ++i) wrong += items[static_cast<size_t>(i)].load() != (i < 2 * count ? 1 : 0);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0) << callers << " callers";
}

TEST(ParallelKept, EveryTaskRunsOnceInEveryRun) {
    everyTaskOnce(1);
    everyTaskOnce(3);
    // A run started from a task of a kept run (which holds the crew).
    std::vector<std::atomic<int>> runs(8 * 50);
    npParallelRunKept(8, 4, [&](int outer) {
        npParallelRunKept(50, 4, [&](int k) { ++runs[static_cast<size_t>(outer * 50 + k)]; });
    });
    for (const std::atomic<int>& ran : runs) EXPECT_EQ(ran.load(), 1);
}

TEST(ParallelKept, AnExceptionFromATaskReachesTheCaller) {
    for (int threads : {1, 4}) {
        EXPECT_THROW(npParallelRunKept(64, threads,
                                       [](int k) {
                                           if (k == 17) throw std::runtime_error("task 17");
                                       }),
                     std::runtime_error);
        // The crew serves the next run as before.
        std::atomic<int> ran{0};
        npParallelRunKept(64, threads, [&](int) { ++ran; });
        EXPECT_EQ(ran.load(), 64);
    }
}

}  // namespace
