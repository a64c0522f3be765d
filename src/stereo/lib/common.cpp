// Common component: log file, identity matrix, reference counting. The log
// and the count of live objects are the library's process-wide state: one
// log file per run, and one count that shows nothing was left behind.
#include "stereo/lib/common.h"

#include <cstdarg>
#include <ctime>

namespace {

Log* g_log = nullptr;
int g_live_objects = 0;

constexpr const char* kEntryNames[] = {"error", "warning", "info"};

const char* entryName(EntryType type) {
    return type >= kEntryError && type <= kEntryInfo ? kEntryNames[type] : "other";
}

}  // namespace

void Log::create(const char* file_name, EntryType level) {
    close();
    if (!file_name) return;
    std::FILE* file = std::fopen(file_name, "w");
    if (file) g_log = new Log(file, level);
}

Log* Log::get() { return g_log; }

void Log::close() {
    if (!g_log) return;
    std::fclose(g_log->file_);
    delete g_log;
    g_log = nullptr;
}

void Log::log(EntryType type, const char* format, ...) {
    if (type > level_) return;
    char message[1024];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (length < 0) return;
    char* end = message;
    while (*end) ++end;
    while (end > message && (end[-1] == '\n' || end[-1] == '\r')) *--end = '\0';
    for (char* c = message; c < end; ++c)
        if (*c == '\n' || *c == '\r') *c = ' ';

    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm utc{};
    gmtime_r(&now.tv_sec, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &utc);
    std::fprintf(file_, "%s.%03ld %2d %-8s %s\n", stamp, now.tv_nsec / 1000000, static_cast<int>(type), entryName(type),
                 message);
    // Flushed per entry: the log must hold the reason when the process ends at once.
    std::fflush(file_);
}

const Matrix4& Matrix4::IDENTITY() {
    static constexpr Matrix4 identity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    return identity;
}

ReferenceObject::ReferenceObject() { ++g_live_objects; }

ReferenceObject::~ReferenceObject() { --g_live_objects; }

void ReferenceObject::removeReference() {
    if (--references_ == 0) delete this;
}

int ReferenceObject::liveObjects() { return g_live_objects; }
