// Status message: the last thing that happened (a file saved or loaded, a
// mode changed, an error), kept for the status line, which shows it and
// fades it out. Posting does not print: callers print their console lines
// as before and post a short form here.
#pragma once

#include <cstdint>

struct NPstate;

constexpr int kNPstatusTextMax = 256;

struct NPstatus {
    char text[kNPstatusTextMax];  // empty until something is posted
    int64_t posted_ms;            // steady clock, milliseconds, when posted
    uint32_t serial;              // counts posts, so a repeated text still shows as new
};

// Replaces the status text (printf format; cut to fit) and stamps the time.
void npStatusPost(NPstate* state, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Milliseconds on the steady clock, the time base of posted_ms.
int64_t npStatusClockMs();
