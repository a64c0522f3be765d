// Node pool: where node records and their kind records live. Records come
// from large blocks rather than one heap allocation each, so the records of
// nodes made one after another lie side by side, apart from child lists,
// and a new record takes the lowest free place. A scene walked in about the order
// it was made (a loaded table above all) then streams through memory.
#pragma once

#include <cstddef>

#include "scene/node.h"

// A block is one 2 MB huge page, filled with whole 64-record bitmap words.
constexpr size_t kNPpoolBlockBytes = size_t{2} << 20;
constexpr int kNPpoolBlockNodes = kNPpoolBlockBytes / sizeof(NPnode) / 64 * 64;

// A record's worth of uninitialised memory; none when memory runs out.
NPnode* npNodePoolTake();

// Takes `count` records into out[0..count), the very records and in the
// order that npNodePoolTake would give one call at a time. Returns how many
// it took: fewer when memory runs out.
int npNodePoolTakeMany(int count, NPnode** out);

// Makes room for `count` more records, so that taking them adds no block:
// the blocks lacking are added, their pages left to the first writes. A
// hint: false when memory runs out, and records are then still taken as
// without it. Blocks it adds and no record ever fills stay until the
// process ends.
bool npNodePoolReserve(int count);

// Returns a record that npNodePoolTake gave; none is ignored.
void npNodePoolGive(NPnode* node);

// Records taken and not yet given back, over the whole process.
int npNodePoolLiveCount();

// Kind records (what a node's `data` owns) come from a pool of their own,
// the same way, in places of kNPkindRecordBytes, enough for every kind.
constexpr size_t kNPkindRecordBytes = 96;

// A kind record's worth of uninitialised memory; none when memory runs out.
void* npKindRecordTake();
// As npNodePoolTakeMany, for kind records.
int npKindRecordTakeMany(int count, void** out);
// As npNodePoolReserve, for kind records.
bool npKindRecordReserve(int count);
// Returns a record that npKindRecordTake gave; none is ignored.
void npKindRecordGive(void* record);
// Kind records taken and not yet given back, over the whole process.
int npKindRecordLiveCount();
