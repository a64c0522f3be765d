// Display lists: compiles the fixed shapes of the geometry ids from the
// program's own primitives (shapes_gl) and the pin shape, one block of 20
// lists per context.
#include "render/display_lists.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include <cstdio>

#include "render/detail_lists.h"
#include "render/shapes_gl.h"

namespace {

constexpr GLfloat kNPcubeEdge = 1.4142f;
constexpr GLdouble kNPtorusTube = 0.15f;
constexpr GLdouble kNPtorusRing = 1.5f;
constexpr GLint kNPtorusSides = 7;
constexpr GLint kNPtorusRings = 16;
constexpr GLfloat kNPdodecaShrink = 0.6f;
constexpr GLfloat kNPdodecaGrow = 1.666667f;

GLuint geometry_list_base = 0;

// The block last built in each context the program has drawn in (the window,
// a game-mode window, the window again), so a rebuild in any of them frees
// that context's old block. A context that is gone keeps its entry until a
// new context with its address builds again; the new one has no lists then.
struct NPcontextLists {
    GLXContext context;
    GLuint base;
};
constexpr int kNPcontextSlots = 8;
NPcontextLists context_lists[kNPcontextSlots] = {};
int context_next = 0;

NPcontextLists& contextSlot(GLXContext context) {
    for (NPcontextLists& slot : context_lists)
        if (slot.context == context) return slot;
    NPcontextLists& slot = context_lists[context_next];
    context_next = (context_next + 1) % kNPcontextSlots;
    slot = {context, 0};
    return slot;
}

void pinDraw(bool solid) {
    glTranslatef(0.0f, 0.0f, kNPpinHeight);
    glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
    if (solid)
        npShapeCone(0.5, kNPpinHeight, 10, 1, true);
    else
        npShapeCone(0.5, kNPpinHeight, 10, 1, false);
    glRotatef(-180.0f, 0.0f, 1.0f, 0.0f);
    if (solid)
        npShapeSphere(0.5, 10, 10, true);
    else
        npShapeSphere(0.5, 10, 10, false);
}

}  // namespace

void npPinSolidDraw() { pinDraw(true); }
void npPinWireDraw() { pinDraw(false); }

void npPrimitiveDraw(int geometry) {
    switch (geometry) {
        case kNPgeoSphereWire: npShapeSphere(1.0, 24, 12, false); break;
        case kNPgeoSphere: npShapeSphere(1.0, 24, 12, true); break;
        case kNPgeoConeWire: npShapeCone(1.0, 2.0, 24, 1, false); break;
        case kNPgeoCone: npShapeCone(1.0, 2.0, 24, 1, true); break;
        case kNPgeoDodecaWire:
        case kNPgeoDodeca:
            // The dodecahedron's corners lie at radius sqrt(3), the others' at 1.
            glScalef(kNPdodecaShrink, kNPdodecaShrink, kNPdodecaShrink);
            npShapePolyhedron(kNPdodecahedron, geometry == kNPgeoDodeca);
            glScalef(kNPdodecaGrow, kNPdodecaGrow, kNPdodecaGrow);
            break;
        case kNPgeoOctaWire: npShapePolyhedron(kNPoctahedron, false); break;
        case kNPgeoOcta: npShapePolyhedron(kNPoctahedron, true); break;
        case kNPgeoTetraWire: npShapePolyhedron(kNPtetrahedron, false); break;
        case kNPgeoTetra: npShapePolyhedron(kNPtetrahedron, true); break;
        case kNPgeoIcosaWire: npShapePolyhedron(kNPicosahedron, false); break;
        case kNPgeoIcosa: npShapePolyhedron(kNPicosahedron, true); break;
        case kNPgeoTeapotWire: npShapeTeapot(2.0, false); break;
        case kNPgeoTeapot: npShapeTeapot(2.0, true); break;
        default: break;
    }
}

void npDisplayListsBuild() {
    NPcontextLists& slot = contextSlot(glXGetCurrentContext());
    if (slot.base != 0) glDeleteLists(slot.base, kNPgeoCount);
    slot.base = 0;
    geometry_list_base = 0;

    const GLuint base = glGenLists(kNPgeoCount);
    if (base == 0) {
        std::printf("err 6201 - no display lists available, shapes not drawn\n");
        return;
    }
    for (int id = 0; id < kNPgeoCount; ++id) {
        glNewList(base + id, GL_COMPILE);
        switch (id) {
            case kNPgeoCubeWire: npShapeCube(kNPcubeEdge, false); break;
            case kNPgeoCube: npShapeCube(kNPcubeEdge, true); break;
            case kNPgeoTorusWire: npShapeTorus(kNPtorusTube, kNPtorusRing, kNPtorusSides, kNPtorusRings, false); break;
            case kNPgeoTorus: npShapeTorus(kNPtorusTube, kNPtorusRing, kNPtorusSides, kNPtorusRings, true); break;
            case kNPgeoPin: npPinSolidDraw(); break;
            case kNPgeoPinWire: npPinWireDraw(); break;
            default: npPrimitiveDraw(id); break;
        }
        glEndList();
    }
    slot.base = base;
    geometry_list_base = base;
    npDetailListsBuild();
}

unsigned int npGeometryListBase() { return geometry_list_base; }

void npGeometryListCall(int geometry) {
    if (geometry_list_base != 0 && geometry >= 0 && geometry < kNPgeoCount) glCallList(geometry_list_base + geometry);
}
