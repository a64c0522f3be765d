// Shapes: the program's own primitives look as the window toolkit's did.
// Each shape is drawn lit, with the scene's lights and material, once with
// freeglut's primitive and once with the program's, from three directions;
// the two pictures are compared pixel by pixel.
//
// Tolerance: a pixel may differ by 1 in a channel (the toolkit computes in
// single precision, the program in double, so a normal can round the other
// way), and at most 1 % of the lit pixels may differ by more: where two
// lines of a wire mesh cross at the same depth the one drawn first wins the
// depth test, and end points that differ in their last bit move that
// crossing by a pixel. Solid shapes stay within 1 except a pixel or two
// where a silhouette edge falls exactly on a pixel centre.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "app/gl_scene.h"
#include "gl/scene_gl_fixture.h"
#include "render/shapes_gl.h"

namespace {

constexpr int kSide = 256;

struct ShapeCase {
    const char* name;
    std::function<void()> toolkit;
    std::function<void()> own;
    float size;  // the shape's reach, to fill the view
};

class ShapesTest : public SceneGlTest {
protected:
    std::vector<GLubyte> draw(const std::function<void()>& shape, float size, int view) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        npGlFrameState(state);
        npGlShadeState(state);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1.1, 1.1, -1.1, 1.1, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        static const float kViews[3][4] = {{30, 1, 1, 0}, {-70, 1, 0.3f, 0.2f}, {160, 0.2f, 1, 0.5f}};
        glRotatef(kViews[view][0], kViews[view][1], kViews[view][2], kViews[view][3]);
        glScalef(1 / size, 1 / size, 1 / size);
        glColor4ub(200, 170, 90, 255);
        glDisable(GL_TEXTURE_2D);
        shape();
        std::vector<GLubyte> rgb(kSide * kSide * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSide, kSide, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }
};

TEST_F(ShapesTest, LookAsTheToolkitShapesDid) {
    const ShapeCase cases[] = {
        {"solid cube", [] { glutSolidCube(1.4142); }, [] { npShapeCube(1.4142f, true); }, 1.3f},
        {"wire cube", [] { glutWireCube(1.4142); }, [] { npShapeCube(1.4142f, false); }, 1.3f},
        {"solid sphere", [] { glutSolidSphere(1, 24, 12); }, [] { npShapeSphere(1, 24, 12, true); }, 1.05f},
        {"wire sphere", [] { glutWireSphere(1, 24, 12); }, [] { npShapeSphere(1, 24, 12, false); }, 1.05f},
        {"solid cone", [] { glutSolidCone(1, 2, 24, 1); }, [] { npShapeCone(1, 2, 24, 1, true); }, 2.1f},
        {"wire cone", [] { glutWireCone(1, 2, 24, 1); }, [] { npShapeCone(1, 2, 24, 1, false); }, 2.1f},
        {"solid torus", [] { glutSolidTorus(0.15, 1.5, 7, 16); }, [] { npShapeTorus(0.15, 1.5, 7, 16, true); }, 1.7f},
        {"wire torus", [] { glutWireTorus(0.15, 1.5, 7, 16); }, [] { npShapeTorus(0.15, 1.5, 7, 16, false); }, 1.7f},
        {"solid tetrahedron", [] { glutSolidTetrahedron(); }, [] { npShapePolyhedron(kNPtetrahedron, true); }, 1.05f},
        {"wire tetrahedron", [] { glutWireTetrahedron(); }, [] { npShapePolyhedron(kNPtetrahedron, false); }, 1.05f},
        {"solid octahedron", [] { glutSolidOctahedron(); }, [] { npShapePolyhedron(kNPoctahedron, true); }, 1.05f},
        {"wire octahedron", [] { glutWireOctahedron(); }, [] { npShapePolyhedron(kNPoctahedron, false); }, 1.05f},
        {"solid icosahedron", [] { glutSolidIcosahedron(); }, [] { npShapePolyhedron(kNPicosahedron, true); }, 1.05f},
        {"wire icosahedron", [] { glutWireIcosahedron(); }, [] { npShapePolyhedron(kNPicosahedron, false); }, 1.05f},
        {"solid dodecahedron", [] { glutSolidDodecahedron(); }, [] { npShapePolyhedron(kNPdodecahedron, true); }, 1.8f},
        {"solid teapot", [] { glutSolidTeapot(2); }, [] { npShapeTeapot(2, true); }, 3.5f},
        {"wire teapot", [] { glutWireTeapot(2); }, [] { npShapeTeapot(2, false); }, 3.5f},
        {"wire dodecahedron", [] { glutWireDodecahedron(); }, [] { npShapePolyhedron(kNPdodecahedron, false); }, 1.8f},
    };
    for (const ShapeCase& c : cases)
        for (int view = 0; view < 3; ++view) {
            const auto before = draw(c.toolkit, c.size, view);
            // The program draws its shapes from display lists.
            const GLuint list = glGenLists(1);
            glNewList(list, GL_COMPILE);
            c.own();
            glEndList();
            const auto after = draw([list] { glCallList(list); }, c.size, view);
            glDeleteLists(list, 1);
            int lit = 0, differ = 0, worst = 0;
            for (size_t i = 0; i < before.size(); i += 3) {
                int d = 0;
                for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(int(before[i + k]) - int(after[i + k])));
                lit += before[i] || before[i + 1] || before[i + 2];
                differ += d > 1;
                worst = std::max(worst, d);
            }
            EXPECT_GT(lit, 500) << c.name << " view " << view;
            EXPECT_LE(differ * 100, lit) << c.name << " view " << view << ": " << differ << " of " << lit
                                         << " pixels differ, by up to " << worst;
        }
}

}  // namespace
