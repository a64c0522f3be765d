// Parallel runs: std::thread workers that take task numbers from one atomic
// counter, joined before the run returns.
#include "platform/parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

int npParallelThreads() {
    int threads = static_cast<int>(std::thread::hardware_concurrency());
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        const int usable = CPU_COUNT(&allowed);
        if (threads <= 0 || usable < threads) threads = usable;
    }
    return std::clamp(threads, 1, kNPparallelThreadsMax);
}

int npParallelThreadsFor(size_t work, size_t per_thread) {
    if (per_thread == 0 || work < 2 * per_thread) return 1;
    const size_t fill = work / per_thread;
    return static_cast<int>(std::min(fill, static_cast<size_t>(npParallelThreads())));
}

void npParallelRun(int count, int threads, const std::function<void(int)>& task) {
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr first_error;
    std::mutex error_lock;
    const auto work = [&] {
        while (!failed.load(std::memory_order_relaxed)) {
            const int k = next.fetch_add(1);
            if (k >= count) return;
            try {
                task(k);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(error_lock);
                if (!first_error) first_error = std::current_exception();
                failed = true;
            }
        }
    };
    std::vector<std::thread> helpers;
    const int helper_count = std::min(threads, count) - 1;
    if (helper_count > 0) {
        try {
            helpers.reserve(static_cast<size_t>(helper_count));
            for (int i = 0; i < helper_count; ++i) helpers.emplace_back(work);
        } catch (const std::exception&) {
            // Fewer threads (or none) than asked: the started ones and this
            // one take every task.
        }
    }
    work();
    for (std::thread& helper : helpers) helper.join();
    if (first_error) std::rethrow_exception(first_error);
}

int npParallelSliceCount(size_t work, size_t per_thread) {
    const int threads = npParallelThreadsFor(work, per_thread);
    return threads <= 1 ? 1 : 4 * threads;
}

void npParallelSlices(size_t count, int slices, const std::function<void(int, size_t, size_t)>& part) {
    const auto n = static_cast<size_t>(slices);
    npParallelRun(slices, std::min(slices, npParallelThreads()), [&](int k) {
        const auto at = static_cast<size_t>(k);
        part(k, count * at / n, count * (at + 1) / n);
    });
}
