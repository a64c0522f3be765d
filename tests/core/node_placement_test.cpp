// Node placement: where each placement rule puts a child on its parent's
// shape, computed with the draw matrices alone (no display).
#include <gtest/gtest.h>

#include <cmath>

#include "render/node_placement.h"

namespace {

NPnode npTestNode(int id) {
    NPnode node{};
    node.id = id;
    node.scale = {1, 1, 1};
    return node;
}

struct Placed {
    float x, y, z;
};

Placed npPlace(const NPnode& child) {
    NPmatrix m = npMatrixIdentity();
    npPinChildPlace(&m, &child);
    Placed p;
    float out[3];
    npMatrixPoint(m, 0, 0, 0, out);
    p = {out[0], out[1], out[2]};
    return p;
}

float npLength(const Placed& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

TEST(NodePlacement, CubeFacesAreTheSixFaceCentres) {
    NPnode parent = npTestNode(10);
    parent.topo = kNPtopoCube;
    NPnode child = npTestNode(11);
    child.parent_id = &parent;
    child.branch_level = 2;
    // Face centres of the cube of edge 1.4142, just proud of the face.
    const Placed expected[7] = {{},        {0.7072f, 0, 0}, {0, 0, 0},       {0, 0, 0},
                                {0, 0, 0}, {0, 0, 0.7072f}, {0, 0, -0.7072f}};
    Placed centres[7];
    for (int face = 1; face <= 6; ++face) {
        child.facet = face;
        centres[face] = npPlace(child);
        EXPECT_NEAR(npLength(centres[face]), 0.7072f, 1e-5f) << "face " << face;
    }
    for (int face : {1, 5, 6}) {
        EXPECT_NEAR(centres[face].x, expected[face].x, 1e-5f) << face;
        EXPECT_NEAR(centres[face].y, expected[face].y, 1e-5f) << face;
        EXPECT_NEAR(centres[face].z, expected[face].z, 1e-5f) << face;
    }
    for (int a = 1; a <= 6; ++a)
        for (int b = a + 1; b <= 6; ++b) {
            const Placed d{centres[a].x - centres[b].x, centres[a].y - centres[b].y, centres[a].z - centres[b].z};
            EXPECT_GT(npLength(d), 0.9f) << "faces " << a << " and " << b << " coincide";
        }
    // Facet 0 picks (id mod 6) + 1: id 7 sits on face 2.
    child.facet = 0;
    child.id = 7;
    const Placed by_id = npPlace(child);
    EXPECT_NEAR(by_id.x, centres[2].x, 1e-6f);
    EXPECT_NEAR(by_id.y, centres[2].y, 1e-6f);
    EXPECT_NEAR(by_id.z, centres[2].z, 1e-6f);
    // Any other facet stays on the top face.
    child.facet = 9;
    EXPECT_NEAR(npPlace(child).z, 0.7072f, 1e-6f);
    child.facet = -3;
    EXPECT_NEAR(npPlace(child).z, 0.7072f, 1e-6f);
    // tx = 180 reaches the face's edge; the child is drawn at half size.
    child.facet = 5;
    child.translate = {180, 0, 0};
    EXPECT_NEAR(npPlace(child).x, 0.7072f, 1e-4f);
    NPmatrix m = npMatrixIdentity();
    npPinChildPlace(&m, &child);
    EXPECT_NEAR(m.m[0] * m.m[0] + m.m[1] * m.m[1] + m.m[2] * m.m[2], 0.25f, 1e-5f);
}

TEST(NodePlacement, SphereChildrenSitOnTheSurface) {
    NPnode parent = npTestNode(10);
    parent.topo = kNPtopoSphere;
    NPnode child = npTestNode(11);
    child.parent_id = &parent;
    child.branch_level = 2;
    // Longitude and latitude: (0, 0) is on the equator at +y, latitude 90
    // and -90 are the poles.
    const struct {
        float lon, lat, x, y, z;
    } cases[] = {{0, 0, 0, 1, 0}, {90, 0, -1, 0, 0}, {0, 90, 0, 0, 1}, {0, -90, 0, 0, -1}};
    for (const auto& c : cases) {
        child.translate = {c.lon, c.lat, 0};
        const Placed p = npPlace(child);
        EXPECT_NEAR(npLength(p), 1.0f, 1e-5f) << c.lon << "," << c.lat;
        EXPECT_NEAR(p.x, c.x, 1e-5f) << c.lon << "," << c.lat;
        EXPECT_NEAR(p.y, c.y, 1e-5f) << c.lon << "," << c.lat;
        EXPECT_NEAR(p.z, c.z, 1e-5f) << c.lon << "," << c.lat;
    }
    // tz lifts the child off the surface: 229.18312 units per unit of radius.
    child.translate = {0, 0, 229.18312f};
    EXPECT_NEAR(npLength(npPlace(child)), 2.0f, 1e-5f);
}

TEST(NodePlacement, StackedAlongPinsAndRootAxis) {
    NPnode parent = npTestNode(10);
    NPnode child = npTestNode(11);
    child.parent_id = &parent;
    child.translate = {37.22f, 0, 0};
    // A ring of a root pin (default topology) stacks along the axis.
    child.branch_level = 1;
    EXPECT_NEAR(npPlace(child).z, 1.0f, 1e-6f);
    // Along a pin parent: a child of the root is already at the head ...
    parent.topo = kNPtopoPin;
    EXPECT_NEAR(npPlace(child).z, 1.0f, 1e-6f);
    // ... deeper children climb the parent pin's 5 units first.
    child.branch_level = 3;
    EXPECT_NEAR(npPlace(child).z, 6.0f, 1e-6f);
    // tz offsets radially, 120 units per unit.
    child.translate = {0, 0, 120};
    EXPECT_NEAR(npPlace(child).x, 1.0f, 1e-5f);
    // Grid topology at level 1: a plain offset by translate times scale.
    parent.topo = 6;
    child.branch_level = 1;
    child.translate = {2, 3, 4};
    child.scale = {2, 2, 1};
    const Placed p = npPlace(child);
    EXPECT_NEAR(p.x, 4.0f, 1e-6f);
    EXPECT_NEAR(p.y, 6.0f, 1e-6f);
    EXPECT_NEAR(p.z, 4.0f, 1e-6f);
}

TEST(NodePlacement, RingChildrenGoAroundTheTorus) {
    NPnode parent = npTestNode(10);
    parent.topo = kNPtopoTorus;
    parent.ratio = 0.1f;
    NPnode child = npTestNode(11);
    child.parent_id = &parent;
    child.branch_level = 1;
    // tx is the angle around the ring of radius 1.5: 0 sits on +y.
    const struct { float angle, x, y; } cases[] = {{0, 0, 1.5f}, {90, -1.5f, 0}, {-90, 1.5f, 0}};
    for (const auto& c : cases) {
        child.translate = {c.angle, 0, 0};
        const Placed p = npPlace(child);
        EXPECT_NEAR(p.x, c.x, 1e-5f) << c.angle;
        EXPECT_NEAR(p.y, c.y, 1e-5f) << c.angle;
        EXPECT_NEAR(p.z, 0.0f, 1e-5f) << c.angle;
    }
    // Deeper levels use the ring whatever the parent's topology.
    parent.topo = kNPtopoDefault;
    child.branch_level = 2;
    child.translate = {0, 0, 0};
    EXPECT_NEAR(npPlace(child).y, 1.5f, 1e-5f);
    // A pin on a ring stands out from the tube by tz / 57.29578 plus the
    // parent's ratio, at half size.
    child.topo = kNPtopoPin;
    child.translate = {0, 0, 57.29578f};
    const Placed out = npPlace(child);
    EXPECT_NEAR(out.x, 0.0f, 1e-5f);
    EXPECT_NEAR(out.y, 1.5f * (1.0f + 1.0f + 0.1f), 1e-5f);  // radially outward
    EXPECT_NEAR(out.z, 0.0f, 1e-5f);
    NPmatrix m = npMatrixIdentity();
    npPinChildPlace(&m, &child);
    const float column_length = std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1] + m.m[2] * m.m[2]);
    EXPECT_NEAR(column_length, 1.5f * 0.5f / 3.0f, 1e-5f);
}

}  // namespace
