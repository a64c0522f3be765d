// Table load report: the reader's err and warning lines about bad rows, at
// most twenty of each kind, then one line per kind with the count of the
// rest, so a table of many bad rows cannot flood the console; and the one
// line that says how many rows a full store left out. The orphan lines
// (noted, attached) are not about bad rows and are all printed.
#pragma once

#include <cstdint>

enum class NPloadLine : uint8_t {
    kShortRow,         // err 4256
    kSizeColumn,       // err 4257
    kUnknownType,      // err 4840
    kParentRange,      // err 4834
    kIdRange,          // err 4833
    kIdReused,         // warning 4834
    kClamped,          // warning 4259
    kChildrenFull,     // err 4488
    kRootsFull,        // err 4489
    kOrphanTableFull,  // err 4835, orphan table
    kMissingParent,    // err 4838
    kNoParent,         // err 4835, no parent
    kParentFull,       // err 4836
    kOrphanDropped,    // the Delete id lines of an orphan that cannot be attached
    kCount,
};

constexpr int kNPloadLinesShown = 20;

struct NPloadReport {
    int count[static_cast<int>(NPloadLine::kCount)];
    int left_out;  // rows refused because every id of the store was live
};

// Counts one line of `kind`; true while it is among the first twenty, to be
// printed.
bool npLoadLineShow(NPloadReport* report, NPloadLine kind);

// Prints `format` as a line of `kind` when npLoadLineShow says so.
void npLoadPrint(NPloadReport* report, NPloadLine kind, const char* format, ...) __attribute__((format(printf, 3, 4)));

// After the load: for each kind with lines left unprinted, one line with
// their count, and the count of rows a full store left out; `name` is the
// table's file (none: "the table").
void npLoadReportFinish(const NPloadReport* report, const char* name);
