// Detail lists: compiles the cheaper forms of the fixed shapes from the
// same primitives as the full ones (shapes_gl), with fewer slices, stacks,
// sides and rings.
#include "render/detail_lists.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include "render/display_lists.h"
#include "render/shapes_gl.h"

namespace {

GLuint detail_list_base = 0;
GLXContext detail_list_context = nullptr;

// The pin of display_lists.cpp with fewer segments; like it, it leaves the
// matrix at the pin's head.
void cheapPinDraw(bool solid) {
    glTranslatef(0.0f, 0.0f, kNPpinHeight);
    glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
    if (solid)
        npShapeCone(0.5, kNPpinHeight, 3, 1, true);
    else
        npShapeCone(0.5, kNPpinHeight, 3, 1, false);
    glRotatef(-180.0f, 0.0f, 1.0f, 0.0f);
    if (solid)
        npShapeSphere(0.5, 3, 2, true);
    else
        npShapeSphere(0.5, 3, 2, false);
}

}  // namespace

void npDetailShapeDraw(int geometry) {
    switch (geometry) {
        case kNPgeoCubeWire: npShapeCube(1.4142f, false); break;
        case kNPgeoCube: npShapeCube(1.4142f, true); break;
        case kNPgeoSphereWire: npShapeSphere(1.0, 6, 4, false); break;
        case kNPgeoSphere: npShapeSphere(1.0, 6, 4, true); break;
        case kNPgeoConeWire: npShapeCone(1.0, 2.0, 6, 1, false); break;
        case kNPgeoCone: npShapeCone(1.0, 2.0, 6, 1, true); break;
        case kNPgeoTorusWire: npShapeTorus(0.15f, 1.5f, kNPcheapTorusSides, kNPcheapTorusRings, false); break;
        case kNPgeoTorus: npShapeTorus(0.15f, 1.5f, kNPcheapTorusSides, kNPcheapTorusRings, true); break;
        case kNPgeoPin: cheapPinDraw(true); break;
        case kNPgeoPinWire: cheapPinDraw(false); break;
        default: npPrimitiveDraw(geometry); break;  // polyhedra and teapot as they are
    }
}

void npDetailListsBuild() {
    const GLXContext context = glXGetCurrentContext();
    if (detail_list_base != 0 && detail_list_context == context) glDeleteLists(detail_list_base, kNPgeoCount);
    detail_list_base = glGenLists(kNPgeoCount);
    detail_list_context = context;
    for (GLuint id = 0; detail_list_base != 0 && id < GLuint(kNPgeoCount); ++id) {
        glNewList(detail_list_base + id, GL_COMPILE);
        npDetailShapeDraw(int(id));
        glEndList();
    }
}

void npDetailListCall(int geometry) {
    if (detail_list_base == 0)
        npGeometryListCall(geometry);
    else if (geometry >= 0 && geometry < kNPgeoCount)
        glCallList(detail_list_base + GLuint(geometry));
}

void npShapeListCall(int geometry, bool cheap) {
    if (cheap)
        npDetailListCall(geometry);
    else
        npGeometryListCall(geometry);
}
