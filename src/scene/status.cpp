// Status message: formatting into the record and stamping the time.
#include "scene/status.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>

#include "scene/state.h"

void npStatusPost(NPstate* state, const char* format, ...) {
    NPstatus& status = state->status;
    va_list args;
    va_start(args, format);
    // At most 255 characters and the terminator are kept, so a 300-character message loses its
    // last 45.
    vsnprintf(status.text, sizeof status.text, format, args);
    va_end(args);
    status.posted_ms = npStatusClockMs();
    ++status.serial;
}

int64_t npStatusClockMs() {
    using namespace std::chrono;
    // The steady clock never runs backwards, so differences between stamps give ages, not times of
    // day.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
