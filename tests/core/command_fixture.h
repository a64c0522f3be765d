// Command test fixture: a fresh state with the initial scene of seven nodes
// for every test, and helpers that run a command and return what it printed.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/state.h"
#include "core/console_capture.h"
#include "scene/commands.h"
#include "scene/node_store.h"

class NPcommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        npCaptureStdout([&] { state = npStateNew(); });
        ASSERT_NE(state, nullptr);
    }
    void TearDown() override { npStateFree(state); }

    // Runs one command with shift held or not and returns its console output.
    std::string run(int code, bool shift = false) {
        state->key_shift = shift ? 1 : 0;
        return npCaptureStdout([&] { npCommand(code, state); });
    }

    // A pin made quietly with the node store, as a file load would.
    NPnode* pin(NPnode* parent) {
        NPnode* node = nullptr;
        npCaptureStdout([&] { node = npNodeNew(parent, state, kNPnodePin); });
        return node;
    }

    NPnode* root(int index) const { return state->root_list[index]; }
    NPnode* byId(int id) const { return state->node_by_id[id]; }

    NPstate* state = nullptr;
};
