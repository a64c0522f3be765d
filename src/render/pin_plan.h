// Pin plan: what a draw of the data trees will send to GL, worked out on the
// CPU ahead of it. For each tree in draw order the plan holds the steps that
// call GL (a node's shape, its marks) with the frames and forms they use,
// the runs of the cheap batch its small solid nodes were transformed into,
// and its points. Trees are planned in slices on the frame's crew of
// threads, each slice into arrays of its own, while nothing writes the
// nodes; the GL thread then issues the plan (pin_draw.h) tree by tree in the
// order the serial walk drew them, with the same values, so the frame is
// the one the walk drew.
#pragma once

#include <cstdint>
#include <vector>

#include "render/cheap_batch.h"
#include "render/draw_matrix.h"
#include "render/draw_view.h"
#include "render/tree_walk.h"
#include "scene/state.h"

enum NPpinStepKind : uint8_t {
    kNPstepShape,      // a node's shape under `frame` (a root's: the pin's or the head's)
    kNPstepRootMarks,  // a root's marks under its head frame
    kNPstepRingMarks,  // a descendant's selection and active rings under its frame
    kNPstepBatch,      // triangles [first, end) of the slice's cheap arrays
};

struct NPpinStep {
    NPmatrix frame;
    const NPnode* node;
    uint32_t first, end;                // of a batch step: its triangles' entries
    uint32_t corner_first, corner_end;  // and their corners
    NPpinStepKind kind;
    NPdetailForm form;
    bool flag;  // root marks: of the active tree; a shape: raised onto a pin's head
};

struct NPcheapMeshWanted {
    int geometry;
    NPdetailForm form;
};

// One slice of trees: its steps, cheap arrays and points, and the scratch
// of its walks, kept between draws so a frame allocates only when it
// plans more than any before.
struct NPpinSlice {
    std::vector<NPpinStep> steps;
    NPcheapArrays cheap;
    std::vector<float> points;  // x, y, z per point
    std::vector<NPubyteRGBA> point_colors;
    std::vector<NPdrawFrame> walk;
    std::vector<const NPnode*> point_walk;
    std::vector<NPcheapMeshWanted> missing;  // cheap meshes met that are not made yet
    int done;  // set (atomically) by the thread that planned it, for the calling thread to see
};

// Where one tree's plan lies in its slice.
struct NPpinTreePlan {
    int slice;
    uint32_t step_first, step_end;
    uint32_t point_first, point_end;
};

struct NPpinPlan {
    std::vector<NPpinSlice> slices;
    std::vector<const NPnode*> roots;  // the trees planned, in draw order
    std::vector<NPpinTreePlan> trees;  // one for each root
};

// Told, on the calling thread, that the first `trees` trees of the plan
// are planned and may be drawn; the count only grows, and the last call
// gives every tree.
struct NPpinPlanReady {
    void (*ready)(void* context, int trees);
    void* context;
};

// The tori's ring radius, and the tube ratio of their own lists, which a
// ratio of 0 (a file's unset value) draws as.
constexpr float kNPringRadius = 1.5f;
constexpr float kNPdefaultRatio = 0.1f;

float npRatioOrDefault(float ratio);

// Plans the trees of `roots` (pin roots, in draw order) under the view
// matrix `view`, with `draw_view` as npPinRootDraw takes it; `active_root`
// marks the active tree. Runs on at most `threads` threads of the state's
// crew (the calling one among them; the crew is made when missing); every
// count gives the same plan. With a draw view the trees' bounds must be up
// to date. Runs on the GL thread: a cheap mesh the plan meets that is not
// made yet is made there after the threads have run, and the trees from
// its slice on are planned again. `ready`, when given, hears on the calling
// thread as leading trees are planned, so they can be drawn while the other
// threads plan the rest. Nothing else is written but the plan.
void npPinPlanMake(NPstate* state, NPpinPlan* plan, const NPnode* const* roots, int count, const NPnode* active_root,
                   const NPmatrix& view, const NPdrawView* draw_view, int threads,
                   const NPpinPlanReady* ready = nullptr);

// The threads worth planning a scene of the state's size on.
int npPinPlanThreads(const NPstate* state);
