// Film progress: the line's text is a pure function of the counts and the
// time, drawn with a carriage return so it replaces itself.
#include "app/render_progress.h"

#include <chrono>
#include <cstdio>

namespace {

constexpr int kNPbarWidth = 30;
constexpr int64_t kNPredrawMs = 100;

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The draw time starts one interval below zero: the first step then passes the redraw limit, and a
// negative value tells npProgressEnd that no line was drawn.
NPprogress npProgressStart(int total, bool terminal) { return {total, terminal, nowMs(), -kNPredrawMs}; }

std::string npProgressLine(int done, int total, double seconds) {
    char bar[kNPbarWidth + 1];
    // Widened to 64 bits because the product would overflow an int above some 71 million frames.
    // For 60 of 240 it gives 7 of 30 cells, rounded down.
    const int filled = total > 0 ? static_cast<int>(static_cast<int64_t>(done) * kNPbarWidth / total) : 0;
    for (int i = 0; i < kNPbarWidth; ++i) bar[i] = i < filled ? '#' : '.';
    bar[kNPbarWidth] = '\0';
    const double fps = seconds > 0.0 ? done / seconds : 0.0;
    // Rounded to the nearest second: 60 of 240 frames in 2 seconds is 30 fps, so 180 frames need 6
    // seconds, shown as 0:06. Without a rate yet it shows 0:00.
    const int left = fps > 0.0 ? static_cast<int>((total - done) / fps + 0.5) : 0;
    char line[160];
    std::snprintf(line, sizeof line, "frame %d of %d [%s] %.1f fps, %d:%02d left", done, total, bar, fps, left / 60,
                  left % 60);
    return line;
}

void npProgressStep(NPprogress* progress, int done) {
    if (!progress->shown) return;
    const int64_t now = nowMs();
    if (done < progress->total && now - progress->drawn_ms < kNPredrawMs) return;
    progress->drawn_ms = now;
    const std::string line = npProgressLine(done, progress->total, (now - progress->start_ms) / 1000.0);
    std::fprintf(stderr, "\r%s", line.c_str());
    std::fflush(stderr);
}

void npProgressEnd(NPprogress* progress) {
    if (progress->shown && progress->drawn_ms >= 0) std::fputc('\n', stderr);
    // Makes a second call, or a late step, print nothing.
    progress->shown = false;
}
