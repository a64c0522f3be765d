// Huge pages: memory in whole 2 MB pages aligned to their size and marked
// for transparent huge pages, the ground under the node pool's blocks and
// the import's big blocks. While spares are kept, pages given back stay
// mapped, already faulted in, for the next page taken: a large import's
// table text and columns, dropped just before its nodes are made, then hold
// those nodes without the system zeroing fresh pages for them.
#pragma once

#include <cstddef>

constexpr size_t kNPhugePageBytes = size_t{2} << 20;

// `pages` fresh pages in one run, zero-filled; none when memory runs out.
void* npHugePagesMap(size_t pages);

// One page: a spare when there is one (its bytes as its last user left
// them), else a fresh, zero-filled one; none when memory runs out.
void* npHugePageTake();

// Gives back `pages` pages from `start` (from either call above): kept as
// spares while npHugePagesKeepSpares is on, else released to the system.
void npHugePagesGive(void* start, size_t pages);

// Turns keeping spares on or off; off releases every spare kept.
void npHugePagesKeepSpares(bool keep);

// Spares kept now.
size_t npHugePagesSpareCount();
