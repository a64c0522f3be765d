// View volume: the pure geometry the scene draw culls and picks detail by.
// A view volume is the six planes of a camera's frustum in the frame the
// scene's roots are placed in, with what turns a sphere's size there into
// pixels on screen. Spheres bound trees and nodes; every function here is a
// plain function of floats, so it is checked without a display.
#pragma once

// A sphere: centre and radius.
struct NPsphere {
    float x, y, z, r;
};

struct NPviewVolume {
    float planes[6][4];     // a x + b y + c z + d >= 0 inside, (a, b, c) of unit length
    float view[16];         // root frame to eye space, column-major
    float view_scale;       // how much `view` stretches a length (largest axis)
    float pixels_per_unit;  // screen pixels of one eye-space unit (at distance 1 in perspective)
    bool perspective;       // false for an orthographic projection: size does not fall with distance
};

// The volume of projection x modelview (both column-major, as GL keeps
// them) over a viewport `viewport_height` pixels tall; the projection is a
// perspective or an orthographic one.
NPviewVolume npViewVolume(const float projection[16], const float modelview[16], int viewport_height);

// True when the sphere lies wholly outside one of the six planes. A sphere
// holding a value that is not a number is never outside, so it is drawn.
bool npSphereOutside(const NPviewVolume& volume, const NPsphere& sphere);

// True when the sphere lies wholly inside all six planes, so that nothing
// within it is outside; false for a sphere holding a value that is not a
// number.
bool npSphereInside(const NPviewVolume& volume, const NPsphere& sphere);

// The sphere's diameter on screen in pixels; infinite when the eye is inside
// the sphere or too close to it to tell.
float npSpherePixels(const NPviewVolume& volume, const NPsphere& sphere);

// The same for a sphere of `radius` around the origin of an eye-space frame
// (a draw frame, which already holds the view).
float npFramePixels(const NPviewVolume& volume, const float frame[16], float radius);

// How much the 3 x 3 part of a column-major matrix stretches a length at
// most (its largest column length, which bounds it for the matrices of
// translations, rotations and scales).
float npMatrixStretch(const float m[16]);

// The sphere of radius `radius` around local point (x, y, z) under matrix m.
NPsphere npSphereUnder(const float m[16], float x, float y, float z, float radius);

// The smallest sphere holding both; a sphere of radius below 0 is empty.
NPsphere npSphereMerge(const NPsphere& a, const NPsphere& b);
