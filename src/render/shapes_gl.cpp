// Shapes: the program's own cube, sphere, cone, torus and regular polyhedra,
// tessellated on the CPU and sent as vertex arrays (they are compiled into
// display lists once per context, or drawn directly for the odd torus).
//
// Sections: rings of points (sphere, cone, torus), cube, polyhedra.
#include "render/shapes_gl.h"

#include <GL/gl.h>

#include <cmath>

#include "render/shape_batch_gl.h"

namespace {

constexpr double kNPpi = 3.14159265358979323846;

struct NPvec {
    double x, y, z;
};

NPvec operator-(NPvec a, NPvec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
NPvec operator*(NPvec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(NPvec a, NPvec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
NPvec cross(NPvec a, NPvec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
NPvec unit(NPvec a) { return a * (1.0 / std::sqrt(dot(a, a))); }

// The primitive being built; shapes are drawn one at a time on one thread.
NPshapeBatch& batch() {
    static NPshapeBatch shared;
    return shared;
}

void vertex(NPvec normal, NPvec point) { batch().vertex(normal.x, normal.y, normal.z, point.x, point.y, point.z); }

// Angle k of n around a circle, with the cosine and sine of whole quarter
// turns exact, so seams close on themselves.
struct NPturn {
    double c, s;
};
NPturn turn(int k, int n) {
    const double a = 2.0 * kNPpi * k / n;
    return {std::cos(a), std::sin(a)};
}

// --- Sphere, cone, torus ---------------------------------------------------
// Each is a grid of points p(i, j) with normals n(i, j): i runs along the
// shape (stacks, rings), j around it (slices, sides). Solid forms are one
// triangle strip per band between i and i + 1; wire forms trace the lines
// of constant i and of constant j.

template <typename Point>
void gridSolid(int bands, int around, Point&& point) {
    for (int i = 0; i < bands; ++i) {
        batch().begin(GL_TRIANGLE_STRIP);
        for (int j = 0; j <= around; ++j) {
            NPvec n, p;
            point(i, j, &n, &p);
            vertex(n, p);
            point(i + 1, j, &n, &p);
            vertex(n, p);
        }
        batch().end();
    }
}

template <typename Point>
void gridWire(int first, int last, int around, bool along, Point&& point) {
    NPvec n, p;
    for (int i = first; i <= last; ++i) {
        batch().begin(GL_LINE_LOOP);
        for (int j = 0; j < around; ++j) {
            point(i, j, &n, &p);
            vertex(n, p);
        }
        batch().end();
    }
    if (!along) return;
    for (int j = 0; j < around; ++j) {
        batch().begin(GL_LINE_STRIP);
        for (int i = 0; i <= last + 1; ++i) {
            point(i, j, &n, &p);
            vertex(n, p);
        }
        batch().end();
    }
}

}  // namespace

void npShapeSphere(double radius, int slices, int stacks, bool solid) {
    if (slices < 1 || stacks < 1) return;
    auto point = [&](int i, int j, NPvec* n, NPvec* p) {
        const double a = kNPpi * i / stacks;
        const NPturn t = turn(j, slices);
        const double ring = std::sin(a);
        *n = {t.c * ring, t.s * ring, std::cos(a)};
        *p = *n * radius;
    };
    if (solid)
        gridSolid(stacks, slices, point);
    else
        gridWire(1, stacks - 1, slices, true, [&](int i, int j, NPvec* n, NPvec* p) {
            // The lines along the sphere run from pole to pole.
            point(std::min(i, stacks), j, n, p);
        });
    batch().draw();
}

void npShapeCone(double base, double height, int slices, int stacks, bool solid) {
    if (slices < 1 || stacks < 1) return;
    const double slant = std::sqrt(height * height + base * base);
    const double rise = base / slant;   // z part of the side normals
    const double out = height / slant;  // their part away from the axis
    auto point = [&](int i, int j, NPvec* n, NPvec* p) {
        const NPturn t = turn(-j, slices);
        const double f = 1.0 - static_cast<double>(i) / stacks;
        *n = {t.c * out, t.s * out, rise};
        *p = {t.c * base * f, t.s * base * f, height * (1.0 - f)};
    };
    if (solid) {
        // The base faces down.
        batch().begin(GL_TRIANGLE_FAN);
        const NPvec down{0.0, 0.0, -1.0};
        vertex(down, {0.0, 0.0, 0.0});
        for (int j = 0; j <= slices; ++j) {
            const NPturn t = turn(-j, slices);
            vertex(down, {t.c * base, t.s * base, 0.0});
        }
        batch().end();
        gridSolid(stacks, slices, point);
    } else {
        gridWire(0, stacks - 1, slices, true,
                 [&](int i, int j, NPvec* n, NPvec* p) { point(std::min(i, stacks), j, n, p); });
    }
    batch().draw();
}

void npShapeTorus(double tube, double ring, int sides, int rings, bool solid) {
    if (sides < 1 || rings < 1) return;
    // i runs around the tube, j around the ring.
    auto point = [&](int i, int j, NPvec* n, NPvec* p) {
        const NPturn r = turn(j, rings);
        const NPturn s = turn(-i, sides);
        *n = {r.c * s.c, r.s * s.c, s.s};
        const double reach = ring + tube * s.c;
        *p = {r.c * reach, r.s * reach, tube * s.s};
    };
    if (solid) {
        gridSolid(sides, rings, point);
    } else {
        // Circles along the ring, one per side of the tube, then around the tube.
        gridWire(0, sides - 1, rings, false, point);
        gridWire(0, rings - 1, sides, false, [&](int i, int j, NPvec* n, NPvec* p) { point(j, i, n, p); });
    }
    batch().draw();
}

// --- Cube and polyhedra ---------------------------------------------------
// Vertex and face tables; faces list their corners counter-clockwise seen
// from outside and come in a fixed order, which decides the colour of the
// wire edges two faces share (the first one drawn wins the depth test).

namespace {

constexpr double kNPcubeCorners[8][3] = {
    {1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, -1},
};
constexpr int kNPcubeFaces[6][4] = {
    {0, 1, 2, 3}, {0, 3, 4, 5}, {0, 5, 6, 1}, {1, 6, 7, 2}, {7, 4, 3, 2}, {4, 7, 6, 5},
};

constexpr double kNPthird = 1.0 / 3.0;
constexpr double kNPtetraCorners[4][3] = {
    {1, 0, 0},
    {-kNPthird, 0.942809041582063, 0},
    {-kNPthird, -0.471404520791032, 0.816496580927726},
    {-kNPthird, -0.471404520791032, -0.816496580927726},
};
constexpr int kNPtetraFaces[4][3] = {{1, 3, 2}, {0, 2, 3}, {0, 3, 1}, {0, 1, 2}};

constexpr double kNPoctaCorners[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {-1, 0, 0}};
constexpr int kNPoctaFaces[8][3] = {{0, 1, 2}, {0, 3, 1}, {0, 2, 4}, {0, 4, 3},
                                    {5, 2, 1}, {5, 1, 3}, {5, 4, 2}, {5, 3, 4}};

// Two vertices on the x axis and two rings of five between them.
constexpr double kNPicosaCorners[12][3] = {
    {1, 0, 0},
    {0.447213595499958, 0.894427190999916, 0},
    {0.447213595499958, 0.276393202250021, 0.850650808352040},
    {0.447213595499958, -0.723606797749979, 0.525731112119134},
    {0.447213595499958, -0.723606797749979, -0.525731112119134},
    {0.447213595499958, 0.276393202250021, -0.850650808352040},
    {-0.447213595499958, 0.723606797749979, 0.525731112119134},
    {-0.447213595499958, -0.276393202250021, 0.850650808352040},
    {-0.447213595499958, -0.894427190999916, 0},
    {-0.447213595499958, -0.276393202250021, -0.850650808352040},
    {-0.447213595499958, 0.723606797749979, -0.525731112119134},
    {-1, 0, 0},
};
constexpr int kNPicosaFaces[20][3] = {
    {0, 1, 2},  {0, 2, 3},   {0, 3, 4},   {0, 4, 5},  {0, 5, 1},  {1, 6, 2},  {2, 7, 3},
    {3, 8, 4},  {4, 9, 5},   {5, 10, 1},  {1, 10, 6}, {2, 6, 7},  {3, 7, 8},  {4, 8, 9},
    {5, 9, 10}, {11, 10, 9}, {11, 6, 10}, {11, 7, 6}, {11, 8, 7}, {11, 9, 8},
};

// The corners of a cube and of three golden rectangles through it.
constexpr double kNPphi = 1.618033988749895;
constexpr double kNPphiInverse = 0.618033988749895;
constexpr double kNPdodecaCorners[20][3] = {
    {0, kNPphi, kNPphiInverse},
    {-1, 1, 1},
    {-kNPphiInverse, 0, kNPphi},
    {kNPphiInverse, 0, kNPphi},
    {1, 1, 1},
    {0, kNPphi, -kNPphiInverse},
    {1, 1, -1},
    {kNPphiInverse, 0, -kNPphi},
    {-kNPphiInverse, 0, -kNPphi},
    {-1, 1, -1},
    {0, -kNPphi, kNPphiInverse},
    {1, -1, 1},
    {-1, -1, 1},
    {0, -kNPphi, -kNPphiInverse},
    {-1, -1, -1},
    {1, -1, -1},
    {kNPphi, -kNPphiInverse, 0},
    {kNPphi, kNPphiInverse, 0},
    {-kNPphi, kNPphiInverse, 0},
    {-kNPphi, -kNPphiInverse, 0},
};
constexpr int kNPdodecaFaces[12][5] = {
    {0, 1, 2, 3, 4},    {5, 6, 7, 8, 9},      {10, 11, 3, 2, 12}, {13, 14, 8, 7, 15},
    {3, 11, 16, 17, 4}, {2, 1, 18, 19, 12},   {7, 6, 17, 16, 15}, {8, 14, 19, 18, 9},
    {17, 6, 5, 0, 4},   {16, 11, 10, 13, 15}, {18, 1, 0, 5, 9},   {19, 14, 13, 10, 12},
};

NPvec corner(const double (*corners)[3], int index, double scale) {
    const double* c = corners[index];
    return NPvec{c[0], c[1], c[2]} * scale;
}

// Draws every face of a table with its flat normal.
template <size_t kFaceCount, size_t kSides>
void facesDraw(const double (*corners)[3], const int (&faces)[kFaceCount][kSides], double scale, bool solid) {
    for (const auto& face : faces) {
        const NPvec a = corner(corners, face[0], scale);
        const NPvec n = unit(cross(corner(corners, face[1], scale) - a, corner(corners, face[2], scale) - a));
        batch().begin(solid ? GL_POLYGON : GL_LINE_LOOP);
        for (int index : face) vertex(n, corner(corners, index, scale));
        batch().end();
    }
}

}  // namespace

void npShapeCube(float edge, bool solid) {
    facesDraw(kNPcubeCorners, kNPcubeFaces, edge / 2.0, solid);
    batch().draw();
}

void npShapePolyhedron(NPpolyhedron kind, bool solid) {
    switch (kind) {
        case kNPtetrahedron: facesDraw(kNPtetraCorners, kNPtetraFaces, 1.0, solid); break;
        case kNPoctahedron: facesDraw(kNPoctaCorners, kNPoctaFaces, 1.0, solid); break;
        case kNPicosahedron: facesDraw(kNPicosaCorners, kNPicosaFaces, 1.0, solid); break;
        case kNPdodecahedron: facesDraw(kNPdodecaCorners, kNPdodecaFaces, 1.0, solid); break;
    }
    batch().draw();
}
