// Pin plan: the walk of each data tree from its root pin down, every node
// placed in a frame computed by node_placement, culled and sized against
// the draw view, and recorded as a step for GL, a run of the cheap batch or
// a point. Slices of trees run on the frame's crew; each writes only its own
// slice and its trees' records, and reads nodes and bounds that nothing
// writes while a frame draws. It calls no GL itself, but it builds with the
// GL side, whose cheap batch holds the meshes it transforms.
#include "render/pin_plan.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/parallel.h"
#include "render/draw_bounds.h"
#include "render/node_placement.h"
#include "render/pin_draw.h"
#include "scene/geometry_ids.h"

namespace {

// Nodes of planning worth a thread of their own, and the slices of trees
// per thread, so threads that run slower than others still finish together.
constexpr size_t kNPplanNodesPerThread = 4096;
constexpr int kNPplanSlicesPerThread = 4;

// What the planning of one tree reads, and the slice it writes.
struct NPtreePlanner {
    const NPstate* state;
    NPpinSlice* slice;
    const NPdrawView* draw_view;
    uint32_t step_first;  // the tree's first step in the slice
};

void stepAdd(NPtreePlanner* planner, NPpinStepKind kind, const NPmatrix& frame, const NPnode* node, NPdetailForm form,
             bool flag) {
    planner->slice->steps.push_back({frame, node, 0, 0, 0, 0, kind, form, flag});
}

// How a node whose shape centre lies at the origin of `frame` is drawn.
NPdetailForm nodeForm(const NPnode* node, const NPmatrix& frame, const NPdrawView* view) {
    if (view == nullptr || !view->settings.detail) return kNPformFull;
    return npDetailForm(view->settings, npFramePixels(view->volume, frame.m, npNodeDetailRadius(node)));
}

// Adds a node's `form` under `frame` to the slice's cheap arrays; false for
// what the batch does not draw (full detail, wire shapes, textures), which
// becomes a step of its own. Adds that follow one another in a tree join
// one batch step.
bool batchAdded(NPtreePlanner* planner, const NPnode* node, const NPmatrix& frame, NPdetailForm form) {
    const NPstate* state = planner->state;
    if (node->texture_id != 0 && !state->pick_pass) return false;
    const NPubyteRGBA color = state->pick_pass ? npPickColor(node->id) : node->color;
    NPpinSlice& slice = *planner->slice;
    if (npCheapMeshMissing(node->geometry, form)) {
        // Made on the GL thread once the threads are done; the trees are planned again then.
        slice.missing.push_back({node->geometry, form});
        return false;
    }
    const uint32_t first = uint32_t(slice.cheap.triangles.size());
    const uint32_t corner_first = uint32_t(slice.cheap.colors.size());
    if (!npCheapArraysAdd(&slice.cheap, node->geometry, npRatioOrDefault(node->ratio) * kNPringRadius, frame, color,
                          form))
        return false;
    const uint32_t end = uint32_t(slice.cheap.triangles.size());
    const uint32_t corner_end = uint32_t(slice.cheap.colors.size());
    if (slice.steps.size() > planner->step_first && slice.steps.back().kind == kNPstepBatch &&
        slice.steps.back().end == first) {
        slice.steps.back().end = end;
        slice.steps.back().corner_end = corner_end;
    } else {
        slice.steps.push_back({NPmatrix{}, node, first, end, corner_first, corner_end, kNPstepBatch, form, false});
    }
    return true;
}

void pointAdd(NPtreePlanner* planner, const NPnode* node) {
    const NPsphere& at = npNodeBoundsOf(planner->state, node).own;
    NPpinSlice& slice = *planner->slice;
    slice.points.insert(slice.points.end(), {at.x, at.y, at.z});
    slice.point_colors.push_back(planner->state->pick_pass ? npPickColor(node->id) : node->color);
}

// A subtree too small on screen for any shape: one point, of its top node,
// since all its nodes fall within the same pixel or two; under a hidden node
// each topmost shown node below it gives the point instead. Visiting only
// those nodes keeps a far forest from costing a walk of every node in it.
void subtreePoints(NPtreePlanner* planner, const NPnode* top) {
    std::vector<const NPnode*>& stack = planner->slice->point_walk;
    stack.assign(1, top);
    for (int visits = 0; !stack.empty() && visits < kNPnodeMax; ++visits) {
        const NPnode* node = stack.back();
        stack.pop_back();
        if (!node->hide) {
            pointAdd(planner, node);
            continue;
        }
        for (int c = 0; node->child_list_id != nullptr && c < node->child_count; ++c) {
            const NPnode* child = node->child_list_id[c];
            if (child != nullptr && child->parent_id != nullptr) stack.push_back(child);
        }
    }
}

// False when the subtree under `node` need not be walked: it lies outside
// the view, or it is all points (which are added now).
bool subtreeWalked(NPtreePlanner* planner, const NPnode* node) {
    const NPdrawView* view = planner->draw_view;
    if (view == nullptr) return true;
    const NPsphere& tree = npNodeBoundsOf(planner->state, node).tree;
    if (view->settings.cull && npSphereOutside(view->volume, tree)) return false;
    if (npDetailForm(view->settings, npSpherePixels(view->volume, tree)) == kNPformPoint) {
        subtreePoints(planner, node);
        return false;
    }
    return true;
}

// Places one descendant in `parent_frame`, plans its shape and marks, and
// writes the frame its children are drawn in. False, with nothing planned,
// for a node without a parent: its descendants are not drawn either.
bool childPlan(NPtreePlanner* planner, const NPnode* node, const NPmatrix& parent_frame, NPmatrix* frame) {
    if (node->parent_id == nullptr) return false;
    *frame = parent_frame;
    npPinChildPlace(frame, node);
    const bool active = node == planner->state->active_pin;
    if (node->hide && !node->selected && !active) return true;  // nothing of its own to draw; its descendants still are
    const NPdetailForm form = nodeForm(node, *frame, planner->draw_view);
    if (form == kNPformPoint) {
        if (!node->hide) pointAdd(planner, node);
        return true;
    }
    if (!node->hide) {
        // A pin-topology node deeper down stands its non-pin shape on a pin's head.
        const bool raised = node->branch_level > 1 && node->topo == kNPtopoPin && node->geometry != kNPgeoPin;
        NPmatrix raised_frame = *frame;
        if (raised) npMatrixTranslate(&raised_frame, 0.0f, 0.0f, kNPpinHeight);
        if (!batchAdded(planner, node, raised_frame, form)) stepAdd(planner, kNPstepShape, *frame, node, form, raised);
    }
    if (node->selected || active) stepAdd(planner, kNPstepRingMarks, *frame, node, form, false);
    return true;
}

void treePlan(NPtreePlanner* planner, const NPnode* node, bool active_tree, const NPmatrix& view) {
    if (!subtreeWalked(planner, node)) return;
    // Nothing in a tree wholly inside the view is outside it: its walk
    // tests no sphere against the view (which could only draw more, never less).
    const NPdrawView* draw_view = planner->draw_view;
    NPdrawView inside_view;
    if (draw_view != nullptr && draw_view->settings.cull &&
        npSphereInside(draw_view->volume, npNodeBoundsOf(planner->state, node).tree)) {
        inside_view = *draw_view;
        inside_view.settings.cull = 0;
        planner->draw_view = &inside_view;
    }
    NPmatrix frame = view;
    npNodeTransform(&frame, node);
    NPmatrix head = frame;
    npMatrixTranslate(&head, 0.0f, 0.0f, kNPpinHeight);

    const NPdetailForm form = nodeForm(node, head, planner->draw_view);
    if (form == kNPformPoint) {
        pointAdd(planner, node);
    } else {
        // The pin shape rises to its own head; any other shape floats at head height.
        const NPmatrix& shape_frame = node->geometry == kNPgeoPin ? frame : head;
        if (!batchAdded(planner, node, shape_frame, form))
            stepAdd(planner, kNPstepShape, shape_frame, node, form, false);
        if (node->selected || active_tree) stepAdd(planner, kNPstepRootMarks, head, node, form, active_tree);
    }

    npTreeWalkOn(&planner->slice->walk, node, head,
                 [planner](const NPnode* child, const NPmatrix& parent_frame, NPmatrix* child_frame) {
                     return child->parent_id != nullptr && subtreeWalked(planner, child) &&
                            childPlan(planner, child, parent_frame, child_frame);
                 });
    planner->draw_view = draw_view;
}

// The trees to plan cut into `slices` runs of the list, slice k planning
// roots [count k / slices, count (k + 1) / slices).
struct NPplanRun {
    const NPstate* state;
    NPpinPlan* plan;
    const NPnode* active_root;
    const NPmatrix* view;
    const NPdrawView* draw_view;
    int slices;
    int first_slice;  // the slices planned are first_slice + k
    const NPpinPlanReady* ready;
    std::thread::id caller;
    int told;  // the slices the caller has told `ready` of (the caller's alone)
};

size_t treesBefore(const NPplanRun& run, int slice) {
    return run.plan->roots.size() * size_t(slice) / size_t(run.slices);
}

// On the calling thread: tells `ready` of the slices done in a row from
// the first not told yet, up to one that met a mesh not made.
void readyTell(NPplanRun* run) {
    const int before = run->told;
    while (run->told < run->slices) {
        NPpinSlice& slice = run->plan->slices[size_t(run->told)];
        if (!std::atomic_ref<int>(slice.done).load(std::memory_order_acquire) || !slice.missing.empty()) break;
        ++run->told;
    }
    if (run->told > before) run->ready->ready(run->ready->context, int(treesBefore(*run, run->told)));
}

void planSlice(void* context, int task) {
    NPplanRun& run = *static_cast<NPplanRun*>(context);
    NPpinPlan& plan = *run.plan;
    const int k = run.first_slice + task;
    NPpinSlice& slice = plan.slices[size_t(k)];
    slice.steps.clear();
    npCheapArraysClear(&slice.cheap);
    slice.points.clear();
    slice.point_colors.clear();
    slice.missing.clear();
    const size_t end = treesBefore(run, k + 1);
    for (size_t i = treesBefore(run, k); i < end; ++i) {
        const NPnode* root = plan.roots[i];
        NPtreePlanner planner{run.state, &slice, run.draw_view, uint32_t(slice.steps.size())};
        const uint32_t point_first = uint32_t(slice.point_colors.size());
        treePlan(&planner, root, root == run.active_root, *run.view);
        plan.trees[i] = {k, planner.step_first, uint32_t(slice.steps.size()), point_first,
                         uint32_t(slice.point_colors.size())};
    }
    std::atomic_ref<int>(slice.done).store(1, std::memory_order_release);
    if (run.ready != nullptr && std::this_thread::get_id() == run.caller) readyTell(&run);
}

}  // namespace

float npRatioOrDefault(float ratio) { return ratio == 0.0f ? kNPdefaultRatio : ratio; }

int npPinPlanThreads(const NPstate* state) {
    return npParallelThreadsFor(size_t(std::max(state->node_count, 0)), kNPplanNodesPerThread);
}

void npPinPlanMake(NPstate* state, NPpinPlan* plan, const NPnode* const* roots, int count, const NPnode* active_root,
                   const NPmatrix& view, const NPdrawView* draw_view, int threads, const NPpinPlanReady* ready) {
    plan->roots.assign(roots, roots + std::max(count, 0));
    plan->trees.resize(plan->roots.size());
    const int slices = threads <= 1 ? 1 : std::max(1, std::min(kNPplanSlicesPerThread * threads, count));
    // Slices are kept, never dropped, so their arrays keep their room.
    if (plan->slices.size() < size_t(slices)) plan->slices.resize(size_t(slices));
    for (int k = 0; k < slices; ++k) plan->slices[size_t(k)].done = 0;
    NPplanRun run{state, plan, active_root, &view, draw_view, slices, 0, ready, std::this_thread::get_id(), 0};
    if (threads > 1 && state->frame_crew == nullptr) state->frame_crew = npParallelCrewNew();
    npParallelCrewRun(state->frame_crew, slices, threads, planSlice, &run);
    if (ready != nullptr) readyTell(&run);
    // A slice that met a mesh not made stopped the telling; the meshes are
    // made now the threads are done, and the slices from it on planned
    // again (meeting a mesh never changes what a walk visits, so the second
    // plan finds every mesh it meets made).
    bool made = false;
    for (int k = run.told; k < slices; ++k)
        for (const NPcheapMeshWanted& wanted : plan->slices[size_t(k)].missing)
            if (npCheapMeshMissing(wanted.geometry, wanted.form)) {
                npCheapMeshMake(wanted.geometry, wanted.form);
                made = true;
            }
    if (made) {
        for (int k = run.told; k < slices; ++k) plan->slices[size_t(k)].done = 0;
        run.first_slice = run.told;
        npParallelCrewRun(state->frame_crew, slices - run.told, threads, planSlice, &run);
    }
    if (ready != nullptr) {
        readyTell(&run);
        ready->ready(ready->context, count);
    }
}
