// Detail lists: compiles the forms below full detail of the fixed shapes
// from the same primitives as the full ones (shapes_gl), with fewer slices,
// stacks, sides and rings; the tiny torus is drawn here.
#include "render/detail_lists.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include <cmath>

#include "render/display_lists.h"
#include "render/shape_batch_gl.h"
#include "render/shapes_gl.h"

namespace {

// The forms with lists of their own, in block order.
constexpr NPdetailForm kNPlistForms[] = {kNPformMiddle, kNPformCheap, kNPformTiny};
constexpr int kNPlistFormCount = int(sizeof(kNPlistForms) / sizeof(kNPlistForms[0]));

GLuint detail_list_base = 0;  // the forms' blocks of kNPgeoCount lists, one after another
GLXContext detail_list_context = nullptr;

constexpr float kNPtorusTube = 0.15f;
constexpr float kNPtorusRing = 1.5f;

// Segments of a form's solid shapes.
struct NPformSegments {
    int pin_cone, pin_ball_slices, pin_ball_stacks;
    int sphere_slices, sphere_stacks;
    int cone_slices;
    int torus_sides, torus_rings;
};

NPformSegments segmentsOf(NPdetailForm form) {
    if (form == kNPformMiddle) return {6, 6, 5, 12, 6, 12, kNPmiddleTorusSides, kNPmiddleTorusRings};
    return {3, 3, 2, 6, 4, 6, kNPcheapTorusSides, kNPcheapTorusRings};
}

int blockOf(NPdetailForm form) {
    for (int b = 0; b < kNPlistFormCount; ++b)
        if (kNPlistForms[b] == form) return b;
    return -1;
}

// The pin of display_lists.cpp with fewer segments; like it, it leaves the
// matrix at the pin's head.
void formPinDraw(const NPformSegments& s, bool solid) {
    glTranslatef(0.0f, 0.0f, kNPpinHeight);
    glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
    npShapeCone(0.5, kNPpinHeight, s.pin_cone, 1, solid);
    glRotatef(-180.0f, 0.0f, 1.0f, 0.0f);
    npShapeSphere(0.5, s.pin_ball_slices, s.pin_ball_stacks, solid);
}

// The tiny torus: the triangle inscribed in its ring, lit as the ring's
// plane, one face up and one down, so a ring a few pixels across covers
// about the pixels its thin tube would, with two triangles.
void tinyTorusDraw(double tube) {
    NPshapeBatch batch;
    batch.begin(GL_TRIANGLES);
    for (const double side : {1.0, -1.0})
        for (int k = 0; k < 3; ++k) {
            // The faces turn opposite ways, so each shows from its own side.
            const double a = side * 2.0 * 3.14159265358979 * k / 3.0;
            batch.vertex(0.0, 0.0, side, kNPtorusRing * std::cos(a), kNPtorusRing * std::sin(a), side * tube);
        }
    batch.end();
    batch.draw();
}

}  // namespace

void npDetailShapeDraw(int geometry, NPdetailForm form) {
    if (form == kNPformFull) {
        npGeometryListCall(geometry);
        return;
    }
    const NPformSegments s = segmentsOf(form);
    switch (geometry) {
        case kNPgeoCubeWire: npShapeCube(1.4142f, false); break;
        case kNPgeoCube: npShapeCube(1.4142f, true); break;
        case kNPgeoSphereWire: npShapeSphere(1.0, s.sphere_slices, s.sphere_stacks, false); break;
        case kNPgeoSphere: npShapeSphere(1.0, s.sphere_slices, s.sphere_stacks, true); break;
        case kNPgeoConeWire: npShapeCone(1.0, 2.0, s.cone_slices, 1, false); break;
        case kNPgeoCone: npShapeCone(1.0, 2.0, s.cone_slices, 1, true); break;
        case kNPgeoTorusWire: npFormTorusDraw(form, kNPtorusTube, false); break;
        case kNPgeoTorus: npFormTorusDraw(form, kNPtorusTube, true); break;
        case kNPgeoPin: formPinDraw(s, true); break;
        case kNPgeoPinWire: formPinDraw(s, false); break;
        default: npPrimitiveDraw(geometry); break;  // polyhedra and teapot as they are
    }
}

void npFormTorusDraw(NPdetailForm form, double tube, bool solid) {
    if (form == kNPformTiny && solid) {
        tinyTorusDraw(tube);
        return;
    }
    const NPformSegments s = segmentsOf(form);
    npShapeTorus(tube, kNPtorusRing, s.torus_sides, s.torus_rings, solid);
}

void npDetailListsBuild() {
    const GLXContext context = glXGetCurrentContext();
    const GLsizei count = kNPgeoCount * kNPlistFormCount;
    if (detail_list_base != 0 && detail_list_context == context) glDeleteLists(detail_list_base, count);
    detail_list_base = glGenLists(count);
    detail_list_context = context;
    for (GLuint id = 0; detail_list_base != 0 && id < GLuint(count); ++id) {
        glNewList(detail_list_base + id, GL_COMPILE);
        npDetailShapeDraw(int(id) % kNPgeoCount, kNPlistForms[id / kNPgeoCount]);
        glEndList();
    }
}

void npDetailListCall(int geometry, NPdetailForm form) {
    const int block = blockOf(form == kNPformPoint ? kNPformTiny : form);
    if (detail_list_base == 0 || block < 0)
        npGeometryListCall(geometry);
    else if (geometry >= 0 && geometry < kNPgeoCount)
        glCallList(detail_list_base + GLuint(block * kNPgeoCount + geometry));
}

void npShapeListCall(int geometry, NPdetailForm form) {
    if (form == kNPformFull)
        npGeometryListCall(geometry);
    else
        npDetailListCall(geometry, form);
}
