// Scene GL test fixture: the shared hidden window with a fresh start-up scene
// (null node, cameras, main grid) per test and the shapes' display lists
// built once per binary. Fixtures that add a view or hooks derive from it and
// call its SetUp under ASSERT_NO_FATAL_FAILURE.
#pragma once

#include "app/startup.h"
#include "core/console_capture.h"
#include "gl/gl_fixture.h"
#include "render/display_lists.h"

class SceneGlTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        npCaptureStdout([&] { state = npStateNew(); });
        ASSERT_NE(state, nullptr);
        // Full detail: the drawing tests look at every shape as it is drawn
        // in full, however small their views make it (culling stays on).
        state->draw_detail.detail = 0;
        if (npGeometryListBase() == 0) npDisplayListsBuild();
    }
    void TearDown() override { npStateFree(state); }

    NPstate* state = nullptr;
};
