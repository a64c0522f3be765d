// Safe saving: an O_TMPFILE file in the target's folder (a named temporary
// where the file system has no unnamed files), written, synced, linked under a
// temporary name and renamed over the target. Stale temporaries of our own
// naming left by a crash are removed before each save, but only ones no save
// holds locked and that have not changed for a while, so a save running at
// the same moment is never harmed.
//
// Sections: names and folders, stale temporaries, opening, writing and
// putting in place.
#include "io/save_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// ----------------------------------------------------------- names and folders

constexpr int kSuffixLength = 6;        // ".NAME.XXXXXX", as mkostemp makes them
constexpr char kLinkedMark[] = "new-";  // ".NAME.new-XXXXXX": a complete file between link and rename
constexpr time_t kStaleSeconds = 60;    // a live save writes its file continuously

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

// The folder of `path`, where the new file must live so the rename stays on
// one file system.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Which of our temporaries of `base` `entry` is, if any.
enum class Temporary { kNone, kWritten, kLinked };
Temporary temporaryKind(const char* entry, const std::string& base) {
    const size_t length = std::strlen(entry);
    const size_t prefix = base.size() + 2;
    if (length < prefix + kSuffixLength || entry[0] != '.' || std::strncmp(entry + 1, base.c_str(), base.size()) != 0 ||
        entry[base.size() + 1] != '.') {
        return Temporary::kNone;
    }
    for (const char* c = entry + length - kSuffixLength; *c; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c))) return Temporary::kNone;
    if (length == prefix + kSuffixLength) return Temporary::kWritten;
    const size_t mark = sizeof kLinkedMark - 1;
    return length == prefix + mark + kSuffixLength && std::strncmp(entry + prefix, kLinkedMark, mark) == 0
               ? Temporary::kLinked
               : Temporary::kNone;
}

// A fresh name for a complete file of `base` on its way to the rename:
// ".BASE.new-" and six letters or digits.
std::string temporaryName(const std::string& base) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        bits = static_cast<uint64_t>(now.tv_nsec) ^ static_cast<uint64_t>(now.tv_sec) << 30 ^
               static_cast<uint64_t>(getpid()) << 40;
    }
    std::string name = "." + base + "." + kLinkedMark;
    for (int i = 0; i < kSuffixLength; ++i, bits /= sizeof kLetters - 1) name += kLetters[bits % (sizeof kLetters - 1)];
    return name;
}

// ---------------------------------------------------------- stale temporaries

// Removes the temporaries of `base` a crashed save left: only regular files
// of this user not locked by a save in progress (every save locks its file).
// A file still being written (".BASE.XXXXXX") must also be unchanged for a
// minute, since a save of an older build does not lock; a linked one
// (".BASE.new-XXXXXX") only ever exists locked, for the moment before its
// rename, so one that is not locked was left by a crash.
void staleTemporariesRemove(int folder_fd, const std::string& base) {
    const int listing = dup(folder_fd);
    DIR* dir = listing >= 0 ? fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0) close(listing);
        return;
    }
    const time_t now = std::time(nullptr);
    while (const dirent* entry = readdir(dir)) {
        const Temporary kind = temporaryKind(entry->d_name, base);
        if (kind == Temporary::kNone) continue;
        const int fd = openat(folder_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info {
        }, named{};
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() && info.st_nlink == 1 &&
            (kind == Temporary::kLinked || now - info.st_mtime >= kStaleSeconds) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(folder_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == info.st_dev &&
            named.st_ino == info.st_ino) {
            unlinkat(folder_fd, entry->d_name, 0);
        }
        close(fd);
    }
    closedir(dir);
}

// ------------------------------------------------------------------- opening

// The permission bits the saved file gets: the old file's, or what a newly
// created file would get under the process umask.
mode_t savedMode(const struct stat* old, bool exists) {
    if (exists) return old->st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// An unnamed file in the folder, or a named temporary where the file system
// has none; -1 with errno set when neither can be made.
int newFileOpen(NPsaveFile* save, const std::string& folder) {
    const int fd = openat(save->folder_fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    std::string path = folder + "/." + save->base + ".XXXXXX";
    const int named = mkostemp(path.data(), O_CLOEXEC);
    if (named >= 0) save->temp = baseOf(path);
    return named;
}

// The target itself, for a save into a folder the user may not write; -1
// unless it is still the regular file `old` describes.
int targetOpen(NPsaveFile* save, const struct stat& old) {
    const int fd = openat(save->folder_fd, save->base.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat now {};
    if (fstat(fd, &now) != 0 || !S_ISREG(now.st_mode) || now.st_ino != old.st_ino || now.st_dev != old.st_dev) {
        close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

// --------------------------------------------------------- writing and putting in place

bool writeAll(int fd, const char* data, size_t length, off_t at, bool positioned) {
    while (length > 0) {
        const ssize_t written = positioned ? pwrite(fd, data, length, at) : write(fd, data, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = EIO;
            return false;
        }
        data += written;
        at += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// Gives the unnamed file a temporary name in the folder (a rename needs one).
bool linkIn(NPsaveFile* save) {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", save->fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = temporaryName(save->base);
        if (linkat(AT_FDCWD, self, save->folder_fd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            save->temp = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

}  // namespace

bool npSaveOpen(NPsaveFile* save, const char* name, std::string* why) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &save->file_size_action);

    save->target = resolveLinks(name);
    save->base = baseOf(save->target);
    const std::string folder = folderOf(save->target);
    struct stat old {};
    const bool exists = lstat(save->target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        *why = save->target + " is not a regular file";
        return false;
    }
    // The user's own right to write the file, as open would judge it.
    if (exists && faccessat(AT_FDCWD, save->target.c_str(), W_OK, AT_EACCESS) != 0) {
        *why = std::strerror(errno);
        return false;
    }
    save->folder_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (save->folder_fd < 0) {
        *why = std::strerror(errno);
        return false;
    }
    staleTemporariesRemove(save->folder_fd, save->base);
    save->fd = newFileOpen(save, folder);
    if (save->fd < 0 && exists && (errno == EACCES || errno == EPERM)) {
        save->fd = targetOpen(save, old);
        save->in_place = save->fd >= 0;
    }
    if (save->fd < 0) {
        *why = std::strerror(errno);
        return false;
    }
    if (save->in_place) return true;
    // The lock tells a save that looks for stale temporaries that this one is alive.
    flock(save->fd, LOCK_EX | LOCK_NB);
    if (fchmod(save->fd, savedMode(&old, exists)) != 0) {
        *why = std::strerror(errno);
        return false;
    }
    // The old file's owner where allowed, so a save run as root does not hand
    // a user's file to root. Elsewhere the saver keeps it, which is what
    // saving a file one may write but not own has always meant.
    if (exists && fchown(save->fd, old.st_uid, old.st_gid) != 0) errno = 0;
    return true;
}

bool npSaveWrite(NPsaveFile* save, const char* data, size_t length) {
    if (!save->in_place) return writeAll(save->fd, data, length, 0, false);
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && length > limit.rlim_cur) {
        errno = EFBIG;
        return false;
    }
    // Reserve the blocks first: a full disk then refuses before the old
    // bytes change.
    if (fallocate(save->fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)) != 0) return false;
    return writeAll(save->fd, data, length, 0, true) && ftruncate(save->fd, static_cast<off_t>(length)) == 0;
}

bool npSaveAppend(NPsaveFile* save, const char* data, size_t length) {
    assert(!save->in_place);
    if (!writeAll(save->fd, data, length, 0, false)) return false;
    // Only a head start: the commit's fsync writes whatever this did not.
    sync_file_range(save->fd, save->appended, static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
    save->appended += static_cast<off_t>(length);
    return true;
}

// A failed fsync is not retried: the kernel may already have dropped the
// unwritten pages, so a second call could report success falsely.
bool npSaveCommit(NPsaveFile* save) {
    if (fsync(save->fd) != 0) return false;
    if (save->in_place) return true;
    if (save->temp.empty() && !linkIn(save)) return false;
    if (renameat(save->folder_fd, save->temp.c_str(), save->folder_fd, save->base.c_str()) != 0) return false;
    save->temp.clear();
    return fsync(save->folder_fd) == 0;  // so the rename itself survives a crash
}

void npSaveClose(NPsaveFile* save) {
    const int saved_errno = errno;
    if (save->fd >= 0) close(save->fd);
    if (!save->temp.empty() && save->folder_fd >= 0) unlinkat(save->folder_fd, save->temp.c_str(), 0);
    if (save->folder_fd >= 0) close(save->folder_fd);
    save->fd = save->folder_fd = -1;
    save->temp.clear();
    // Setting SIGXFSZ to ignored once more drops one a blocked mask kept
    // pending, so restoring the old action cannot deliver it later.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
    sigaction(SIGXFSZ, &save->file_size_action, nullptr);
    errno = saved_errno;
}
