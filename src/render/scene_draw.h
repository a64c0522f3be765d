// Scene draw: orders the data trees far to near from the active camera and
// draws each by its root's kind, the main grid last.
#pragma once

#include "scene/state.h"

// Writes camera_distance on roots 3 and up and fills draw_list: nulls for
// roots 0 to 2, then the data roots from the farthest to the nearest.
void npRootDepthSort(NPstate* state);

// Comparator over two draw_list entries: nulls first, then the farther node
// first. A distance that is not a number counts as the farthest of all, so
// the ordering stays consistent.
int npDepthCompare(const void* a, const void* b);

// The picking pass draws every node in its own flat id colour. Unlit, GL's
// fixed-function fragment stage takes a colour that is not a vertex array
// (as in a display list) as a fragment constant, so each node's colour
// changes the rasteriser's state (on Mesa's llvmpipe it is re-binned per
// draw, at a cost that grows with the node's size on screen). Lit, the
// colour is a vertex result like any other. So the pass lights with no light
// and no ambient and lets the colour drive the emission: the lit colour is
// then exactly the id colour. Begin saves the caller's lighting state and
// End restores it.
void npPickLightingBegin();
void npPickLightingEnd();

// Draws the whole scene under the view in the modelview matrix, which it
// leaves as it found it. Hidden data trees are skipped; the main grid is
// drawn last whatever its hide byte.
void npSceneDraw(NPstate* state);
