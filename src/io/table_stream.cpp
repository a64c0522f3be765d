// Node table stream: the row order is listed first (cheap), then workers
// take slices in order and format each into a slot of a small ring of
// buffers, while the calling thread hands the finished slots on in order
// and frees them for the slices further on. Memory stays at a few slices
// per worker however large the table, and a worker that runs out of memory
// only marks its slot, so the failure reaches the caller as a result.
#include "io/table_stream.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "io/table_writer.h"
#include "io/text_buffer.h"
#include "platform/parallel.h"

namespace {

// Some two megabytes of text: large enough that handing a slice on costs
// little, small enough that the first slice is ready soon.
constexpr size_t kSliceRows = 4096;
// Slots per worker: one being formatted, one waiting to be handed on.
constexpr size_t kSlotsPerWorker = 2;

struct Slot {
    NPtextBuffer text{};
    bool ready = false;   // holds a formatted slice not yet handed on
    bool failed = false;  // memory ran out while formatting it
};

// What the workers and the calling thread share; the counters and flags
// under `mutex`, a slot's text owned by whoever formats or hands it on.
struct Stream {
    const std::vector<const NPnode*>* rows = nullptr;
    size_t slice_rows = 0;
    size_t slice_count = 0;
    std::vector<Slot> slots;  // slice s goes into slots[s % slots.size()]
    std::mutex mutex;
    std::condition_variable filled;   // a slot became ready
    std::condition_variable emptied;  // a slice was handed on, or the stream stopped
    size_t next = 0;                  // the next slice a worker takes
    size_t handed = 0;                // slices handed on so far
    bool stop = false;
};

// Formats slice `s` into `text` in place of what it held; false when memory
// ran out.
bool sliceFormat(const Stream& stream, size_t s, NPtextBuffer* text) {
    text->length = 0;
    const size_t first = s * stream.slice_rows;
    const size_t last = std::min(first + stream.slice_rows, stream.rows->size());
    for (size_t r = first; r < last; ++r) {
        if (!npNodeWriteRow((*stream.rows)[r], text)) return false;
    }
    return true;
}

// A worker takes the next slice once its slot has been handed on, until
// every slice is taken or the stream stops.
void workerRun(Stream* stream) {
    std::unique_lock lock(stream->mutex);
    while (!stream->stop && stream->next < stream->slice_count) {
        const size_t s = stream->next;
        if (s >= stream->handed + stream->slots.size()) {
            stream->emptied.wait(lock);
            continue;
        }
        ++stream->next;
        Slot& slot = stream->slots[s % stream->slots.size()];
        lock.unlock();
        const bool formatted = sliceFormat(*stream, s, &slot.text);
        lock.lock();
        slot.failed = !formatted;
        slot.ready = true;
        stream->filled.notify_all();
    }
}

// Starts up to `count` workers; as many as the system allows.
void workersStart(Stream* stream, int count, std::vector<std::thread>* workers) {
    try {
        workers->reserve(static_cast<size_t>(count));
        for (int w = 0; w < count; ++w) workers->emplace_back(workerRun, stream);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
}

// Hands the slices on in order, formatting them here when no worker runs.
NPtableStreamResult slicesHand(Stream* stream, bool workers, const NPtableSink& sink, size_t length) {
    for (size_t s = 0; s < stream->slice_count; ++s) {
        Slot& slot = stream->slots[s % stream->slots.size()];
        if (workers) {
            std::unique_lock lock(stream->mutex);
            stream->filled.wait(lock, [&] { return slot.ready; });
        } else {
            slot.failed = !sliceFormat(*stream, s, &slot.text);
        }
        if (slot.failed) return {NPtableStreamEnd::kNoMemory, length};
        if (!sink(slot.text.data, slot.text.length)) return {NPtableStreamEnd::kSinkRefused, length};
        length += slot.text.length;
        std::lock_guard lock(stream->mutex);
        slot.ready = false;
        stream->handed = s + 1;
        stream->emptied.notify_all();
    }
    return {NPtableStreamEnd::kDone, length};
}

}  // namespace

NPtableStreamOptions npTableStreamOptions() { return {npParallelThreads(), kSliceRows}; }

NPtableStreamResult npMapWriteStream(NPstate* state, const NPtableStreamOptions& options, const NPtableSink& sink) {
    std::vector<const NPnode*> rows;
    NPtextBuffer header{};
    if (!npMapRowOrder(state, &rows) || !npMapWriteHeader(state, &header)) {
        npTextBufferFree(&header);
        return {NPtableStreamEnd::kNoMemory, 0};
    }
    Stream stream;
    stream.rows = &rows;
    stream.slice_rows = std::max<size_t>(options.slice_rows, 1);
    stream.slice_count = (rows.size() + stream.slice_rows - 1) / stream.slice_rows;
    const size_t asked = static_cast<size_t>(std::max(options.workers, 0));
    const int worker_count = stream.slice_count < 2 ? 0 : static_cast<int>(std::min(asked, stream.slice_count));
    try {
        stream.slots.resize(worker_count > 0 ? kSlotsPerWorker * static_cast<size_t>(worker_count) : 1);
    } catch (const std::bad_alloc&) {
        npTextBufferFree(&header);
        return {NPtableStreamEnd::kNoMemory, 0};
    }
    std::vector<std::thread> workers;
    workersStart(&stream, worker_count, &workers);

    NPtableStreamResult result{NPtableStreamEnd::kSinkRefused, 0};
    if (sink(header.data, header.length)) result = slicesHand(&stream, !workers.empty(), sink, header.length);
    {
        std::lock_guard lock(stream.mutex);
        stream.stop = true;
        stream.emptied.notify_all();
    }
    for (std::thread& worker : workers) worker.join();
    for (Slot& slot : stream.slots) npTextBufferFree(&slot.text);
    npTextBufferFree(&header);
    return result;
}
