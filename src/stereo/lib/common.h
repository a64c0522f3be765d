// Common component of the stereo-display and head-tracking library: the log
// file, the 4 x 4 matrix and reference counting, shared by the stereo and
// tracker components.
#pragma once

#include <cstdio>

// Importance of a log entry. A log records entries up to the type it was
// created with, so a log created with kEntryInfo records everything.
enum EntryType : int {
    kEntryError = 0,
    kEntryWarning = 1,
    kEntryInfo = 2,
};

// The library's one log: a plain text file, one entry a line, each with its
// time (UTC, milliseconds) and entry type:
//   2026-12-22 03:30:08.123  2 info     HeadTracking startup.
class Log {
public:
    // Opens (and empties) the log file. Without a file to write, Log::get
    // stays null and every write is dropped.
    static void create(const char* file_name, EntryType level);
    // The log, or null when there is none.
    static Log* get();
    // Closes the file; Log::get is null afterwards.
    static void close();

    // Writes one entry; a trailing line break is dropped and inner ones become
    // spaces, so an entry is always one line.
    void log(EntryType type, const char* format, ...) __attribute__((format(printf, 3, 4)));

private:
    Log(std::FILE* file, EntryType level) : file_(file), level_(level) {}
    std::FILE* file_;
    EntryType level_;
};

// 4 x 4 matrix of floats, column-major.
struct Matrix4 {
    float m[16];
    static const Matrix4& IDENTITY();
};

// Reference counting for the library's objects: an object starts with one
// reference, held by whoever created it; the last removeReference deletes it.
class ReferenceObject {
public:
    void addReference() { ++references_; }
    void removeReference();
    int referenceCount() const { return references_; }
    // Objects of the library alive in this process, for leak checks.
    static int liveObjects();

protected:
    ReferenceObject();
    virtual ~ReferenceObject();
    ReferenceObject(const ReferenceObject&) = delete;
    ReferenceObject& operator=(const ReferenceObject&) = delete;

private:
    int references_ = 1;
};
