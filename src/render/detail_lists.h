// Detail lists: the forms of the twenty fixed shapes below full detail, for
// nodes only some pixels across. Each has the size, place and facing of its
// full shape with fewer segments (shapes that are already a handful of
// faces keep their full form): the middle form for nodes a little below
// full detail, the cheap form below that, and the tiny form of the solid
// torus, a flat two-sided triangle in its ring, for nodes of two to four
// pixels. One display list per geometry id per form per GL context.
#pragma once

#include "scene/draw_detail.h"
#include "scene/geometry_ids.h"

// Segments of the cheaper torus, also for tori of other ratios drawn now.
constexpr int kNPcheapTorusSides = 3;
constexpr int kNPcheapTorusRings = 4;

// Segments of the middle form's torus, likewise.
constexpr int kNPmiddleTorusSides = 4;
constexpr int kNPmiddleTorusRings = 8;

// The torus of `form` around a ring of 1.5 with a tube of `tube`, drawn
// now: the solid tiny form is its triangle, a wire one the cheap form's.
void npFormTorusDraw(NPdetailForm form, double tube, bool solid);

// Compiles the lists of the forms below full detail in the current
// context; the display list builder calls it after its own block. Blocks
// built earlier in the same context are deleted first. When GL has no names
// left, the full lists are used instead.
void npDetailListsBuild();

// Draws `form` of `geometry` now, as its list holds it: the middle or the
// cheap form (the tiny form is the cheap one but for the solid torus, and
// full detail is the full shape); ids outside 0 to 19 draw nothing.
void npDetailShapeDraw(int geometry, NPdetailForm form = kNPformCheap);

// Calls the list of `form` of `geometry`, or its full list when there is
// none; ids outside 0 to 19 draw nothing.
void npDetailListCall(int geometry, NPdetailForm form = kNPformCheap);

// The list of `form` (a point is drawn as the tiny form here).
void npShapeListCall(int geometry, NPdetailForm form);
