// Test fixture for the node update, channel playback, the camera motion and
// the mouse: a fresh
// published state with the initial scene for every test, and helpers that
// build pins quietly and run frames of the update.
#pragma once

#include <string>

#include "anim/node_update.h"
#include "core/console_capture.h"
#include "core/state_fixture.h"
#include "scene/selection.h"

class NPsceneTest : public NPstateTest {
protected:
    NPnode* pin(NPnode* parent = nullptr) {
        NPnode* node = quietNode(parent, kNPnodePin);
        EXPECT_NE(node, nullptr);
        return node;
    }

    // Runs frames of the node update and returns what they printed.
    std::string frames(int count) {
        return npCaptureStdout([&] {
            for (int i = 0; i < count; ++i) npNodesUpdate(state);
        });
    }

    // A pin root with one child pin, made the tree the user works in.
    NPnode* pinTree() {
        NPnode* root = pin();
        pin(root);
        npPinRootActivate(state, state->root_count - 1);
        return root;
    }

    NPnode* camera() const { return state->root_list[kNProotCamera]; }
    NPnode* mainGrid() const { return state->root_list[kNProotGrid]; }
};
