// Detail lists: the cheaper forms of the twenty fixed shapes, for nodes only
// a few pixels across. Each has the size, place and facing of its full
// shape with fewer segments (shapes that are already a handful of faces
// keep their full form), one display list per geometry id per GL context.
#pragma once

#include "scene/geometry_ids.h"

// Segments of the cheaper torus, also for tori of other ratios drawn now.
constexpr int kNPcheapTorusSides = 3;
constexpr int kNPcheapTorusRings = 4;

// Compiles the cheaper lists in the current context; the display list
// builder calls it after its own block. A block built earlier in the same
// context is deleted first. When GL has no names left, the full lists are
// used instead.
void npDetailListsBuild();

// Draws the cheaper form of `geometry` now, as its list holds it; ids
// outside 0 to 19 draw nothing.
void npDetailShapeDraw(int geometry);

// Calls the cheaper list of `geometry`, or its full list when there is
// none; ids outside 0 to 19 draw nothing.
void npDetailListCall(int geometry);

// The cheaper list when `cheap`, otherwise the full one.
void npShapeListCall(int geometry, bool cheap);
