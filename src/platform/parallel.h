// Parallel runs: a job cut into numbered tasks that a few short-lived threads
// share. Every thread a run starts has ended when the run returns, so no
// thread outlives the call, and the results a task writes are the caller's
// to read from then on. A crew keeps its helper threads between runs instead,
// for work cut into tasks every frame.
#pragma once

#include <cstddef>
#include <functional>

// At most this many threads take part in one run.
constexpr int kNPparallelThreadsMax = 8;

// The threads a run may use: the processors this process may run on (its
// CPU affinity, within std::thread::hardware_concurrency), at most
// kNPparallelThreadsMax, at least 1.
int npParallelThreads();

// Threads worth using for `work` units when a thread pays from `per_thread`
// units on: 1 (plain serial) below twice that, else as many as the work
// fills, within npParallelThreads().
int npParallelThreadsFor(size_t work, size_t per_thread);

// Runs task(0) to task(count - 1), each once, on `threads` threads, the
// calling one among them, and returns when all have run. A thread that
// cannot be started leaves its share to the others, so every task still
// runs. Tasks must not share what they write. An exception from a task ends
// the run after the tasks already begun and is thrown again here (the
// first one).
void npParallelRun(int count, int threads, const std::function<void(int)>& task);

// Slices for `work` units when a thread pays from `per_thread` units on: 1
// below twice that, else a few per thread, so threads that run slower than
// others still finish together.
int npParallelSliceCount(size_t work, size_t per_thread);

// Runs part(k, begin, end) for each slice k of [0, count) cut into `slices`
// runs of consecutive items (slice k is [count k / slices, count (k + 1) /
// slices)), as npParallelRun runs tasks.
void npParallelSlices(size_t count, int slices, const std::function<void(int, size_t, size_t)>& part);

// A crew: helper threads started once and kept, parked, between runs, so a
// run neither starts a thread nor allocates (what a per-frame job needs).
struct NPparallelCrew;

// A crew of npParallelThreads() - 1 helpers; none (the runs then stay on the
// calling thread) when memory runs out. A helper that cannot be started
// leaves the crew smaller.
NPparallelCrew* npParallelCrewNew();

// Runs task(context, 0) to task(context, count - 1), each once, on at most
// `threads` threads (the calling one and helpers of the crew; all on the
// calling one for no crew), and returns when all have run. Tasks must not
// throw, nor share what they write; one crew serves one caller at a time.
void npParallelCrewRun(NPparallelCrew* crew, int count, int threads, void (*task)(void* context, int k), void* context);

// Ends and joins the crew's helpers and releases it; nothing for none.
void npParallelCrewFree(NPparallelCrew* crew);

// Runs as npParallelRun does, on the process's kept crew (started on the
// first kept run, kept until the process ends) while no other caller holds
// it, so a run starts no thread; on threads of its own when one does. An
// exception from a task is thrown again here (the first one).
void npParallelRunKept(int count, int threads, const std::function<void(int)>& task);

// npParallelSlices on the kept crew, as npParallelRunKept runs tasks.
void npParallelSlicesKept(size_t count, int slices, const std::function<void(int, size_t, size_t)>& part);
