// State test fixture: a fresh state with the initial scene for every test,
// freed after it, and nodes made quietly with the node store as a file load
// would. The command and scene fixtures build on it.
#pragma once

#include <gtest/gtest.h>

#include "app/startup.h"
#include "core/console_capture.h"
#include "scene/node_store.h"

class NPstateTest : public ::testing::Test {
protected:
    void SetUp() override {
        npCaptureStdout([&] { state = npStateNew(); });
        ASSERT_NE(state, nullptr);
    }
    void TearDown() override { npStateFree(state); }

    NPnode* quietNode(NPnode* parent, int kind) {
        NPnode* node = nullptr;
        npCaptureStdout([&] { node = npNodeNew(state, parent, kind); });
        return node;
    }

    NPstate* state = nullptr;
};
