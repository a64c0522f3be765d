// Pin drawing: data trees (a root pin carrying its descendants on its
// shape), node shapes with their textures, the selection and active marks,
// and the flat squares of node kind 3.
#pragma once

#include "render/draw_matrix.h"
#include "render/draw_view.h"
#include "scene/state.h"

// The picking colour of node id n: (n >> 16, (n >> 8) & 255, n & 255, 255).
NPubyteRGBA npPickColor(int id);

// Sets a node's line width; one that is not positive, as a file may hold,
// draws at width 1 instead of raising a GL error.
void npLineWidthSet(float width);

struct NPpinPlan;

// Draws tree `tree` of `plan` (pin_plan.h) as its plan holds it: its shapes
// and marks now, its small solid nodes queued in the cheap batch (which the
// caller flushes, cheap_batch.h) and its points in the point batch. Leaves
// the modelview matrix holding some frame of the tree: the caller reloads
// its own. The plan's arrays must stay as they are until the batch is
// flushed.
void npPinPlanIssue(NPstate* state, const NPpinPlan& plan, int tree);

// Plans a root pin's whole tree on this thread and draws it, under the view
// matrix `view`; `active_tree` marks the root of the active tree. With a
// draw view, subtrees outside it are skipped and, with detail on, nodes
// small on screen take a form below full detail (solid untextured ones in
// the cheap batch, which the caller flushes) or join the point batch; the
// tree's bounds (draw_bounds.h) must then be up to date.
void npPinRootDraw(NPstate* state, const NPnode* node, bool active_tree, const NPmatrix& view,
                   const NPdrawView* draw_view = nullptr);

// The node's shape with its texture, in the current frame (restored after),
// in `form` (a point draws the tiny form).
void npGeometryDraw(NPstate* state, const NPnode* node, NPdetailForm form = kNPformFull);

// Binds a node texture, tinted by the node colour; nothing in the picking pass.
void npTextureApply(NPstate* state, int texture_id);

// Texture coordinates generated from the object's x and y (s = x, t = y);
// turning generation on or off is the caller's.
void npTexGenObjectXY();

// Solid torus of geometry 7: list 7 for ratio 0.1 (or 0), otherwise a tube
// of ratio x 1.5 tessellated now, 8 sides by 12 rings; in a form below full
// detail that form's list or segments.
void npTorusDraw(float ratio, NPdetailForm form);

// Wire ring of the marks and of geometry 6: list 6 for ratio 0.1 (or 0),
// otherwise 8 sides by 16 rings; in a form below full detail that form's;
// saves and restores the matrix.
void npSelectRingDraw(float ratio, NPdetailForm form = kNPformFull);

// A kind-3 node: a flat 200 by 200 square, in its id colour in the picking
// pass so a click on it finds it; its children are not drawn.
void npQuadDraw(NPstate* state, const NPnode* node, const NPmatrix& view);
