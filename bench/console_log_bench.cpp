// Console log benchmark: what the console's copy in the state folder costs.
// Prints a table load's kind of console line, line-buffered, into a file:
// straight, and through the log's copy (the console file and quor.log),
// alternating the two in fresh processes and reporting the median time per
// line of each and their ratio.
//
// Run: taskset -c 2 build/bench/console_log_bench [runs] [lines]   (default 15 runs of 200,000 lines)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/console_log.h"

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Seconds a fresh process takes to print `lines` console lines into `console`,
// with the log's copy or without; negative when the run failed.
double timedRun(const std::string& folder, bool logged, int lines) {
    int result[2];
    if (pipe(result) != 0) return -1;
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(result[0]);
        const std::string console = folder + (logged ? "/console-logged.txt" : "/console-plain.txt");
        if (!std::freopen(console.c_str(), "w", stdout)) _exit(1);
        setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
        if (logged && npConsoleLogStart().empty()) _exit(1);
        npConsoleInit();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < lines; ++i) {
            std::printf("file id: %d   type: 5   branchLevel: 1   colorIndex: 12   recordID: %d\n", i, 10000 + i);
        }
        std::fflush(stdout);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (write(result[1], &seconds, sizeof seconds) != sizeof seconds) _exit(1);
        _exit(0);
    }
    close(result[1]);
    double seconds = -1;
    if (read(result[0], &seconds, sizeof seconds) != sizeof seconds) seconds = -1;
    close(result[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    const int lines = argc > 2 ? std::atoi(argv[2]) : 200000;
    char pattern[] = "/tmp/quor-console-bench-XXXXXX";
    if (!mkdtemp(pattern) || runs < 1 || lines < 1) return 1;
    const std::string folder = pattern;
    std::vector<double> plain, logged;
    for (int r = 0; r < runs; ++r) {
        plain.push_back(timedRun(folder, false, lines));
        logged.push_back(timedRun(folder, true, lines));
    }
    std::filesystem::remove_all(folder);
    if (*std::min_element(plain.begin(), plain.end()) < 0 || *std::min_element(logged.begin(), logged.end()) < 0) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    const double per_line = 1e9 / lines;
    std::printf("console lines: %d, runs: %d (medians)\n", lines, runs);
    std::printf("  into a file:              %.1f ns a line\n", median(plain) * per_line);
    std::printf("  into a file and the log:  %.1f ns a line\n", median(logged) * per_line);
    std::printf("  ratio:                    %.2f\n", median(logged) / median(plain));
    return 0;
}
