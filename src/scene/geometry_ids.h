// Geometry ids: the twenty fixed shapes a node's `geometry` field selects,
// each compiled into one display list (render/display_lists.cpp). Plain
// constants, so display-free code (the property commands, the mouse drag)
// can cycle through them too.
#pragma once

enum NPgeometry : int {
    kNPgeoCubeWire = 0,
    kNPgeoCube = 1,
    kNPgeoSphereWire = 2,
    kNPgeoSphere = 3,
    kNPgeoConeWire = 4,
    kNPgeoCone = 5,
    kNPgeoTorusWire = 6,
    kNPgeoTorus = 7,
    kNPgeoDodecaWire = 8,
    kNPgeoDodeca = 9,
    kNPgeoOctaWire = 10,
    kNPgeoOcta = 11,
    kNPgeoTetraWire = 12,
    kNPgeoTetra = 13,
    kNPgeoIcosaWire = 14,
    kNPgeoIcosa = 15,
    kNPgeoPin = 16,  // the pin pair breaks the even-wire pattern: 16 is solid
    kNPgeoPinWire = 17,
    kNPgeoTeapotWire = 18,
    kNPgeoTeapot = 19,
};

constexpr int kNPgeoCount = 20;

// Height of the pin shape from its tip to the centre of its head.
constexpr float kNPpinHeight = 5.0f;
