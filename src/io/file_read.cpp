// Whole-file reads for the loaders: the non-blocking open of regular files
// only, the size check before reading, and the read itself with its console
// lines.
#include "io/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

constexpr char kNotRegular[] = "Not a regular file";

}  // namespace

FILE* npRegularFileOpen(const char* path, const char** why) {
    // Non-blocking, so opening a pipe with no writer returns at once.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (why) *why = std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (why) *why = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : kNotRegular;
        close(fd);
        return nullptr;
    }
    // Reads of a regular file never block; clear the flag all the same.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* file = fdopen(fd, "rb");
    if (!file) {
        if (why) *why = std::strerror(errno);
        close(fd);
    }
    return file;
}

std::string npFileNameOf(FILE* file) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fileno(file));
    char name[PATH_MAX];
    const ssize_t length = readlink(link, name, sizeof name);
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof name)) return "the open file";
    return std::string(name, static_cast<size_t>(length));
}

bool npFileReadWhole(FILE* file, const char* name, const NPfileLimit& limit, NPtextBuffer* buffer) {
    struct stat info {};
    const bool regular = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    if (!regular || static_cast<uint64_t>(info.st_size) > limit.bytes) {
        if (!regular)
            std::printf("%s: %s\n", kNotRegular, name);
        else
            std::printf(limit.too_large, name, static_cast<unsigned long long>(limit.bytes));
        std::fclose(file);
        return false;
    }
    const size_t most = limit.bytes < SIZE_MAX ? static_cast<size_t>(limit.bytes) : SIZE_MAX - 1;
    if (!npTextBufferReadFile(buffer, file, most)) {
        if (!std::ferror(file)) {
            std::fputs(limit.no_memory_line, stdout);
            std::fclose(file);
            npTextBufferFree(buffer);
            return false;
        }
        std::printf("err 4218 - file read failure, returned: %ld\n", static_cast<long>(buffer->length));
        buffer->length = 0;
    } else if (buffer->length > most) {
        // It grew past the limit while being read.
        std::printf(limit.too_large, name, static_cast<unsigned long long>(limit.bytes));
        std::fclose(file);
        npTextBufferFree(buffer);
        return false;
    } else if (buffer->length == 0) {
        std::printf("err 4218 - file read failure, returned: %d\n", 0);
    }
    return true;
}
