// Film progress: one line on the terminal, redrawn in place, with the frame
// count, a bar, the frames per second so far and the time left. Quiet when
// stderr is not a terminal, so logs and pipelines get no bar characters.
#pragma once

#include <cstdint>
#include <string>

struct NPprogress {
    int total;
    bool shown;        // stderr is a terminal
    int64_t start_ms;  // steady clock
    int64_t drawn_ms;  // when the line was last drawn
};

NPprogress npProgressStart(int total, bool terminal);

// Frame `done` of total is written; redraws the line at most ten times a
// second and always at the last frame.
void npProgressStep(NPprogress* progress, int done);

// Ends the line (a newline after the bar), when one was drawn.
void npProgressEnd(NPprogress* progress);

// The text of the line: "frame 12 of 240 [###.......] 48.0 fps, 0:04 left".
std::string npProgressLine(int done, int total, double seconds);
