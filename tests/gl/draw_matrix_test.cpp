// Draw matrices: the CPU matrices the tree walks use, step by step against
// GL's own matrix stack.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "gl/gl_fixture.h"
#include "render/draw_matrix.h"

namespace {

struct MatrixStep {
    char op;  // 't'ranslate, 'r'otate, 's'cale
    float a, x, y, z;
};

class MatrixTest : public GlTest {};

// The tree walks replace glTranslatef/glRotatef/glScalef with these; any
// difference would move every node drawn.
TEST_F(MatrixTest, MatchesGlMatrixStack) {
    const MatrixStep steps[] = {
        {'t', 0, 3, -4, 5},     {'r', 30, 0, 0, -1},  {'r', 47.5f, -1, 0, 0},
        {'s', 0, 2, 0.5f, 3},   {'r', -120, 0, 1, 0}, {'r', 33, 1, 2, 3},
        {'t', 0, 0.25f, 7, -1}, {'r', 90, 0, 0, 1},   {'s', 0, 1.15f, 1.15f, 1.15f},
        {'r', 0, 0, 0, 0},
    };
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    NPmatrix m = npMatrixIdentity();
    for (const MatrixStep& s : steps) {
        if (s.op == 't') {
            glTranslatef(s.x, s.y, s.z);
            npMatrixTranslate(&m, s.x, s.y, s.z);
        } else if (s.op == 'r') {
            glRotatef(s.a, s.x, s.y, s.z);
            npMatrixRotate(&m, s.a, s.x, s.y, s.z);
        } else {
            glScalef(s.x, s.y, s.z);
            npMatrixScale(&m, s.x, s.y, s.z);
        }
        GLfloat gl[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, gl);
        for (int i = 0; i < 16; ++i) ASSERT_NEAR(m.m[i], gl[i], 1e-5f) << "after op " << s.op << " element " << i;
    }
}

}  // namespace
