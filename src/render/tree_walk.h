// Tree walk: visits a tree's descendants depth first, parents before
// children and children in child-index order, with an explicit stack of
// draw frames instead of recursion, so a chain as deep as the node store
// allows is drawn without overflowing the call stack or GL's matrix stack.
#pragma once

#include <vector>

#include "render/draw_matrix.h"
#include "scene/node.h"

struct NPdrawFrame {
    NPmatrix frame;  // the frame this node's children are drawn in
    const NPnode* node;
    int next_child;
};

// The walk's stack, kept between draws so a draw allocates only when a
// tree is deeper than any drawn before.
std::vector<NPdrawFrame>& npDrawStack();

// Calls visit(child, parent_frame, &child_frame) for every descendant of
// `root`, whose children are drawn in `root_frame`. When visit returns false
// the child's own descendants are skipped. The depth is bounded by the
// number of nodes the store can hold, so even a linked cycle ends. Walks
// that run at the same time, on threads of their own, each give a stack.
template <class Visit>
void npTreeWalkOn(std::vector<NPdrawFrame>* stack_of_walk, const NPnode* root, const NPmatrix& root_frame,
                  Visit visit) {
    std::vector<NPdrawFrame>& stack = *stack_of_walk;
    stack.clear();
    stack.push_back({root_frame, root, 0});
    while (!stack.empty()) {
        NPdrawFrame& top = stack.back();
        if (top.node->child_list_id == nullptr || top.next_child >= top.node->child_count) {
            stack.pop_back();
            continue;
        }
        const NPnode* child = top.node->child_list_id[top.next_child++];
        if (child == nullptr) continue;
        NPmatrix child_frame;
        // Copied, since pushing below may move the stack's storage.
        const NPmatrix parent_frame = top.frame;
        if (visit(child, parent_frame, &child_frame) && int(stack.size()) < kNPnodeMax)
            stack.push_back({child_frame, child, 0});
    }
}

// npTreeWalkOn with the shared stack, on the GUI thread.
template <class Visit>
void npTreeWalk(const NPnode* root, const NPmatrix& root_frame, Visit visit) {
    npTreeWalkOn(&npDrawStack(), root, root_frame, visit);
}
