// Node table files: saving the scene as a node table without ever putting
// the previous file at risk (a temporary file beside it, synced, renamed over
// it), loading a table from a file of any size, and the program's directory.
#include "io/table_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "io/data_import.h"
#include "io/file_path.h"
#include "io/scene_key_file.h"
#include "io/table_reader.h"
#include "io/table_writer.h"
#include "io/text_buffer.h"

namespace {

// Bytes of a saved file echoed back on the console.
constexpr int kReadBackMax = 79;

// Follows `path` through symbolic links to the file it names, so a save
// replaces the link's target and keeps the link.
std::string resolveLinks(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        char link[PATH_MAX];
        const ssize_t length = readlink(path.c_str(), link, sizeof link);
        if (length <= 0 || length >= static_cast<ssize_t>(sizeof link)) break;
        const std::string target(link, static_cast<size_t>(length));
        const size_t slash = path.rfind('/');
        path = target[0] == '/' || slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
    }
    return path;
}

// The folder of `path`, where the temporary file must live so the rename
// stays on one file system.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int fd, const char* data, size_t length) {
    while (length > 0) {
        const ssize_t written = write(fd, data, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// The permission bits the saved file gets: the old file's, or what a newly
// created file would get under the process umask.
mode_t savedMode(const std::string& target, struct stat* old, bool* exists) {
    *exists = stat(target.c_str(), old) == 0;
    if (*exists) return old->st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Flushes the temporary file to disk, closes it and renames it over the
// target, then syncs the folder so the rename itself survives a crash.
// A failed fsync is not retried: the kernel may already have dropped the
// unwritten pages, so a second call could report success falsely.
bool storeFile(int fd, const std::string& temp, const std::string& target) {
    const bool synced = fsync(fd) == 0;
    const int sync_errno = errno;
    const bool closed = close(fd) == 0;
    if (!synced || !closed) {
        if (!synced) errno = sync_errno;
        return false;
    }
    if (rename(temp.c_str(), target.c_str()) != 0) return false;
    const int folder = open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return false;
    const bool folder_synced = fsync(folder) == 0;
    close(folder);
    return folder_synced;
}

// Gives the new file the old one's owner where allowed, so a save run as
// root does not hand a user's file to root. Elsewhere the saver keeps it,
// which is what saving a file one may write but not own has always meant.
void keepOwner(int fd, const struct stat& old) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0) errno = 0;
}

void reportStoreFailure() {
    std::printf("Failed to store file: %s\n", std::strerror(errno));
    std::printf("err 4286 - file close failed, returned: %d\n", -1);
    std::printf("err 4217 - file close failed, return: %d\n", -1);
}

// The path an open file was opened under, for a file given without one.
std::string openPath(FILE* file) {
    char link[PATH_MAX];
    const std::string fd_link = "/proc/self/fd/" + std::to_string(fileno(file));
    const ssize_t length = readlink(fd_link.c_str(), link, sizeof link);
    return length > 0 && length < static_cast<ssize_t>(sizeof link) ? std::string(link, static_cast<size_t>(length))
                                                                      : std::string("opened file");
}

// Reads an open table file whole, closes it and merges it into the scene:
// a node table with its key file, or a data table through the import (which
// posts its own status). `name` is how the status line calls the file.
void loadFromFile(NPstate* state, FILE* file, const std::string& path, const char* zero_bytes_line, const char* name) {
    std::printf("Reading File...\n");
    NPtextBuffer buffer{};
    if (!npTextBufferReadReported(&buffer, file, "err 4285 - malloc failed, cannot write file")) {
        npStatusPost(state, "could not read %s", name);
        return;
    }
    std::printf("Bytes Read: %ld\n", static_cast<long>(buffer.length));
    const int closed = std::fclose(file);
    if (closed != 0) std::printf("err 4286 - file close failed, returned: %d\n", closed);
    if (buffer.length > 0) {
        std::printf("Loading File\n");
        const bool data_table = npDataTableIs(buffer.data, buffer.length);
        if (data_table) {
            npDataImportText(state, path, buffer.data, buffer.length);
        } else {
            npMapRead(state, buffer.data, buffer.length);
            npSceneKeyLoadBeside(state, path);
        }
        std::printf("Done\n\n");
        if (!data_table) npStatusPost(state, "loaded %s, %d nodes", name, state->load_count);
    } else {
        std::printf("%s", zero_bytes_line);
        npStatusPost(state, "%s is empty: nothing loaded", name);
    }
    npTextBufferFree(&buffer);
}

}  // namespace

bool npFileSave(NPstate* state, const char* name) {
    std::printf("\nSave File: %s\n", name);
    const std::string target = resolveLinks(name);
    const size_t slash = target.rfind('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = folderOf(target) + "/." + base + ".XXXXXX";
    struct stat old {};
    bool exists = false;
    const mode_t mode = savedMode(target, &old, &exists);
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0 || fchmod(fd, mode) != 0) {
        std::printf("Failed to open/create file: %s\n", std::strerror(errno));
        std::printf("err 4215 - file open failed, cannot write file\n");
        npStatusPost(state, "could not save %s: %s", name, std::strerror(errno));
        if (fd >= 0) {
            close(fd);
            unlink(temp.c_str());
        }
        return false;
    }
    if (exists) keepOwner(fd, old);

    std::printf("Processing...\n");
    NPtextBuffer buffer{};
    const size_t length = npMapWrite(state, &buffer);
    if (length == 0) {
        std::printf("4214 error - malloc failed, cannot write file\n");
        npStatusPost(state, "could not save %s: out of memory", name);
        close(fd);
        unlink(temp.c_str());
        npTextBufferFree(&buffer);
        return false;
    }
    std::printf("Writing...\n");
    bool stored = false;
    if (!writeAll(fd, buffer.data, length)) {
        // The target has received nothing: the old file stays as it was.
        std::printf("Failed to write file: %s\n", std::strerror(errno));
        std::printf("err 4216 - file write failure, zero bytes written\n");
        npStatusPost(state, "could not save %s: %s", name, std::strerror(errno));
        close(fd);
        unlink(temp.c_str());
    } else {
        std::printf("Bytes Written: %ld\n", static_cast<long>(length));
        char head[kReadBackMax];
        const ssize_t got = pread(fd, head, sizeof head, 0);
        if (got <= 0) std::printf("err 4218 - file read failure, returned: %d\n", static_cast<int>(got));
        std::printf("File Contents:\n");
        if (got > 0) std::fwrite(head, 1, static_cast<size_t>(got), stdout);
        std::printf("\n");
        stored = storeFile(fd, temp, target);
        if (!stored) {
            npStatusPost(state, "could not save %s: %s", name, std::strerror(errno));
            reportStoreFailure();
            unlink(temp.c_str());
        } else {
            npStatusPost(state, "saved %s, %d nodes", name, state->node_count);
        }
    }
    if (stored) stored = npSceneKeySaveBeside(state, target);
    std::printf("Done\n\n");
    npTextBufferFree(&buffer);
    return stored;
}

void npFileLoad(NPstate* state, const char* name) {
    const NPfileLookup lookup = npFileLookup(name);
    const std::string& path = lookup.path;
    std::printf("\nOpen File: %s\n", path.c_str());
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        std::printf("Failed to open/create file: %s\n", std::strerror(errno));
        std::printf("err 4288 - cannot open file \n");
        npFileLookupReport(state, name, lookup);
        return;
    }
    loadFromFile(state, file, path, "err 4287 - zero bytes read\n", name);
}

void npFileLoadStream(NPstate* state, FILE* file) {
    if (!file) {
        std::printf("err 4298 - cannot open file \n");
        npStatusPost(state, "no table opened");
        return;
    }
    loadFromFile(state, file, openPath(file), "err 4297 - zero bytes read\n", "the chosen table");
}

std::string npAppDirectoryGet() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    std::string folder = length > 0 && length < static_cast<ssize_t>(sizeof path)
                             ? std::string(path, static_cast<size_t>(length)) : std::string();
    const size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? std::string("./") : folder.substr(0, slash + 1);
    std::printf("CWD Path: %s\n", folder.c_str());
    return folder;
}
