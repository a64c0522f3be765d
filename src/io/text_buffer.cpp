// Text buffer: a growable block of bytes for whole-file text, allocated with
// malloc so that running out of memory is a result, not an exception, and the
// whole-file read the table and channel loaders share.
#include "io/text_buffer.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>

namespace {

// Asks the kernel to back a fresh block with pages in one call instead of
// one fault per page as the read fills it; nothing is lost where it cannot.
void prefault(char* data, size_t length) {
#ifdef MADV_POPULATE_WRITE
    const uintptr_t page = 4096;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t last = (reinterpret_cast<uintptr_t>(data) + length) & ~(page - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)length;
#endif
}

}  // namespace

bool npTextBufferReserve(NPtextBuffer* buffer, size_t extra) {
    if (buffer->capacity - buffer->length >= extra) return true;
    size_t capacity = buffer->capacity < 4096 ? 4096 : buffer->capacity;
    while (capacity - buffer->length < extra) {
        if (capacity > SIZE_MAX / 2) return false;
        capacity *= 2;
    }
    char* data = static_cast<char*>(std::realloc(buffer->data, capacity));
    if (!data) return false;
    buffer->data = data;
    buffer->capacity = capacity;
    return true;
}

void npTextBufferFree(NPtextBuffer* buffer) {
    std::free(buffer->data);
    *buffer = NPtextBuffer{};
}

bool npTextBufferReadFile(NPtextBuffer* buffer, FILE* file, size_t limit) {
    // The file's size is only a first guess (it may still be growing); one
    // spare byte lets the loop see the end without a regrow.
    struct stat info {};
    size_t guess = 0;
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        guess = static_cast<size_t>(info.st_size);
    }
    if (guess > limit) guess = limit;
    if (!npTextBufferReserve(buffer, guess + 1)) return false;
    prefault(buffer->data + buffer->length, guess + 1);
    const size_t start = buffer->length;
    for (;;) {
        size_t room = buffer->capacity - buffer->length;
        const size_t left = limit + 1 - (buffer->length - start);
        if (room > left) room = left;
        const size_t got = std::fread(buffer->data + buffer->length, 1, room, file);
        buffer->length += got;
        if (got < room || buffer->length - start > limit) return !std::ferror(file);
        if (!npTextBufferReserve(buffer, 65536)) return false;
    }
}
