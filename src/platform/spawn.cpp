// Process spawning with posix_spawnp and an argument vector: captured runs
// for dialogs, and detached runs (through an intermediate child) for the
// browser.
#include "platform/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace {

char* const* argumentVector(const char* const* argv) { return const_cast<char* const*>(argv); }

// Waits for `pid`; its exit status, or -1 when it did not exit normally.
int waitExit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int npSpawnCapture(const char* const* argv, std::string* output) {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argumentVector(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    if (started != 0) {
        close(pipe_fds[0]);
        return -1;
    }
    char chunk[4096];
    for (;;) {
        const ssize_t got = read(pipe_fds[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        output->append(chunk, static_cast<size_t>(got));
    }
    close(pipe_fds[0]);
    return waitExit(pid);
}

bool npSpawnDetached(const char* const* argv) {
    const pid_t middle = fork();
    if (middle < 0) return false;
    if (middle == 0) {
        pid_t pid = 0;
        const int started = posix_spawnp(&pid, argv[0], nullptr, nullptr, argumentVector(argv), environ);
        _exit(started == 0 ? 0 : 127);
    }
    return waitExit(middle) == 0;
}
