// Film writer: posix_spawnp of ffmpeg with its standard input on a pipe,
// rawvideo rgb24 in, yuv420p out. The output is named to ffmpeg with the
// "file:" protocol, so no name (one starting with '-', or "pipe:1",
// "http://...") can make ffmpeg read it as an option or another protocol.
#include "io/film_writer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace {

std::string absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

std::string tempBeside(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = path.substr(0, slash + 1);
    const std::string name = path.substr(slash + 1);
    // The extension stays last: ffmpeg chooses the kind of film by it.
    return folder + ".quor-film-" + std::to_string(getpid()) + "-" + name;
}

int waitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void closeMessages(NPfilm* film) {
    if (film->messages_fd >= 0) close(film->messages_fd);
    film->messages_fd = -1;
}

// ": " and ffmpeg's last message, with the temporary name shown as the
// film's own; nothing when ffmpeg said nothing.
std::string lastMessage(const NPfilm* film) {
    if (film->messages_fd < 0) return "";
    char text[4096];
    const ssize_t length = pread(film->messages_fd, text, sizeof text - 1, 0);
    if (length <= 0) return "";
    std::string all(text, static_cast<size_t>(length));
    while (!all.empty() && (all.back() == '\n' || all.back() == '\r')) all.pop_back();
    const size_t newline = all.rfind('\n');
    std::string line = newline == std::string::npos ? all : all.substr(newline + 1);
    for (const std::string& name : {"file:" + film->temp, film->temp}) {
        for (size_t at; (at = line.find(name)) != std::string::npos;) line.replace(at, name.size(), film->path);
    }
    return line.empty() ? "" : ": " + line;
}

std::string failure(const NPfilm* film, int status) {
    return "ffmpeg failed (status " + std::to_string(status) + ") writing " + film->path + lastMessage(film);
}

}  // namespace

bool npFilmStart(NPfilm* film, const std::string& path, int width, int height, double fps, std::string* error) {
    *film = NPfilm{};
    film->path = absolute(path);
    film->temp = tempBeside(film->path);
    film->width = width;
    film->height = height;

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *error = std::string("cannot make a pipe for ffmpeg: ") + std::strerror(errno);
        return false;
    }
    // A frame written after ffmpeg has died must fail with EPIPE, not end
    // the program.
    signal(SIGPIPE, SIG_IGN);

    char size[32], rate[32];
    std::snprintf(size, sizeof size, "%dx%d", width, height);
    std::snprintf(rate, sizeof rate, "%g", fps);
    const std::string output = "file:" + film->temp;
    const char* argv[] = {"ffmpeg",   "-hide_banner", "-loglevel", "error",       "-nostats",     "-y",         "-f",
                          "rawvideo", "-pix_fmt",     "rgb24",     "-video_size", size,           "-framerate", rate,
                          "-i",       "pipe:0",       "-pix_fmt",  "yuv420p",     output.c_str(), nullptr};

    // ffmpeg's own messages are kept aside: the last one becomes the reason
    // in the one line a failure prints.
    char messages[] = "/tmp/quor-ffmpeg-XXXXXX";
    film->messages_fd = mkstemp(messages);
    if (film->messages_fd >= 0) unlink(messages);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    if (film->messages_fd >= 0) posix_spawn_file_actions_adddup2(&actions, film->messages_fd, 2);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (spawned != 0) {
        close(fds[1]);
        *error = spawned == ENOENT ? "ffmpeg is not installed (Debian package ffmpeg)"
                                   : std::string("cannot start ffmpeg: ") + std::strerror(spawned);
        return false;
    }
    film->pid = pid;
    film->pipe_fd = fds[1];
    return true;
}

bool npFilmFrame(NPfilm* film, const NPpicture& frame, std::string* error) {
    if (frame.width != film->width || frame.height != film->height) {
        *error = "a frame of another size than the film";
        return false;
    }
    const uint8_t* at = frame.rgb.data();
    size_t left = frame.rgb.size();
    while (left > 0) {
        const ssize_t n = write(film->pipe_fd, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // ffmpeg has ended: its status and last message say why.
            close(film->pipe_fd);
            film->pipe_fd = -1;
            const int status = waitFor(film->pid);
            film->pid = -1;
            *error = failure(film, status);
            unlink(film->temp.c_str());
            closeMessages(film);
            return false;
        }
        at += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool npFilmFinish(NPfilm* film, std::string* error) {
    close(film->pipe_fd);
    film->pipe_fd = -1;
    const int status = waitFor(film->pid);
    film->pid = -1;
    if (status != 0) {
        *error = failure(film, status);
        unlink(film->temp.c_str());
        closeMessages(film);
        return false;
    }
    closeMessages(film);
    if (std::rename(film->temp.c_str(), film->path.c_str()) != 0) {
        *error = "cannot write " + film->path + ": " + std::strerror(errno);
        unlink(film->temp.c_str());
        return false;
    }
    return true;
}

void npFilmAbandon(NPfilm* film) {
    closeMessages(film);
    if (film->pipe_fd >= 0) close(film->pipe_fd);
    film->pipe_fd = -1;
    if (film->pid > 0) {
        kill(film->pid, SIGTERM);
        waitFor(film->pid);
    }
    film->pid = -1;
    if (!film->temp.empty()) unlink(film->temp.c_str());
}
