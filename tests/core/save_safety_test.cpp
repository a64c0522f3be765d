// Saving safely: a file size limit under every SIGXFSZ disposition, a kill
// at any moment of a save, stale temporaries of a crashed save, targets that
// are not regular files, and the target's own write permission. Saves that
// can end the process, or need another user, run in a child process.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/io_fixture.h"
#include "core/realloc_refusal.h"

namespace {

constexpr uid_t kNobody = 65534;

class SaveSafety : public NPioTest {
protected:
    std::string save(const std::string& file) {
        return npCaptureStdout([&] { npFileSave(state, file.c_str()); });
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Runs `body` in a child process (as `uid` when given and this is root);
    // returns its wait status, with what it printed in `*out`.
    template <typename Body>
    int inChild(Body body, std::string* out, uid_t uid = 0) {
        const std::string console = folder + ".console";
        if (uid != 0) chmod(folder.c_str(), 0711);  // so the other user may reach what is inside
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            if (uid != 0 && geteuid() == 0 && (setgid(uid) != 0 || setuid(uid) != 0)) _exit(90);
            int code = 0;
            const std::string text = npCaptureStdout([&] { code = body(); });
            std::ofstream(console, std::ios::binary) << text;
            _exit(code);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        *out = readFile(console);
        std::filesystem::remove(console);
        return status;
    }
    void manyPins(int count) {
        for (int i = 0; i < count; ++i) pin(nullptr);
    }
};

void onFileSizeSignal(int) {}

// Regression: under a file size limit with SIGXFSZ at its default a save
// ended the process (the scene lost) and left its temporary file behind.
TEST_F(SaveSafety, AFileSizeLimitEndsTheSaveNotTheProgramWhateverTheSignalDoes) {
    const std::string old_text = "old table\r\n";
    manyPins(40);  // a table of about 30 KB
    enum Disposition { kDefault, kIgnored, kHandled, kBlocked };
    for (Disposition disposition : {kDefault, kIgnored, kHandled, kBlocked}) {
        writeFile(path("slot.csv"), old_text);
        std::string out;
        const int status = inChild(
            [&] {
                struct sigaction action {};
                action.sa_handler = disposition == kIgnored   ? SIG_IGN
                                    : disposition == kHandled ? onFileSizeSignal
                                                              : SIG_DFL;
                sigaction(SIGXFSZ, &action, nullptr);
                sigset_t blocked;
                sigemptyset(&blocked);
                sigaddset(&blocked, SIGXFSZ);
                if (disposition == kBlocked) sigprocmask(SIG_BLOCK, &blocked, nullptr);
                rlimit small{8192, 8192};
                setrlimit(RLIMIT_FSIZE, &small);
                npFileSave(state, path("slot.csv").c_str());
                // Nothing of the save may be left pending or changed.
                sigprocmask(SIG_UNBLOCK, &blocked, nullptr);
                struct sigaction after {};
                sigaction(SIGXFSZ, nullptr, &after);
                return after.sa_handler == action.sa_handler ? 0 : 3;
            },
            &out);
        ASSERT_TRUE(WIFEXITED(status)) << "disposition " << disposition << " ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << disposition;
        EXPECT_NE(out.find("Writing...\nFailed to write file: File too large\n"
                           "err 4216 - file write failure, zero bytes written\nDone\n\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(readFile(path("slot.csv")), old_text);
        EXPECT_EQ(entries(), std::vector<std::string>{"slot.csv"}) << disposition;
    }
}

// Regression: a kill during a save left a hidden temporary of up to the
// scene's size. The new file has no name until it is complete.
TEST_F(SaveSafety, AKillAtAnyMomentOfASaveLeavesNoTemporary) {
    manyPins(3000);  // some 2 MB of table
    for (int point = 0; point < 8; ++point) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            const int null_fd = open("/dev/null", O_WRONLY);
            dup2(null_fd, STDOUT_FILENO);
            if (write(ready[1], "r", 1) != 1) _exit(1);
            for (;;) npFileSave(state, path("slot.csv").c_str());
        }
        char byte;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        close(ready[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(3 + 7 * point));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        // A kill in the moment between naming the complete file and the
        // rename can leave it; the next save removes it.
        for (const std::string& name : entries())
            EXPECT_TRUE(name == "slot.csv" || name.rfind(".slot.csv.new-", 0) == 0) << name << ", kill point " << point;
    }
    save(path("slot.csv"));
    EXPECT_EQ(entries(), std::vector<std::string>{"slot.csv"});
}

// Temporaries of our own naming a crash left are removed by the next save of
// that file; nothing else is touched: not a save in progress (it holds a
// lock), not a fresh one being written, not another file's, not a link or
// another name.
TEST_F(SaveSafety, StaleTemporariesOfACrashedSaveAreRemovedSafely) {
    struct Entry {
        const char* name;
        bool old;
        bool kept;
    };
    const Entry cases[] = {
        {".slot.csv.AbC123", true, false},      {".slot.csv.Fresh1", false, true},     {".slot.csv.Lockd1", true, true},
        {".slot.csv.toolong", true, true},      {".other.csv.AbC123", true, true},     {"slot.csv.AbC123", true, true},
        {".slot.csv.new-AbC123", false, false}, {".slot.csv.new-Lockd2", false, true},
    };
    for (const Entry& entry : cases) {
        writeFile(path(entry.name), "partial table");
        if (entry.old) {
            const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
            utimensat(AT_FDCWD, path(entry.name).c_str(), times, 0);
        }
    }
    const int locked = open(path(".slot.csv.Lockd1").c_str(), O_RDONLY);
    const int linked = open(path(".slot.csv.new-Lockd2").c_str(), O_RDONLY);
    ASSERT_EQ(flock(locked, LOCK_EX), 0);
    ASSERT_EQ(flock(linked, LOCK_EX), 0);
    std::filesystem::create_symlink("slot.csv.AbC123", path(".slot.csv.Link12"));
    save(path("slot.csv"));
    close(locked);
    close(linked);
    for (const Entry& entry : cases) EXPECT_EQ(std::filesystem::exists(path(entry.name)), entry.kept) << entry.name;
    EXPECT_TRUE(std::filesystem::is_symlink(path(".slot.csv.Link12")));
    EXPECT_EQ(readFile(path("slot.csv")), table(state));
}

// Regression: a save through a link to a device or a pipe replaced the
// device node with a regular file. Only regular files are saved over.
TEST_F(SaveSafety, TargetsThatAreNotRegularFilesAreRefusedAndKept) {
    struct Special {
        const char* name;
        mode_t type;
    };
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(path("folder"));
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path("socket").c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::vector<Special> specials = {{"pipe", S_IFIFO}, {"folder", S_IFDIR}, {"socket", S_IFSOCK}};
    // A device of our own (the null device's numbers), where we may make one.
    if (mknod(path("device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) specials.push_back({"device", S_IFCHR});
    for (const Special& special : specials) {
        const std::string link = std::string("link-to-") + special.name;
        std::filesystem::create_symlink(special.name, path(link));
        for (const std::string& name : {std::string(special.name), link}) {
            EXPECT_EQ(save(path(name)), "\nSave File: " + path(name) +
                                            "\nFailed to open/create file: " + path(special.name) +
                                            " is not a regular file\n"
                                            "err 4215 - file open failed, cannot write file\n");
            struct stat info {};
            ASSERT_EQ(lstat(path(special.name).c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & S_IFMT, special.type) << name;
            EXPECT_EQ(std::string(state->status.text),
                      "could not save " + path(name) + ": " + path(special.name) + " is not a regular file");
        }
    }
    close(listener);
    EXPECT_EQ(entries().size(), 2 * specials.size());  // nothing new in the folder
}

// Regression: a read-only file was replaced by the rename, and a writable file
// in a folder the user may not write could not be saved at all. The target's
// own permission decides; such a file is rewritten in place. Runs as an
// ordinary user, since root may write anything.
TEST_F(SaveSafety, TheTargetsOwnWritePermissionDecides) {
    const std::string old_text = "old table\r\n";
    struct Case {
        const char* what;
        mode_t folder_mode;
        mode_t file_mode;  // 0: no file yet
        bool saved;
    };
    const Case cases[] = {
        {"read-only file in a writable folder", 0700, 0444, false},
        {"writable file in a read-only folder", 0500, 0644, true},
        {"read-only file in a read-only folder", 0500, 0444, false},
        {"new file in a read-only folder", 0500, 0, false},
    };
    manyPins(5);
    for (const Case& c : cases) {
        const std::string inner = path("inner");
        std::filesystem::create_directory(inner);
        const std::string file = inner + "/slot.csv";
        if (c.file_mode) {
            writeFile(file, old_text);
            chmod(file.c_str(), c.file_mode);
        }
        struct stat before {};
        stat(file.c_str(), &before);
        if (geteuid() == 0) {
            chown(inner.c_str(), kNobody, kNobody);
            if (c.file_mode) chown(file.c_str(), kNobody, kNobody);
        }
        chmod(inner.c_str(), c.folder_mode);
        std::string out;
        const int status = inChild(
            [&] {
                npFileSave(state, file.c_str());
                return 0;
            },
            &out, kNobody);
        chmod(inner.c_str(), 0700);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what;
        if (c.saved) {
            EXPECT_EQ(readFile(file), table(state)) << c.what;
            struct stat after {};
            stat(file.c_str(), &after);
            EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
            EXPECT_EQ(after.st_mode & 07777, c.file_mode) << c.what;
            EXPECT_NE(out.find("Bytes Written: "), std::string::npos) << out;
        } else {
            EXPECT_EQ(out, "\nSave File: " + file +
                               "\nFailed to open/create file: Permission denied\n"
                               "err 4215 - file open failed, cannot write file\n")
                << c.what;
            if (c.file_mode) {
                EXPECT_EQ(readFile(file), old_text) << c.what;
            }
        }
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(inner)) names.push_back(entry.path().filename());
        EXPECT_EQ(names.size(), c.file_mode ? 1u : 0u) << c.what;
        std::filesystem::remove_all(inner);
    }
}

// Memory running out while the table is formatted, on whichever thread,
// ends the save with its one line and leaves the old file and no temporary.
TEST_F(SaveSafety, RunningOutOfMemoryWhileFormattingIsErr4214) {
#ifndef NP_REALLOC_REFUSAL
    GTEST_SKIP() << "a sanitizer's allocator takes every realloc";
#else
    const std::string old_text = "old table\r\n";
    writeFile(path("slot.csv"), old_text);
    manyPins(16000);  // slices of some 2 MB
    std::string out;
    {
        const NPreallocRefusal refusal(1 << 20);
        out = save(path("slot.csv"));
    }
    EXPECT_EQ(out,
              "\nSave File: " + path("slot.csv") + "\nProcessing...\n4214 error - malloc failed, cannot write file\n");
    EXPECT_EQ(std::string(state->status.text), "could not save " + path("slot.csv") + ": out of memory");
    EXPECT_EQ(readFile(path("slot.csv")), old_text);
    EXPECT_EQ(entries(), std::vector<std::string>{"slot.csv"});
#endif
}

// Rewriting in place checks the size limit before any byte changes.
TEST_F(SaveSafety, AnInPlaceSaveOverTheSizeLimitLeavesTheOldFile) {
    const std::string old_text = "old table\r\n";
    manyPins(40);
    const std::string inner = path("inner");
    std::filesystem::create_directory(inner);
    const std::string file = inner + "/slot.csv";
    writeFile(file, old_text);
    if (geteuid() == 0) {
        chown(inner.c_str(), kNobody, kNobody);
        chown(file.c_str(), kNobody, kNobody);
    }
    chmod(inner.c_str(), 0500);
    std::string out;
    const int status = inChild(
        [&] {
            rlimit small{8192, 8192};
            setrlimit(RLIMIT_FSIZE, &small);
            npFileSave(state, file.c_str());
            return 0;
        },
        &out, kNobody);
    chmod(inner.c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(out.find("Failed to write file: File too large\nerr 4216"), std::string::npos) << out;
    EXPECT_EQ(readFile(file), old_text);
}

}  // namespace
