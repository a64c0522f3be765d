// Node placement: the transforms that put roots, squares and descendants in
// place, computed on draw matrices so any tree depth is drawn alike.
#include "render/node_placement.h"

#include <cassert>

#include "scene/degrees.h"
#include "scene/geometry_ids.h"

namespace {

// Turns from a cube's top face (5) to each of its six faces; index 0 unused.
struct NPfaceTurn {
    int count;
    float turns[3][4];  // degrees, axis x, y, z
};

constexpr NPfaceTurn kNPcubeFaceTurns[7] = {
    {0, {}},
    {2, {{90, 0, 1, 0}, {90, 0, 0, 1}}},
    {3, {{90, 0, 1, 0}, {180, 1, 0, 0}, {90, 0, 0, 1}}},
    {3, {{90, 0, 1, 0}, {-90, 1, 0, 0}, {90, 0, 0, 1}}},
    {3, {{90, 0, 1, 0}, {90, 1, 0, 0}, {90, 0, 0, 1}}},
    {0, {}},
    {1, {{180, 0, 1, 0}}},
};

// Half the cube edge of the cube lists, just proud of the face.
constexpr float kNPcubeFaceOffset = 0.7072f;
// Maps -180..180 across a face: 2 x 0.7072 / 360.
constexpr float kNPcubeFaceScale = 0.003928889f;
// Undoes the face scale down to half the parent's size.
constexpr float kNPcubeChildScale = 127.26244f;
// Radius offset of a sphere child per unit of tz: 720 / pi.
constexpr float kNPsphereHeightDivisor = 229.18312f;
constexpr float kNPsphereChildScale = 0.25f;
// Units of tx per unit of height along a pin or a root's axis.
constexpr float kNPpinStackDivisor = 37.22f;
constexpr float kNPpinRadialScale = 0.008333333f;
constexpr float kNPringScale = 1.5f;
constexpr float kNPringTubeFactor = 0.1591f;
constexpr float kNPringChildScale = 0.33333334f;

void cubeFacePlace(NPmatrix* m, const NPnode* node) {
    const int face = npCubeFace(node);
    const NPfaceTurn& turn = kNPcubeFaceTurns[face >= 1 && face <= 6 ? face : 0];
    for (int i = 0; i < turn.count; ++i)
        npMatrixRotate(m, turn.turns[i][0], turn.turns[i][1], turn.turns[i][2], turn.turns[i][3]);
    npMatrixTranslate(m, 0.0f, 0.0f, kNPcubeFaceOffset);
    npMatrixScale(m, kNPcubeFaceScale, kNPcubeFaceScale, kNPcubeFaceScale);
    npMatrixTranslate(m, node->translate.x, node->translate.y, node->translate.z);
    npNodeRotations(m, node);
    npMatrixScale(m, kNPcubeChildScale, kNPcubeChildScale, kNPcubeChildScale);
    npMatrixScale(m, node->scale.x, node->scale.y, node->scale.z);
}

void spherePlace(NPmatrix* m, const NPnode* node) {
    const NPfloatXYZ& t = node->translate;
    const NPfloatXYZ& s = node->scale;
    npMatrixRotate(m, t.x + 180.0f, 0.0f, 0.0f, 1.0f);
    npMatrixRotate(m, t.y - 90.0f, -1.0f, 0.0f, 0.0f);
    npMatrixTranslate(m, 0.0f, 0.0f, t.z / kNPsphereHeightDivisor + 1.0f);
    npNodeRotations(m, node);
    npMatrixScale(m, s.x * kNPsphereChildScale, s.y * kNPsphereChildScale, s.z * kNPsphereChildScale);
}

void pinPlace(NPmatrix* m, const NPnode* node) {
    const NPfloatXYZ& t = node->translate;
    const NPfloatXYZ& s = node->scale;
    // A child of a root pin already stands in the head frame; deeper ones do not.
    const float head = node->branch_level != 1 ? kNPpinHeight : 0.0f;
    npMatrixTranslate(m, 0.0f, 0.0f, t.x / kNPpinStackDivisor + head);
    const float half = node->topo == kNPtopoPin ? 0.5f : 1.0f;
    npMatrixScale(m, s.x * half, s.y * half, s.z * half);
    npMatrixTranslate(m, t.z * kNPpinRadialScale, 0.0f, 0.0f);
    npNodeRotations(m, node);
}

void ringPlace(NPmatrix* m, const NPnode* node) {
    const NPfloatXYZ& t = node->translate;
    const NPfloatXYZ& s = node->scale;
    npMatrixScale(m, kNPringScale, kNPringScale, kNPringScale);
    npMatrixRotate(m, t.x + 90.0f, 0.0f, 0.0f, 1.0f);
    npMatrixTranslate(m, 1.0f, 0.0f, 0.0f);
    if (node->topo != kNPtopoDefault && node->topo != kNPtopoTorus) {
        // Stand out from the tube, turned to ty around it.
        npMatrixRotate(m, 90.0f, 0.0f, 1.0f, 0.0f);
        npMatrixRotate(m, t.y, 0.0f, -1.0f, 0.0f);
        npMatrixRotate(m, 90.0f, 0.0f, 0.0f, 1.0f);
        const bool pin = node->topo == kNPtopoPin;
        npMatrixTranslate(m, 0.0f, 0.0f, t.z / kNPdegreesPerRadian + (pin ? node->parent_id->ratio : 0.0f));
        if (pin) npMatrixScale(m, 0.5f, 0.5f, 0.5f);
    } else {
        // Lie in the ring's plane, turned to ty around the tube.
        npMatrixRotate(m, 90.0f, 1.0f, 0.0f, 0.0f);
        npMatrixRotate(m, -90.0f, 0.0f, 0.0f, 1.0f);
        npMatrixRotate(m, t.y, 0.0f, 0.0f, 1.0f);
        npMatrixTranslate(m, 0.0f, s.x * kNPringTubeFactor * t.z / kNPdegreesPerRadian, 0.0f);
    }
    npNodeRotations(m, node);
    npMatrixScale(m, s.x * kNPringChildScale, s.y * kNPringChildScale, s.z * kNPringChildScale);
}

void offsetPlace(NPmatrix* m, const NPnode* node, int parent_topo) {
    const NPfloatXYZ& t = node->translate;
    const NPfloatXYZ& s = node->scale;
    if (node->branch_level == 1 && parent_topo == kNPtopoDefault) {
        // Stacked along the root pin, above or below its head.
        npMatrixTranslate(m, 0.0f, 0.0f, t.x / kNPpinStackDivisor);
        if (node->topo == kNPtopoPin) npMatrixScale(m, 0.5f, 0.5f, 0.5f);
    } else {
        npMatrixTranslate(m, t.x * s.x, t.y * s.y, t.z);
    }
    npNodeRotations(m, node);
    npMatrixScale(m, s.x, s.y, s.z);
}

}  // namespace

void npNodeRotations(NPmatrix* matrix, const NPnode* node) {
    npMatrixRotate(matrix, node->rotate.y, 0.0f, 0.0f, -1.0f);
    npMatrixRotate(matrix, node->rotate.x, -1.0f, 0.0f, 0.0f);
    npMatrixRotate(matrix, node->rotate.z, 0.0f, 0.0f, -1.0f);
}

void npNodeTransform(NPmatrix* matrix, const NPnode* node) {
    npMatrixTranslate(matrix, node->translate.x, node->translate.y, node->translate.z);
    npNodeRotations(matrix, node);
    npMatrixScale(matrix, node->scale.x, node->scale.y, node->scale.z);
}

void npQuadTransform(NPmatrix* matrix, const NPnode* node) {
    npMatrixTranslate(matrix, node->translate.x, node->translate.y, node->translate.z);
    npMatrixRotate(matrix, node->rotate.y, 0.0f, 0.0f, 1.0f);
    npMatrixRotate(matrix, node->rotate.x, 1.0f, 0.0f, 0.0f);
    npMatrixRotate(matrix, node->rotate.z, 0.0f, 0.0f, 1.0f);
    npMatrixScale(matrix, node->scale.x, node->scale.y, node->scale.z);
}

int npCubeFace(const NPnode* node) {
    // A negative id never occurs in the store; keep the face in range anyway.
    return node->facet != 0 ? node->facet : (node->id % 6 + 6) % 6 + 1;
}

void npPinChildPlace(NPmatrix* matrix, const NPnode* node) {
    assert(node->parent_id != nullptr);
    const int parent_topo = node->parent_id->topo;
    if (parent_topo == kNPtopoCube)
        cubeFacePlace(matrix, node);
    else if (parent_topo == kNPtopoSphere)
        spherePlace(matrix, node);
    else if (parent_topo == kNPtopoPin)
        pinPlace(matrix, node);
    else if (node->branch_level > 1 || parent_topo == kNPtopoTorus)
        ringPlace(matrix, node);
    else
        offsetPlace(matrix, node, parent_topo);
}
