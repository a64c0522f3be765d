// Drawing test fixture: the shared hidden window, a fresh start-up scene
// (null node, cameras, main grid) per test, an orthographic view wide enough
// for a whole grid, and GL feedback capture, which reports every point, line
// and polygon a draw emits (after transform, culling and clipping) so tests
// can count and locate what was drawn. This Mesa's feedback path crashes on
// the wire shapes freeglut compiles into display lists, so wire lists are
// looked at in pixels instead (npPixels).
#pragma once

#include <GL/gl.h>

#include <algorithm>
#include <vector>

#include "core/console_capture.h"
#include "gl/scene_gl_fixture.h"
#include "scene/node_store.h"
#include "scene/state.h"

// One primitive out of GL feedback: its kind and its vertices in window
// coordinates with their colours.
struct NPfedVertex {
    float x, y, z;
    float r, g, b, a;
};

struct NPfedPrimitive {
    GLenum token;  // GL_POINT_TOKEN, GL_LINE_TOKEN (resets folded in) or GL_POLYGON_TOKEN
    std::vector<NPfedVertex> vertices;
};

// Half the width of the test view in scene units; the window is 256 pixels.
constexpr float kNPviewHalf = 2000.0f;
constexpr int kNPviewPixels = 256;

template <typename Body>
std::vector<NPfedPrimitive> npFeedback(Body&& body) {
    static std::vector<GLfloat> buffer(1 << 22);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    body();
    const int count = glRenderMode(GL_RENDER);
    EXPECT_GE(count, 0) << "feedback buffer overflow";
    std::vector<NPfedPrimitive> out;
    auto vertex = [&](int& i) {
        NPfedVertex v{};
        float* f = &v.x;
        for (int k = 0; k < 7; ++k) f[k] = buffer[size_t(i++)];
        return v;
    };
    for (int i = 0; i < count;) {
        const GLenum token = GLenum(buffer[size_t(i++)]);
        NPfedPrimitive p{token, {}};
        switch (token) {
            case GL_POINT_TOKEN:
            case GL_BITMAP_TOKEN:
            case GL_DRAW_PIXEL_TOKEN:
            case GL_COPY_PIXEL_TOKEN: p.vertices.push_back(vertex(i)); break;
            case GL_LINE_TOKEN:
            case GL_LINE_RESET_TOKEN:
                p.token = GL_LINE_TOKEN;
                p.vertices.push_back(vertex(i));
                p.vertices.push_back(vertex(i));
                break;
            case GL_POLYGON_TOKEN: {
                const int n = int(buffer[size_t(i++)]);
                for (int k = 0; k < n; ++k) p.vertices.push_back(vertex(i));
                break;
            }
            case GL_PASS_THROUGH_TOKEN: ++i; continue;
            default: ADD_FAILURE() << "unknown feedback token " << token; return out;
        }
        out.push_back(std::move(p));
    }
    return out;
}

inline int npCount(const std::vector<NPfedPrimitive>& fed, GLenum token) {
    int n = 0;
    for (const NPfedPrimitive& p : fed) n += p.token == token;
    return n;
}

// The back buffer after clearing it to black and running `body`, as RGB.
struct NPpixels {
    std::vector<GLubyte> rgb;
    int count() const {
        int n = 0;
        for (size_t i = 0; i < rgb.size(); i += 3) n += rgb[i] || rgb[i + 1] || rgb[i + 2];
        return n;
    }
    // Half the width of the drawn area, in pixels.
    float halfWidth() const {
        int lo = kNPviewPixels, hi = -1;
        for (size_t i = 0; i < rgb.size(); i += 3)
            if (rgb[i] || rgb[i + 1] || rgb[i + 2]) {
                const int x = int(i / 3) % kNPviewPixels;
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        return hi < lo ? 0.0f : (hi - lo + 1) / 2.0f;
    }
    bool has(GLubyte r, GLubyte g, GLubyte b) const {
        for (size_t i = 0; i < rgb.size(); i += 3)
            if (rgb[i] == r && rgb[i + 1] == g && rgb[i + 2] == b) return true;
        return false;
    }
};

template <typename Body>
NPpixels npPixels(Body&& body) {
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    glDisable(GL_DITHER);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    body();
    NPpixels out;
    out.rgb.resize(size_t(kNPviewPixels) * kNPviewPixels * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kNPviewPixels, kNPviewPixels, GL_RGB, GL_UNSIGNED_BYTE, out.rgb.data());
    return out;
}

// A window x or y back in scene units of the test view.
inline float npSceneUnits(float window) { return (window / (kNPviewPixels / 2.0f) - 1.0f) * kNPviewHalf; }

class DrawTest : public SceneGlTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SceneGlTest::SetUp());
        glViewport(0, 0, kNPviewPixels, kNPviewPixels);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-kNPviewHalf, kNPviewHalf, -kNPviewHalf, kNPviewHalf, -100000.0, 100000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Flat colours and both faces, so feedback shows the colours drawn.
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    NPnode* make(NPnode* parent, int kind) {
        NPnode* node = nullptr;
        npCaptureStdout([&] { node = npNodeNew(state, parent, kind); });
        return node;
    }
    // A pin root standing at (x, y, z).
    NPnode* pinAt(float x, float y, float z) {
        NPnode* pin = make(nullptr, kNPnodePin);
        pin->translate = {x, y, z};
        return pin;
    }
    NPnode* mainGrid() const { return state->root_list[2]; }
    // No active-tree, active-pin or selection marks: their wire lists would
    // meet the feedback fault above.
    void noMarks() {
        state->active_root_index = 1;
        state->active_pin = nullptr;
    }
};
