// Test fixture for the node update, channel playback and the mouse: a fresh
// published state with the initial scene for every test, and helpers that
// build pins quietly and run frames of the update.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "anim/node_update.h"
#include "app/state.h"
#include "core/console_capture.h"
#include "scene/node_store.h"

class NPsceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        npCaptureStdout([&] { state = npStateNew(); });
        ASSERT_NE(state, nullptr);
    }
    void TearDown() override { npStateFree(state); }

    NPnode* pin(NPnode* parent = nullptr) {
        NPnode* node = nullptr;
        npCaptureStdout([&] { node = npNodeNew(parent, state, kNPnodePin); });
        EXPECT_NE(node, nullptr);
        return node;
    }

    // Runs frames of the node update and returns what they printed.
    std::string frames(int count) {
        return npCaptureStdout([&] {
            for (int i = 0; i < count; ++i) npNodesUpdate(state);
        });
    }

    NPnode* camera() const { return state->root_list[1]; }
    NPnode* mainGrid() const { return state->root_list[2]; }

    NPstate* state = nullptr;
};
