// Parallel runs: std::thread workers that take task numbers from one atomic
// counter, joined before the run returns; and crews, whose helpers wait on a
// condition variable between runs.
#include "platform/parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <new>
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

// ---------------------------------------------------------------------------
// Crews
// ---------------------------------------------------------------------------

struct NPparallelCrew {
    std::mutex lock;
    std::condition_variable start;   // helpers wait here for a run
    std::condition_variable finish;  // the caller waits here for the helpers
    std::vector<std::thread> helpers;
    bool stopping = false;
    // The current run, written under the lock before it begins.
    uint64_t runs = 0;  // runs begun
    int joining = 0;    // helpers 0 to joining - 1 take part
    int running = 0;    // of those, the ones not finished yet
    void (*task)(void*, int) = nullptr;
    void* context = nullptr;
    int count = 0;
    std::atomic<int> next{0};
};

namespace {

void crewTasksTake(NPparallelCrew* crew) {
    for (int k = crew->next.fetch_add(1); k < crew->count; k = crew->next.fetch_add(1)) crew->task(crew->context, k);
}

void crewHelper(NPparallelCrew* crew, int index) {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> hold(crew->lock);
    for (;;) {
        crew->start.wait(hold, [&] { return crew->stopping || crew->runs != seen; });
        if (crew->stopping) return;
        seen = crew->runs;
        if (index >= crew->joining) continue;
        hold.unlock();
        crewTasksTake(crew);
        hold.lock();
        if (--crew->running == 0) crew->finish.notify_one();
    }
}

}  // namespace

NPparallelCrew* npParallelCrewNew() {
    auto* crew = new (std::nothrow) NPparallelCrew;
    if (crew == nullptr) return nullptr;
    const int helpers = npParallelThreads() - 1;
    try {
        crew->helpers.reserve(static_cast<size_t>(helpers));
        for (int i = 0; i < helpers; ++i) crew->helpers.emplace_back(crewHelper, crew, i);
    } catch (const std::exception&) {
        // Fewer helpers (or none): the runs share out among those started.
    }
    return crew;
}

void npParallelCrewRun(NPparallelCrew* crew, int count, int threads, void (*task)(void* context, int k),
                       void* context) {
    const int helpers =
        crew == nullptr ? 0 : std::min({threads, count, static_cast<int>(crew->helpers.size()) + 1}) - 1;
    if (helpers <= 0) {
        for (int k = 0; k < count; ++k) task(context, k);
        return;
    }
    {
        const std::lock_guard<std::mutex> hold(crew->lock);
        crew->task = task;
        crew->context = context;
        crew->count = count;
        crew->next = 0;
        crew->joining = helpers;
        crew->running = helpers;
        ++crew->runs;
    }
    crew->start.notify_all();
    crewTasksTake(crew);
    std::unique_lock<std::mutex> hold(crew->lock);
    crew->finish.wait(hold, [&] { return crew->running == 0; });
}

void npParallelCrewFree(NPparallelCrew* crew) {
    if (crew == nullptr) return;
    {
        const std::lock_guard<std::mutex> hold(crew->lock);
        crew->stopping = true;
    }
    crew->start.notify_all();
    for (std::thread& helper : crew->helpers) helper.join();
    delete crew;
}

// ---------------------------------------------------------------------------
// Kept runs
// ---------------------------------------------------------------------------

namespace {

// A kept run's tasks and the first exception one threw; later tasks are
// passed over once one has.
struct KeptRun {
    const std::function<void(int)>* task;
    std::atomic<bool> failed{false};
    std::mutex error_lock;
    std::exception_ptr first_error;
};

void keptTask(void* context, int k) {
    auto* run = static_cast<KeptRun*>(context);
    if (run->failed.load(std::memory_order_relaxed)) return;
    try {
        (*run->task)(k);
    } catch (...) {
        const std::lock_guard<std::mutex> hold(run->error_lock);
        if (!run->first_error) run->first_error = std::current_exception();
        run->failed = true;
    }
}

// The crew is made once and never freed: its parked helpers end with the
// process.
NPparallelCrew* keptCrew() {
    static NPparallelCrew* const crew = npParallelCrewNew();
    return crew;
}

// Set while a run holds the kept crew; a flag, not a lock, so that a run
// started from inside a kept run's task sees it and uses threads of its own.
std::atomic<bool> kept_crew_busy{false};

}  // namespace

void npParallelRunKept(int count, int threads, const std::function<void(int)>& task) {
    if (std::min(threads, count) <= 1) {
        npParallelRun(count, threads, task);
        return;
    }
    if (kept_crew_busy.exchange(true, std::memory_order_acquire)) {
        npParallelRun(count, threads, task);
        return;
    }
    KeptRun run;
    run.task = &task;
    // No crew (no memory for it) runs the tasks on this thread.
    npParallelCrewRun(keptCrew(), count, threads, keptTask, &run);
    kept_crew_busy.store(false, std::memory_order_release);
    if (run.first_error) std::rethrow_exception(run.first_error);
}

void npParallelSlicesKept(size_t count, int slices, const std::function<void(int, size_t, size_t)>& part) {
    const auto n = static_cast<size_t>(slices);
    npParallelRunKept(slices, std::min(slices, npParallelThreads()), [&](int k) {
        const auto at = static_cast<size_t>(k);
        part(k, count * at / n, count * (at + 1) / n);
    });
}
