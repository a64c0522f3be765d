// Node table reader: merges a node table into the running scene and rebuilds
// its trees. Rows of the permanent start-up nodes update them in place; every
// other row makes a new node; rows whose parent comes later wait as orphans.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

#include "io/table_load_report.h"
#include "scene/state.h"

constexpr int kNPorphanMax = 262143;

// What one load keeps beside the loader tables of NPstate.
struct NPtableLoad {
    std::vector<int> orphan_node;  // node id of each orphan, parallel to orphan_id
    std::vector<int> loaded;       // node id of every row that yielded a node
    NPloadReport report{};         // lines printed and held back, rows left out
};

// Parses the table text (version 1 or 2) and merges it into the scene. Each
// kind of per-row message is printed for the first twenty rows only, then
// counted; the counts of the rest, and of the rows a full store left out
// (refused in constant time each), follow in one line each, naming `name`
// (the table's file; none for text from elsewhere). Returns the number of
// rows left out because the store was full.
int npMapRead(NPstate* state, const char* text, size_t length, const char* name = nullptr);

// Reads one row from [line, end) (one line, without its line break). Returns
// the node filled from it, or none when the row is refused (and says why).
// Index fields out of their range (texture, geometry, topology, facet,
// channels) are clamped into it, with a warning.
NPnode* npNodeReadRow(NPstate* state, NPtableLoad* load, int version, const char* line, const char* end);

// The node a row stands for: a permanent node or a new one, entered in id_map.
// None (with the reason printed) for an unknown root type or a refused node.
NPnode* npNodeFindOrCreate(NPstate* state, NPtableLoad* load, int branch_level, int id, int type, int parent_id,
                           int version);

// Enters `node` under its file id and notes it as an orphan when it hangs
// under the null node.
void npMapSortAdd(NPstate* state, NPtableLoad* load, int id, int parent_id, NPnode* node);

// After the last row: attaches each orphan to its parent, or, when it cannot
// be attached, deletes it with its subtree so no node is left outside a tree.
void npMapAttachOrphans(NPstate* state, NPtableLoad* load);

// Sets the branch level of `node` (its parent's plus 1, 0 with none) and of
// its whole subtree, walking with an explicit stack.
void npNodeSetBranchLevel(NPnode* node);

// Converts a node just read from a version-1 row to current units.
void npNodeConvertV1(NPnode* node);
