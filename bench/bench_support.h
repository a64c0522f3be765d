// Benchmark support: wall-clock seconds, medians, the process's memory
// figures from /proc and running code with the console silenced, shared by
// the benchmarks that run one measurement per fresh process.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

inline double npBenchNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double npBenchMedian(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A /proc/self/status figure in kB ("VmRSS", "VmHWM").
inline long npBenchStatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t key_length = std::strlen(key);
    while (std::getline(status, line)) {
        if (line.compare(0, key_length, key) == 0 && line[key_length] == ':')
            return std::atol(line.c_str() + key_length + 1);
    }
    return -1;
}

// Starts the peak (VmHWM) again from the current resident size.
inline void npBenchResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Runs `body` with the console sent to /dev/null.
template <typename Body>
void npBenchQuietly(Body body) {
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, STDOUT_FILENO);
    close(null_fd);
    body();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
}
