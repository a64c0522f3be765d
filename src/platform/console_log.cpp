// Console log: stdout becomes a stream of our own (fopencookie) whose every
// write goes to the console's file descriptor and to the log, so the two
// hold the same bytes in the same order, with no thread and no child.
#include "platform/console_log.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kLogName = "quor.log";
constexpr const char* kPreviousLogName = "quor.log.1";

struct NPconsoleTee {
    int console;
    int log;
};

void writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // a full disk or a closed console loses the rest, never the program
        data += written;
        size -= static_cast<size_t>(written);
    }
}

ssize_t teeWrite(void* cookie, const char* data, size_t size) {
    const auto* tee = static_cast<const NPconsoleTee*>(cookie);
    writeAll(tee->console, data, size);
    writeAll(tee->log, data, size);
    return static_cast<ssize_t>(size);
}

// Makes every missing folder of `folder` (which ends with '/'), the new
// ones private to the user. False with errno when one cannot be made.
bool foldersMake(const std::string& folder) {
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) return false;
    if (!S_ISDIR(info.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

// Opens a fresh log: the old one moved aside first, so whatever stood under
// the name (a link, a FIFO) is never followed or truncated; the new file is
// made exclusively and must be a regular file.
int logOpen(const std::string& folder) {
    const std::string path = folder + kLogName;
    if (rename(path.c_str(), (folder + kPreviousLogName).c_str()) != 0 && errno != ENOENT) return -1;
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

}  // namespace

std::string npConsoleLogFolder() {
    const char* state = getenv("XDG_STATE_HOME");
    std::string base;
    if (state && state[0] == '/') {
        base = state;
    } else {
        const char* home = getenv("HOME");
        if (!home || home[0] != '/') {
            const passwd* user = getpwuid(getuid());
            home = user && user->pw_dir && user->pw_dir[0] == '/' ? user->pw_dir : nullptr;
        }
        if (!home) return std::string();
        base = std::string(home) + (std::string(home).back() == '/' ? "" : "/") + ".local/state";
    }
    if (base.back() != '/') base += '/';
    return base + "quor/";
}

std::string npConsoleLogStart() {
    if (isatty(STDOUT_FILENO)) return std::string();
    const std::string folder = npConsoleLogFolder();
    if (folder.empty()) {
        printf("Console log not kept: no home folder\n");
        return std::string();
    }
    int log = -1;
    if (!foldersMake(folder) || (log = logOpen(folder)) < 0) {
        printf("Console log not kept: %s%s: %s\n", folder.c_str(), kLogName, strerror(errno));
        return std::string();
    }
    // Lives as long as the process: stdout writes through it to the end.
    static NPconsoleTee tee;
    tee = {STDOUT_FILENO, log};
    FILE* both = fopencookie(&tee, "w", cookie_io_functions_t{nullptr, teeWrite, nullptr, nullptr});
    if (!both) {
        close(log);
        printf("Console log not kept: %s%s: %s\n", folder.c_str(), kLogName, strerror(errno));
        return std::string();
    }
    fflush(stdout);
    stdout = both;
    return folder + kLogName;
}
