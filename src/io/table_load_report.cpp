// Table load report: counting the reader's lines by kind and the closing
// summary of what was not shown.
#include "io/table_load_report.h"

#include <cstdarg>
#include <cstdio>

#include "scene/node.h"

namespace {

// What each kind's summary line calls it, in NPloadLine order.
constexpr const char* kLabels[] = {
    "err 4256 - short row",
    "err 4257 - unexpected end line size",
    "err 4840 - unknown type",
    "err 4834 - parent id out of range",
    "err 4833 - id out of range",
    "warning 4834 - id previously used in table",
    "warning 4259 - field out of range",
    "err 4488 - kNPnodeChildMax hit",
    "err 4489 - kNPnodeRootMax hit",
    "err 4835 - kNPorphanMax node limit exceeded",
    "err 4838 - orphan missing parent",
    "err 4835 - node or nodeParent is NULL",
    "err 4836 - kNPnodeChildMax, cannot add to parent",
    "Delete id (orphans that could not be attached)",
};
// The labels are looked up by the kind's numeric value, so a kind added without a label would read
// past the array; this checks the number of labels, not their order.
static_assert(sizeof kLabels / sizeof kLabels[0] == static_cast<int>(NPloadLine::kCount));

}  // namespace

bool npLoadLineShow(NPloadReport* report, NPloadLine kind) {
    // The count goes up even for lines that are not printed, because npLoadReportFinish needs the
    // total; it has to start at zero for each load.
    return ++report->count[static_cast<int>(kind)] <= kNPloadLinesShown;
}

void npLoadPrint(NPloadReport* report, NPloadLine kind, const char* format, ...) {
    if (!npLoadLineShow(report, kind)) return;
    va_list values;
    va_start(values, format);
    std::vprintf(format, values);
    va_end(values);
}

void npLoadReportFinish(const NPloadReport* report, const char* name) {
    const char* table = name ? name : "the table";
    for (int kind = 0; kind < static_cast<int>(NPloadLine::kCount); ++kind) {
        // With 23 lines counted, 20 were printed and rest is 3; at 20 or fewer it is zero or
        // negative and the kind gets no summary.
        const int rest = report->count[kind] - kNPloadLinesShown;
        if (rest > 0) std::printf("%s: %d more not shown (%s)\n", kLabels[kind], rest, table);
    }
    // Unlike the kinds above, this is the full total, including the first refusal, which
    // loadNodeNew already reported.
    if (report->left_out > 0) {
        std::printf("%d rows of %s left out: the node store is full (%d nodes)\n", report->left_out, table,
                    kNPnodeMax - 1);
    }
}
