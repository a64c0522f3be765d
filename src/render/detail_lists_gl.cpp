// Detail lists: compiles the cheaper forms of the fixed shapes from the
// same library primitives as the full ones, with fewer slices, stacks,
// sides and rings.
#include "render/detail_lists.h"

#include <GL/freeglut.h>
#include <GL/glx.h>

#include "render/display_lists.h"

namespace {

GLuint detail_list_base = 0;
GLXContext detail_list_context = nullptr;

// The pin of display_lists.cpp with fewer segments; like it, it leaves the
// matrix at the pin's head.
void cheapPinDraw(bool solid)
{
    glTranslatef(0.0f, 0.0f, kNPpinHeight);
    glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
    if (solid)
        glutSolidCone(0.5, kNPpinHeight, 4, 1);
    else
        glutWireCone(0.5, kNPpinHeight, 4, 1);
    glRotatef(-180.0f, 0.0f, 1.0f, 0.0f);
    if (solid)
        glutSolidSphere(0.5, 4, 3);
    else
        glutWireSphere(0.5, 4, 3);
}

void cheapShapeDraw(int geometry)
{
    switch (geometry) {
    case kNPgeoCubeWire: glutWireCube(1.4142f); break;
    case kNPgeoCube: glutSolidCube(1.4142f); break;
    case kNPgeoSphereWire: glutWireSphere(1.0, 6, 4); break;
    case kNPgeoSphere: glutSolidSphere(1.0, 6, 4); break;
    case kNPgeoConeWire: glutWireCone(1.0, 2.0, 6, 1); break;
    case kNPgeoCone: glutSolidCone(1.0, 2.0, 6, 1); break;
    case kNPgeoTorusWire: glutWireTorus(0.15f, 1.5f, kNPcheapTorusSides, kNPcheapTorusRings); break;
    case kNPgeoTorus: glutSolidTorus(0.15f, 1.5f, kNPcheapTorusSides, kNPcheapTorusRings); break;
    case kNPgeoPin: cheapPinDraw(true); break;
    case kNPgeoPinWire: cheapPinDraw(false); break;
    default: npPrimitiveDraw(geometry); break;   // polyhedra and teapot as they are
    }
}

}  // namespace

void npDetailListsBuild()
{
    const GLXContext context = glXGetCurrentContext();
    if (detail_list_base != 0 && detail_list_context == context)
        glDeleteLists(detail_list_base, kNPgeoCount);
    detail_list_base = glGenLists(kNPgeoCount);
    detail_list_context = context;
    for (GLuint id = 0; detail_list_base != 0 && id < GLuint(kNPgeoCount); ++id) {
        glNewList(detail_list_base + id, GL_COMPILE);
        cheapShapeDraw(int(id));
        glEndList();
    }
}

void npDetailListCall(int geometry)
{
    if (detail_list_base == 0)
        npGeometryListCall(geometry);
    else if (geometry >= 0 && geometry < kNPgeoCount)
        glCallList(detail_list_base + GLuint(geometry));
}

void npShapeListCall(int geometry, bool cheap)
{
    if (cheap)
        npDetailListCall(geometry);
    else
        npGeometryListCall(geometry);
}
