// Text buffer: the one block of memory a whole node table or channel file is
// formatted in or read into, sized to the text instead of a fixed maximum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

struct NPtextBuffer {
    char* data;
    size_t length;    // bytes in use
    size_t capacity;  // bytes allocated
};

// Makes room for at least `extra` more bytes after `length`, growing the
// block geometrically; false, with the buffer unchanged, when memory runs out.
bool npTextBufferReserve(NPtextBuffer* buffer, size_t extra);

// Releases the block; the buffer is empty afterwards.
void npTextBufferFree(NPtextBuffer* buffer);

// Reads `file` to its end into the buffer, but no more than `limit` + 1
// bytes, so a caller can tell a file longer than `limit` from one that fits.
// Returns false when memory runs out or the read fails; what was read stays
// in it.
bool npTextBufferReadFile(NPtextBuffer* buffer, FILE* file, size_t limit = SIZE_MAX - 1);

// Lines of text end with LF, CR LF or a lone CR.

// The end of the line starting at `text`: its first CR or LF, or `end`.
inline const char* npTextLineEnd(const char* text, const char* end) {
    const void* lf = std::memchr(text, '\n', static_cast<size_t>(end - text));
    const char* stop = lf ? static_cast<const char*>(lf) : end;
    const void* cr = std::memchr(text, '\r', static_cast<size_t>(stop - text));
    return cr ? static_cast<const char*>(cr) : stop;
}

// Steps over the one line break at `text`, if there is one.
inline const char* npTextSkipLineBreak(const char* text, const char* end) {
    if (text < end && *text == '\r') {
        ++text;
        if (text < end && *text == '\n') ++text;
    } else if (text < end && *text == '\n') {
        ++text;
    }
    return text;
}
