// Change marks: the comparison of a node's placing values before and after a
// writer, and the taking of the marks.
#include "scene/change_marks.h"

#include <cstring>

// Compared as bytes: there must be no padding in it.
static_assert(sizeof(NPnodePlacing) == 13 * 4);

void npChangeMarksIdRun(NPstate* state, int first, int count) {
    for (int id = first; id < first + count; ++id)
        if (npMarkFlagSet(state->change_marked, id)) state->change_ids[state->change_count++] = id;
}

NPnodePlacing npNodePlacingOf(const NPnode* node) {
    return {node->translate, node->rotate, node->scale, node->ratio, node->geometry, node->topo, node->facet};
}

bool npNodePlacingChanged(const NPnode* node, const NPnodePlacing& before) {
    const NPnodePlacing after = npNodePlacingOf(node);
    return std::memcmp(&after, &before, sizeof after) != 0;
}

void npNodeMarkIfChanged(NPstate* state, const NPnode* node, const NPnodePlacing& before) {
    if (npNodePlacingChanged(node, before)) npNodeMarkChanged(state, node);
}

const int* npChangeMarks(const NPstate* state, int* count) {
    *count = state->change_marked != nullptr ? state->change_count : 0;
    return state->change_ids;
}

void npChangeMarksAppend(NPstate* state, const int* ids, int count) {
    if (state->change_marked == nullptr || count <= 0) return;
    std::memcpy(state->change_ids + state->change_count, ids, sizeof(int) * static_cast<size_t>(count));
    state->change_count += count;
}

void npChangeMarksClear(NPstate* state) {
    if (state->change_marked == nullptr) return;
    for (int i = 0; i < state->change_count; ++i) state->change_marked[state->change_ids[i]] = 0;
    state->change_count = 0;
}
