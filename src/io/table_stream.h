// Node table stream: the table npMapWrite makes, byte for byte, formatted in
// slices of rows on worker threads and handed on slice by slice in file
// order, so a save can write the first slices while later ones are still
// being formatted, and no buffer ever holds the whole table.
#pragma once

#include <cstddef>
#include <functional>

#include "scene/state.h"

struct NPtableStreamOptions {
    int workers = 0;        // threads that format slices; 0: the calling thread formats them
    size_t slice_rows = 0;  // rows in each slice but the last (at least 1)
};

// What becomes of each piece of the table: the header, then the slices in
// order, always on the thread that called npMapWriteStream. False stops the
// stream; it must not throw.
using NPtableSink = std::function<bool(const char* data, size_t length)>;

enum class NPtableStreamEnd { kDone, kNoMemory, kSinkRefused };

struct NPtableStreamResult {
    NPtableStreamEnd end = NPtableStreamEnd::kDone;
    size_t length = 0;  // bytes the sink accepted
};

// The options that pay on this machine: one worker for each processor this
// process may run on (at most eight), slices of a few megabytes.
NPtableStreamOptions npTableStreamOptions();

// Formats the scene's table and hands it to `sink` piece by piece. A table
// of one slice is formatted on the calling thread; otherwise up to
// `options.workers` threads format the slices (fewer when the system gives
// fewer), all of them ended before this returns. kNoMemory when a slice or
// the row list could not be allocated, on any thread; kSinkRefused when the
// sink returned false. Either way the sink gets nothing after the failure.
NPtableStreamResult npMapWriteStream(NPstate* state, const NPtableStreamOptions& options, const NPtableSink& sink);
