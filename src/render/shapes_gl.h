// Shapes: the fixed primitives the display lists are compiled from (cube,
// sphere, cone, torus, the four regular polyhedra, the teapot), drawn with
// geometry of the program's own in immediate mode. They need nothing but a
// current GL context: no window toolkit, so the window and the off-screen
// renderer draw the same shapes. Each is sent as one array draw of vertices
// with normals for the fixed-function lighting; wire forms are lines that
// carry the normals of the surface they outline.
#pragma once

// Cube of edge `edge` centred on the origin.
void npShapeCube(float edge, bool solid);

// Sphere of `radius` about the origin: `slices` around z, `stacks` from the
// +z pole to the -z pole.
void npShapeSphere(double radius, int slices, int stacks, bool solid);

// Cone with its base of `base` radius at z = 0 and its apex at z = `height`;
// the base is closed in the solid form.
void npShapeCone(double base, double height, int slices, int stacks, bool solid);

// Torus about z: a tube of radius `tube` around a ring of radius `ring`,
// `sides` around the tube and `rings` around the ring.
void npShapeTorus(double tube, double ring, int sides, int rings, bool solid);

enum NPpolyhedron : int {
    kNPtetrahedron,   // vertices on the unit sphere
    kNPoctahedron,    // vertices on the unit sphere
    kNPdodecahedron,  // vertices at radius sqrt(3)
    kNPicosahedron,   // vertices on the unit sphere
};

// A regular polyhedron about the origin with flat faces.
void npShapePolyhedron(NPpolyhedron kind, bool solid);

// The teapot of `size` (the body's radius is size), y up, standing on
// y = -0.7875 size with its spout towards +x. Lives in teapot_gl.cpp.
void npShapeTeapot(double size, bool solid);
