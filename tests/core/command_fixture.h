// Command test fixture: a fresh state with the initial scene of seven nodes
// for every test, and helpers that run a command and return what it printed.
#pragma once

#include <string>

#include "core/console_capture.h"
#include "core/state_fixture.h"
#include "scene/commands.h"

class NPcommandTest : public NPstateTest {
protected:
    // Runs one command with shift held or not and returns its console output.
    std::string run(int code, bool shift = false) {
        state->key_shift = shift ? 1 : 0;
        return npCaptureStdout([&] { npCommand(state, code); });
    }

    // A pin made quietly with the node store, as a file load would.
    NPnode* pin(NPnode* parent) { return quietNode(parent, kNPnodePin); }

    NPnode* root(int index) const { return state->root_list[index]; }
    NPnode* byId(int id) const { return state->node_by_id[id]; }
};
