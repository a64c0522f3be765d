// Display lists: every geometry id draws its shape, the pin pair is solid
// 16 and wire 17 and leaves the matrix at the pin's head, ids out of range
// draw nothing, a rebuild in the same context frees the old block, and the
// lists leave out only triangles that cover no pixel.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "gl/draw_fixture.h"
#include "gl/primitives_sent.h"
#include "render/display_lists.h"
#include "render/pin_draw.h"
#include "render/shape_batch_gl.h"

#include <GL/freeglut.h>

namespace {

class DisplayListTest : public DrawTest {};

// Each pair of a wire and a solid shape: the wire one covers far fewer
// pixels than the solid one of the same size. The pin pair is reversed.
TEST_F(DisplayListTest, WireAndSolidPairs) {
    const int pairs[][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}, {10, 11}, {12, 13}, {14, 15}, {17, 16}, {18, 19}};
    for (const auto& pair : pairs) {
        int covered[2];
        for (int k = 0; k < 2; ++k)
            covered[k] = npPixels([&] {
                             glLoadIdentity();
                             glColor3f(1, 1, 1);
                             // Large enough for the wire meshes to look sparse; the
                             // teapot's mesh is so fine that it must fill the view.
                             const float size = pair[1] == kNPgeoTeapot ? 2000.0f : 900.0f;
                             glScalef(size, size, size);
                             glRotatef(30, 1, 1, 0);
                             npGeometryListCall(pair[k]);
                         }).count();
        EXPECT_GT(covered[0], 0) << "wire id " << pair[0];
        EXPECT_LT(covered[0] * 2, covered[1]) << "wire " << pair[0] << " solid " << pair[1];
    }
    // The solid pin is polygons only.
    const auto fed = npFeedback([&] { npGeometryListCall(kNPgeoPin); });
    EXPECT_GT(npCount(fed, GL_POLYGON_TOKEN), 0);
    EXPECT_EQ(npCount(fed, GL_LINE_TOKEN), 0);
    glLoadIdentity();
}

// Farthest vertex from the origin of what `body` draws, in shape units
// (drawn at `scale` times its size).
template <typename Body>
float npReach(float scale, Body&& body) {
    float reach = 0;
    for (const auto& p : npFeedback([&] {
             glLoadIdentity();
             glScalef(scale, scale, scale);
             glRotatef(-90, 1, 0, 0);  // z up the window, so depth holds y
             body();
         }))
        for (const auto& v : p.vertices) {
            const float x = npSceneUnits(v.x), z = npSceneUnits(v.y);
            reach = std::max(reach, std::sqrt(x * x + z * z) / scale);
        }
    return reach;
}

// The sizes the shapes are compiled at, seen in their outlines: the cube's
// edge 1.4142 puts its face centres 0.7071 out and its corners 1.2247.
TEST_F(DisplayListTest, SolidShapesHaveTheirSizes) {
    const struct {
        int id;
        float reach;
    } cases[] = {
        {kNPgeoCube, 0.7071f * std::sqrt(2.0f)},  // the corners seen side-on
        {kNPgeoSphere, 1.0f},
        {kNPgeoCone, 2.0f},  // apex at z = 2
        {kNPgeoPin, 5.5f},   // head centre 5 up, radius 0.5
    };
    for (const auto& c : cases) {
        const float scale = 1500.0f / c.reach;  // fills most of the view
        const float pixel = 2 * kNPviewHalf / kNPviewPixels / scale;
        EXPECT_NEAR(npReach(scale, [&] { npGeometryListCall(c.id); }), c.reach, 2 * pixel) << c.id;
    }
    // The dodecahedron is shrunk to 0.6 of the library's.
    EXPECT_NEAR(npReach(1000, [&] { npGeometryListCall(kNPgeoDodeca); }),
                0.6f * npReach(1000, [] { glutSolidDodecahedron(); }), 0.03f);
    glLoadIdentity();
}

TEST_F(DisplayListTest, PinListsLeaveTheMatrixAtTheHead) {
    for (int id : {kNPgeoPin, kNPgeoPinWire}) {
        glLoadIdentity();
        npGeometryListCall(id);
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        EXPECT_NEAR(m[12], 0.0f, 1e-5f) << id;
        EXPECT_NEAR(m[13], 0.0f, 1e-5f) << id;
        EXPECT_NEAR(m[14], 5.0f, 1e-5f) << id;
        EXPECT_NEAR(m[0], 1.0f, 1e-5f) << id;  // the two half turns cancel
        EXPECT_NEAR(m[10], 1.0f, 1e-5f) << id;
    }
    glLoadIdentity();
}

TEST_F(DisplayListTest, IdsOutsideTheTableDrawNothing) {
    for (int id : {-1, 20, 21, 1000, -2147483647}) {
        const auto fed = npFeedback([&] { npGeometryListCall(id); });
        EXPECT_TRUE(fed.empty()) << "id " << id;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DisplayListTest, RebuildInTheSameContextFreesTheOldBlock) {
    const unsigned old_base = npGeometryListBase();
    npDisplayListsBuild();
    const unsigned new_base = npGeometryListBase();
    ASSERT_NE(new_base, 0u);
    for (int id = 0; id < kNPgeoCount; ++id) EXPECT_TRUE(glIsList(new_base + id)) << id;
    if (old_base != new_base) {
        for (int id = 0; id < kNPgeoCount; ++id) EXPECT_FALSE(glIsList(old_base + id)) << id;
    }
}

// A context switch (into game mode and back) builds the lists in each
// context; a build never touches another context's block, and a build back
// in the first context frees the block it had there.
TEST_F(DisplayListTest, EachContextKeepsOnlyItsLatestBlock) {
    const int window = glutGetWindow();
    const unsigned first = npGeometryListBase();
    const int other = glutCreateWindow("quor test, second context");
    glutHideWindow();
    npDisplayListsBuild();
    const unsigned other_base = npGeometryListBase();
    ASSERT_NE(other_base, 0u);

    glutSetWindow(window);
    EXPECT_TRUE(glIsList(first));
    npDisplayListsBuild();
    const unsigned again = npGeometryListBase();
    EXPECT_TRUE(glIsList(again));
    if (again != first) {
        EXPECT_FALSE(glIsList(first));
    }

    glutSetWindow(other);
    EXPECT_TRUE(glIsList(other_base));
    glutDestroyWindow(other);
    glutSetWindow(window);
    EXPECT_EQ(npGeometryListBase(), again);  // still the current block
}

// Ratio 0 counts as 0.1 (the lists); another ratio is tessellated with a
// tube of ratio x 1.5. Wire tori (geometry 6) follow the ratio as solid ones do.
TEST_F(DisplayListTest, ToriFollowTheRatio) {
    NPnode node{};
    for (int geometry : {kNPgeoTorus, kNPgeoTorusWire}) {
        node.geometry = geometry;
        // Outer radius of the drawn torus in scene units of the shape.
        auto outer = [&](float ratio) {
            node.ratio = ratio;
            const NPpixels image = npPixels([&] {
                glLoadIdentity();
                glScalef(1000, 1000, 1000);
                npGeometryDraw(state, &node);
            });
            return image.halfWidth() * (2 * kNPviewHalf / kNPviewPixels) / 1000.0f;
        };
        const float pixel = 2 * kNPviewHalf / kNPviewPixels / 1000.0f;
        EXPECT_NEAR(outer(0.1f), 1.65f, 2 * pixel) << geometry;
        EXPECT_NEAR(outer(0.0f), 1.65f, 2 * pixel) << geometry;
        EXPECT_NEAR(outer(0.2f), 1.8f, 2 * pixel) << geometry;
    }
    glLoadIdentity();
}

// The lists leave out the triangles with two corners at one point (a ball's
// pole, a cone's tip); drawn beside every triangle the shape is made of,
// under turns, a squeeze and a perspective that cuts the shape at the near
// plane, each list covers exactly the same pixels.
TEST_F(DisplayListTest, ListsLeaveOutOnlyTrianglesOfNoArea) {
    const struct {
        int geometry;
        GLuint left_out;  // at the pole, the tip, the centres of the lid and the base
    } shapes[] = {{kNPgeoSphere, 24}, {kNPgeoCone, 24}, {kNPgeoTeapot, 48}};
    const struct {
        float turn, x, y, z, squeeze;
        bool near_cut;
    } views[] = {
        {0, 1, 0, 0, 1, false},           {90, 1, 0, 0, 1, false},  {37, 1, 1, 0, 1, false},
        {75, 0.3f, 1, 0.7f, 0.2f, false}, {180, 0, 1, 0, 1, false}, {20, 1, 0, 0, 1, true},
    };
    for (const auto& shape : shapes) {
        NPshapeTriangles every;
        glLoadIdentity();
        NPshapeBatch::captureInto(&every);
        npPrimitiveDraw(shape.geometry);
        NPshapeBatch::captureInto(nullptr);
        const GLsizei corners = GLsizei(every.points.size() / 3);
        EXPECT_EQ(npPrimitivesSent([&] { npGeometryListCall(shape.geometry); }), GLuint(corners / 3) - shape.left_out)
            << shape.geometry;
        for (const auto& view : views) {
            auto place = [&] {
                glLoadIdentity();
                if (view.near_cut) {
                    // The eye stands inside the shape's outline: the near plane cuts it.
                    glMatrixMode(GL_PROJECTION);
                    glPushMatrix();
                    glLoadIdentity();
                    gluPerspective(60.0, 1.0, 1.0, 100.0);
                    glMatrixMode(GL_MODELVIEW);
                    glTranslatef(0.1f, -0.2f, -1.6f);
                } else {
                    glScalef(1500, 1500 * view.squeeze, 1500);
                }
                glRotatef(view.turn, view.x, view.y, view.z);
            };
            auto unplace = [&] {
                if (!view.near_cut) return;
                glMatrixMode(GL_PROJECTION);
                glPopMatrix();
                glMatrixMode(GL_MODELVIEW);
            };
            const NPpixels listed = npPixels([&] {
                place();
                glColor3ub(255, 255, 255);
                npGeometryListCall(shape.geometry);
                unplace();
            });
            const NPpixels whole = npPixels([&] {
                place();
                glColor3ub(255, 255, 255);
                glEnableClientState(GL_VERTEX_ARRAY);
                glVertexPointer(3, GL_FLOAT, 0, every.points.data());
                glDrawArrays(GL_TRIANGLES, 0, corners);
                glDisableClientState(GL_VERTEX_ARRAY);
                unplace();
            });
            EXPECT_GT(listed.count(), 0) << shape.geometry << " turned " << view.turn;
            EXPECT_EQ(listed.rgb, whole.rgb) << shape.geometry << " turned " << view.turn;
        }
    }
    glLoadIdentity();
}

}  // namespace
