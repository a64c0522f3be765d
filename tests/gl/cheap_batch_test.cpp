// Cheap batch in real frames: each form of a shape below full detail from
// the batch, lit, looks as that form's display list drawn under the same
// frame (turned and stretched frames, tori of other ratios, smooth and flat
// shading), and in the picking pass every pixel of a batched node is its id
// colour exactly.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "gl/draw_fixture.h"
#include "render/cheap_batch.h"
#include "render/detail_lists.h"
#include "render/pin_draw.h"
#include "render/scene_draw.h"

namespace {

class CheapBatchTest : public DrawTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DrawTest::SetUp());
        static constexpr GLfloat kLight[4] = {0.3f, 0.5f, 1.0f, 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, kLight);
        glEnable(GL_LIGHT0);
        glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_LIGHTING);
        glEnable(GL_CULL_FACE);
        glDisable(GL_NORMALIZE);  // so the normals' lengths count too
    }
    void TearDown() override {
        glShadeModel(GL_SMOOTH);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        DrawTest::TearDown();
    }
};

struct NPframeCase {
    const char* what;
    int geometry;
    float ratio;
    NPfloatXYZ turn;   // degrees about x, y and z
    NPfloatXYZ scale;  // scene units per shape unit
};

NPmatrix frameOf(const NPframeCase& c) {
    NPmatrix m = npMatrixIdentity();
    npMatrixRotate(&m, c.turn.x, 1.0f, 0.0f, 0.0f);
    npMatrixRotate(&m, c.turn.y, 0.0f, 1.0f, 0.0f);
    npMatrixRotate(&m, c.turn.z, 0.0f, 0.0f, 1.0f);
    npMatrixScale(&m, c.scale.x, c.scale.y, c.scale.z);
    return m;
}

// Each form below full detail: the middle, cheap and tiny ones.
TEST_F(CheapBatchTest, BatchedFormLooksAsTheCheaperList) {
    const NPframeCase cases[] = {
        {"torus", kNPgeoTorus, 0.0f, {60, 0, 0}, {600, 600, 600}},
        {"torus of ratio 0.3", kNPgeoTorus, 0.3f, {50, 20, 0}, {600, 600, 600}},
        {"pin, stretched", kNPgeoPin, 0.0f, {-70, 30, 0}, {800, 800, 300}},
        {"sphere, stretched", kNPgeoSphere, 0.0f, {20, 40, 0}, {1200, 600, 900}},
        {"cube", kNPgeoCube, 0.0f, {30, 40, 10}, {900, 900, 900}},
        {"icosahedron", kNPgeoIcosa, 0.0f, {10, 70, 0}, {1200, 1200, 1200}},
    };
    const NPubyteRGBA color = {200, 120, 60, 255};
    for (const NPdetailForm form : {kNPformMiddle, kNPformCheap, kNPformTiny})
        for (const GLenum shading : {GL_SMOOTH, GL_FLAT}) {
            glShadeModel(shading);
            for (const auto& c : cases) {
                const NPmatrix frame = frameOf(c);
                const NPpixels list = npPixels([&] {
                    glLoadMatrixf(frame.m);
                    glColor4ub(color.r, color.g, color.b, color.a);
                    if (c.geometry == kNPgeoTorus)
                        npTorusDraw(c.ratio, form);
                    else
                        npDetailListCall(c.geometry, form);
                });
                const NPpixels batch = npPixels([&] {
                    glLoadIdentity();
                    glColor4ub(0, 0, 0, 255);  // the batch's colour is its own
                    const float ratio = c.ratio == 0.0f ? 0.1f : c.ratio;
                    ASSERT_TRUE(npCheapBatchAdd(c.geometry, ratio * 1.5f, frame, color, form)) << c.what;
                    npCheapBatchFlush();
                });
                ASSERT_GT(list.count(), 1000) << c.what << ": the shape covers part of the view";
                // Corners rounded apart by the CPU's transform move an edge
                // pixel here and there, and a shade by a step.
                int differing = 0;
                for (size_t i = 0; i < list.rgb.size(); i += 3)
                    for (int k = 0; k < 3; ++k)
                        if (std::abs(int(list.rgb[i + k]) - int(batch.rgb[i + k])) > 2) {
                            ++differing;
                            break;
                        }
                EXPECT_LE(differing, list.count() / 100)
                    << c.what << ", form " << form << (shading == GL_FLAT ? ", flat" : ", smooth") << ": " << differing
                    << " of " << list.count() << " pixels differ";
            }
        }
}

TEST_F(CheapBatchTest, PickingPassPixelsAreTheIdColoursExactly) {
    npPickLightingBegin();
    std::set<int> ids;
    const NPpixels image = npPixels([&] {
        for (int i = 0; i < 12; ++i) {
            const int id = 70000 + i * 4099;  // all three bytes in use
            ids.insert(id);
            NPmatrix frame = npMatrixIdentity();
            npMatrixTranslate(&frame, -1500.0f + 1000.0f * (i % 4), -1000.0f + 1000.0f * (i / 4), 0.0f);
            npMatrixRotate(&frame, 35.0f * i, 1.0f, 0.3f, 0.0f);
            npMatrixScale(&frame, 200.0f, 200.0f, 200.0f);
            const int geometry = i % 2 ? kNPgeoTorus : kNPgeoPin;
            ASSERT_TRUE(npCheapBatchAdd(geometry, 0.15f, frame, npPickColor(id)));
        }
        npCheapBatchFlush();
    });
    npPickLightingEnd();
    std::set<int> seen;
    for (size_t i = 0; i < image.rgb.size(); i += 3) {
        const int id = image.rgb[i] * 65536 + image.rgb[i + 1] * 256 + image.rgb[i + 2];
        if (id == 0) continue;
        ASSERT_EQ(ids.count(id), 1u) << "pixel " << i / 3 << " holds id " << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen, ids) << "every node shows";
}

}  // namespace
