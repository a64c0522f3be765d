// Whole-file reads for the loaders: a table or channel file is opened only
// when it is a regular file (a pipe, device or folder is refused at once, never
// waited on), and read whole into one buffer only when it is no larger than
// the largest file the store can take, so no file can grow the process
// without bound.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "io/text_buffer.h"

// Opens `path` for reading as raw bytes, without blocking, when it names a
// regular file. None otherwise, with `*why` (when given) the reason: the
// system's error text ("No such file or directory", "Is a directory") or
// "Not a regular file" for a pipe, device or socket.
FILE* npRegularFileOpen(const char* path, const char** why = nullptr);

// The name `file` was opened under, for messages ("the open file" when the
// system cannot tell).
std::string npFileNameOf(FILE* file);

// What a loader may read, and the lines it reports with.
struct NPfileLimit {
    uint64_t bytes;              // the largest file accepted
    const char* too_large;       // printed with the file's name and `bytes`
    const char* no_memory_line;  // printed as it is
};

// Reads the whole of the open `file` (named `name` in messages) into `buffer`.
// A file that is not regular, or larger than `limit.bytes` (before any byte
// is read, or once it has grown past it while being read), gets one line
// (`limit.too_large`, or "Not a regular file" with the name), the file is
// closed and false returned; so is running out of memory, with
// `limit.no_memory_line`. A failed read prints its err line and leaves the
// buffer empty, since a file read only in part would load wrong; true, with
// the file still open, for that and for a whole read.
bool npFileReadWhole(FILE* file, const char* name, const NPfileLimit& limit, NPtextBuffer* buffer);
