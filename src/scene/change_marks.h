// Change marks: the nodes whose placing or sizing values (position, turn,
// scale, shape, topology, cube face, ring ratio) were written since the
// draw bounds last looked. Every writer of those values marks the node it
// wrote; the bounds take the marks once a draw and measure again only the
// trees that hold a marked node, instead of reading every node each frame.
// A node made, deleted or attached is not marked: the store's links version
// covers those.
#pragma once

#include <bit>
#include <cstdint>

#include "scene/state.h"

// The values of one node that place or size it, to compare after a writer
// that may leave them as they were.
struct NPnodePlacing {
    NPfloatXYZ translate;
    NPfloatXYZ rotate;
    NPfloatXYZ scale;
    float ratio;
    int geometry;
    int topo;
    int facet;
};

// Sets the flag of `id` in `marked` (the state's change_marked) and returns
// whether it was clear: false for an id already marked, an id outside the
// store or a store without its tables (not built, or released). A caller
// that gets true lists the id once.
inline bool npMarkFlagSet(uint8_t* marked, int id) {
    if (marked == nullptr || id <= 0 || id >= kNPnodeMax || marked[id] != 0) return false;
    marked[id] = 1;
    return true;
}

// Marks `node` (by its id); a node already marked, an id outside the store
// or a store without its tables (not built, or released) is left as it is.
inline void npNodeMarkChanged(NPstate* state, const NPnode* node) {
    if (npMarkFlagSet(state->change_marked, node->id)) state->change_ids[state->change_count++] = node->id;
}

// Marks the ids `first` to `first + count - 1` in that order, each as
// npNodeMarkChanged marks its node: what a writer that made those nodes
// calls without reading their records again.
void npChangeMarksIdRun(NPstate* state, int first, int count);

NPnodePlacing npNodePlacingOf(const NPnode* node);

// Whether a bit differs between the two vectors, for the writers that
// compare as they write; compared a component at a time, so the values
// stay in registers.
inline bool npBitsDiffer(const NPfloatXYZ& a, const NPfloatXYZ& b) {
    using std::bit_cast;
    return ((bit_cast<uint32_t>(a.x) ^ bit_cast<uint32_t>(b.x)) | (bit_cast<uint32_t>(a.y) ^ bit_cast<uint32_t>(b.y)) |
            (bit_cast<uint32_t>(a.z) ^ bit_cast<uint32_t>(b.z))) != 0;
}

// Whether any of the node's placing values differs bit for bit from `before`.
bool npNodePlacingChanged(const NPnode* node, const NPnodePlacing& before);

// Marks `node` when any of its placing values differs bit for bit from
// `before`, so a writer that leaves the node as it was (a clamped step, a
// still mouse) costs the bounds nothing.
void npNodeMarkIfChanged(NPstate* state, const NPnode* node, const NPnodePlacing& before);

// The ids marked since the last npChangeMarksClear, each once, in the order
// they were marked; `count` gets how many.
const int* npChangeMarks(const NPstate* state, int* count);

// Lists `count` ids whose flags were set apart with npMarkFlagSet (by steps
// run on other threads, each gathering its own), after the ids listed so
// far and in the order given.
void npChangeMarksAppend(NPstate* state, const int* ids, int count);

// Clears every mark.
void npChangeMarksClear(NPstate* state);
