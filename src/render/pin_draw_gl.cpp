// Pin drawing: draws each data tree from its root pin down, every node in a
// frame computed by node_placement on the CPU and loaded with glLoadMatrixf,
// so the depth of a tree never meets the depth of GL's matrix stack. With a
// draw view it skips what lies outside the view and draws small nodes in
// a form below full detail or as points.
//
// Sections (search for the names):
//   [Marks]          colours and marks of roots and rings
//   [Detail]         the form of a node, points, subtrees skipped
//   [Shapes]         line width, pick colour, texture, tori, a node's shape
//   [Trees]          npPinRootDraw, npPinChildDraw, npQuadDraw
#include "render/pin_draw.h"

#include <GL/gl.h>

#include <vector>

#include "render/cheap_batch.h"
#include "render/detail_lists.h"
#include "render/display_lists.h"
#include "render/draw_bounds.h"
#include "render/node_placement.h"
#include "render/point_batch.h"
#include "render/shapes_gl.h"
#include "render/tree_walk.h"

namespace {

constexpr float kNPdefaultRatio = 0.1f;
constexpr float kNPringRadius = 1.5f;

// Marks of the active tree and of selected roots and children.
constexpr GLfloat kNPmarkYellow[4] = {1.0f, 1.0f, 0.0f, 0.8f};
constexpr GLfloat kNPmarkRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr GLfloat kNPringSelected[4] = {0.8f, 0.8f, 0.0f, 1.0f};
constexpr GLfloat kNPringFrozen[4] = {0.0f, 1.0f, 1.0f, 0.6f};
constexpr float kNProotMarkDrop = -5.1f;  // just below the pin's tip
constexpr float kNPactiveMarkScale = 1.15f;
constexpr float kNPselectedMarkScale = 1.05f;
constexpr float kNPtopMarkScaleZ = 0.6666667f;
constexpr float kNPselectedRingScale = 1.03f;
constexpr float kNPactiveRingScale = 1.04f;

// ---------------------------------------------------------------------------
// [Marks]
// ---------------------------------------------------------------------------

float ratioOrDefault(float ratio) { return ratio == 0.0f ? kNPdefaultRatio : ratio; }

void load(const NPmatrix& frame) { glLoadMatrixf(frame.m); }

// In the picking pass a node's id colour, otherwise its colour bytes.
void nodeColor(const NPstate* state, const NPnode* node) {
    const NPubyteRGBA c = state->pick_pass ? npPickColor(node->id) : node->color;
    glColor4ub(c.r, c.g, c.b, c.a);
}

// Mark colours are left out in the picking pass, so the marks keep the id
// colour and count as part of the node.
void markColor(const NPstate* state, const GLfloat color[4]) {
    if (!state->pick_pass) glColor4fv(color);
}

void wirePinMark(NPdetailForm form, float scale_z = 1.0f) {
    glPushMatrix();
    glScalef(1.0f, 1.0f, scale_z);
    npShapeListCall(kNPgeoPinWire, form);
    glPopMatrix();
}

// The marks of a root, drawn in the root's head frame.
void rootMarksDraw(NPstate* state, const NPnode* node, bool active_tree, NPdetailForm form) {
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, kNProotMarkDrop);
    if (active_tree) {
        // An enclosing wire pin with a shorter one standing on its head.
        markColor(state, node->selected ? kNPmarkYellow : kNPmarkRed);
        glScalef(kNPactiveMarkScale, kNPactiveMarkScale, kNPactiveMarkScale);
        wirePinMark(form);
        glTranslatef(0.0f, 0.0f, kNPpinHeight);
        wirePinMark(form, kNPtopMarkScaleZ);
    } else {
        markColor(state, kNPmarkYellow);
        glScalef(kNPselectedMarkScale, kNPselectedMarkScale, kNPselectedMarkScale);
        wirePinMark(form);
    }
    glPopMatrix();
}

void ringMarkDraw(NPstate* state, const GLfloat color[4], float scale, float ratio, NPdetailForm form) {
    glPushMatrix();
    markColor(state, color);
    glScalef(scale, scale, scale);
    npSelectRingDraw(ratio, form);
    glPopMatrix();
}

// ---------------------------------------------------------------------------
// [Detail]
// ---------------------------------------------------------------------------

// How a node whose shape centre lies at the origin of `frame` is drawn.
NPdetailForm nodeForm(const NPnode* node, const NPmatrix& frame, const NPdrawView* view) {
    if (view == nullptr || !view->settings.detail) return kNPformFull;
    return npDetailForm(view->settings, npFramePixels(view->volume, frame.m, npNodeDetailRadius(node)));
}

// Adds a node's `form` under `frame` to the cheap batch; false for what the
// batch does not draw (full detail, wire shapes, textures), which the
// caller draws itself.
bool batchAdded(const NPstate* state, const NPnode* node, const NPmatrix& frame, NPdetailForm form) {
    if (node->texture_id != 0 && !state->pick_pass) return false;
    const NPubyteRGBA color = state->pick_pass ? npPickColor(node->id) : node->color;
    return npCheapBatchAdd(node->geometry, ratioOrDefault(node->ratio) * kNPringRadius, frame, color, form);
}

void pointAdd(const NPstate* state, const NPnode* node) {
    npPointBatchAdd(npNodeBoundsOf(state, node).own, state->pick_pass ? npPickColor(node->id) : node->color);
}

// A subtree too small on screen for any shape: one point, of its top node,
// since all its nodes fall within the same pixel or two; under a hidden node
// each topmost shown node below it gives the point instead. Visiting only
// those nodes keeps a far forest from costing a walk of every node in it.
// Its own stack, as it runs inside the pin walk.
void subtreePoints(const NPstate* state, const NPnode* top) {
    static std::vector<const NPnode*> stack;
    stack.assign(1, top);
    for (int visits = 0; !stack.empty() && visits < kNPnodeMax; ++visits) {
        const NPnode* node = stack.back();
        stack.pop_back();
        if (!node->hide) {
            pointAdd(state, node);
            continue;
        }
        for (int c = 0; node->child_list_id != nullptr && c < node->child_count; ++c) {
            const NPnode* child = node->child_list_id[c];
            if (child != nullptr && child->parent_id != nullptr) stack.push_back(child);
        }
    }
}

// False when the subtree under `node` need not be walked: it lies outside
// the view, or it is all points (which are added now).
bool subtreeWalked(const NPstate* state, const NPnode* node, const NPdrawView* view) {
    if (view == nullptr) return true;
    const NPsphere& tree = npNodeBoundsOf(state, node).tree;
    if (view->settings.cull && npSphereOutside(view->volume, tree)) return false;
    if (npDetailForm(view->settings, npSpherePixels(view->volume, tree)) == kNPformPoint) {
        subtreePoints(state, node);
        return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// [Shapes]
// ---------------------------------------------------------------------------

void npLineWidthSet(float width) {
    // GL refuses a width that is not positive (a NaN fails the test too).
    glLineWidth(width > 0.0f ? width : 1.0f);
}

NPubyteRGBA npPickColor(int id) { return {uint8_t(id >> 16), uint8_t((id >> 8) & 255), uint8_t(id & 255), 255}; }

void npTexGenObjectXY() {
    static constexpr GLfloat kPlaneS[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    static constexpr GLfloat kPlaneT[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGenfv(GL_S, GL_OBJECT_PLANE, kPlaneS);
    glTexGenfv(GL_T, GL_OBJECT_PLANE, kPlaneT);
}

void npTextureApply(NPstate* state, int texture_id) {
    if (state->pick_pass) return;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, GLuint(texture_id));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    npTexGenObjectXY();
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

void npTorusDraw(float ratio, NPdetailForm form) {
    const float r = ratioOrDefault(ratio);
    if (r == kNPdefaultRatio)
        npShapeListCall(kNPgeoTorus, form);
    else if (form != kNPformFull)
        npFormTorusDraw(form, r * kNPringRadius, true);
    else
        npShapeTorus(r * kNPringRadius, kNPringRadius, 8, 12, true);
}

void npSelectRingDraw(float ratio, NPdetailForm form) {
    const float r = ratioOrDefault(ratio);
    glPushMatrix();
    if (r == kNPdefaultRatio)
        npShapeListCall(kNPgeoTorusWire, form);
    else if (form != kNPformFull)
        npFormTorusDraw(form, r * kNPringRadius, false);
    else
        npShapeTorus(r * kNPringRadius, kNPringRadius, 8, 16, false);
    glPopMatrix();
}

void npGeometryDraw(NPstate* state, const NPnode* node, NPdetailForm form) {
    glPushMatrix();
    const bool textured = node->texture_id != 0 && !state->pick_pass;
    if (textured) npTextureApply(state, node->texture_id);
    if (node->geometry == kNPgeoTorus)
        npTorusDraw(node->ratio, form);
    else if (node->geometry == kNPgeoTorusWire)
        npSelectRingDraw(node->ratio, form);  // wire tori follow the ratio as solid ones do
    else
        npShapeListCall(node->geometry, form);
    if (textured) glDisable(GL_TEXTURE_2D);
    glPopMatrix();
}

// ---------------------------------------------------------------------------
// [Trees]
// ---------------------------------------------------------------------------

void npPinRootDraw(NPstate* state, const NPnode* node, bool active_tree, const NPmatrix& view,
                   const NPdrawView* draw_view) {
    if (!subtreeWalked(state, node, draw_view)) return;
    // Nothing in a tree wholly inside the view is outside it: its walk
    // tests no sphere against the view (which could only draw more, never less).
    NPdrawView inside_view;
    if (draw_view != nullptr && draw_view->settings.cull &&
        npSphereInside(draw_view->volume, npNodeBoundsOf(state, node).tree)) {
        inside_view = *draw_view;
        inside_view.settings.cull = 0;
        draw_view = &inside_view;
    }
    NPmatrix frame = view;
    npNodeTransform(&frame, node);
    NPmatrix head = frame;
    npMatrixTranslate(&head, 0.0f, 0.0f, kNPpinHeight);

    const NPdetailForm form = nodeForm(node, head, draw_view);
    if (form == kNPformPoint) {
        pointAdd(state, node);
    } else {
        // The pin shape rises to its own head; any other shape floats at head height.
        const NPmatrix& shape_frame = node->geometry == kNPgeoPin ? frame : head;
        if (!batchAdded(state, node, shape_frame, form)) {
            npCheapBatchFlush();
            nodeColor(state, node);
            npLineWidthSet(node->line_width);
            load(shape_frame);
            npGeometryDraw(state, node, form);
            npLineWidthSet(1.0f);
        }
        if (node->selected || active_tree) {
            npCheapBatchFlush();
            nodeColor(state, node);
            load(head);
            rootMarksDraw(state, node, active_tree, form);
        }
    }

    npTreeWalk(node, head,
               [state, draw_view](const NPnode* child, const NPmatrix& parent_frame, NPmatrix* child_frame) {
                   return child->parent_id != nullptr && subtreeWalked(state, child, draw_view) &&
                          npPinChildDraw(state, child, parent_frame, child_frame, draw_view);
               });
}

bool npPinChildDraw(NPstate* state, const NPnode* node, const NPmatrix& parent_frame, NPmatrix* frame,
                    const NPdrawView* draw_view) {
    if (node->parent_id == nullptr) return false;
    *frame = parent_frame;
    npPinChildPlace(frame, node);
    const bool active = node == state->active_pin;
    if (node->hide && !node->selected && !active) return true;  // nothing of its own to draw; its descendants still are
    const NPdetailForm form = nodeForm(node, *frame, draw_view);
    if (form == kNPformPoint) {
        if (!node->hide) pointAdd(state, node);
        return true;
    }
    if (!node->hide) {
        // A pin-topology node deeper down stands its non-pin shape on a pin's head.
        const bool raised = node->branch_level > 1 && node->topo == kNPtopoPin && node->geometry != kNPgeoPin;
        NPmatrix raised_frame = *frame;
        if (raised) npMatrixTranslate(&raised_frame, 0.0f, 0.0f, kNPpinHeight);
        if (!batchAdded(state, node, raised_frame, form)) {
            npCheapBatchFlush();
            nodeColor(state, node);
            load(*frame);
            npLineWidthSet(node->line_width);
            if (raised) glTranslatef(0.0f, 0.0f, kNPpinHeight);  // as GL always raised it, for the same pixels
            npGeometryDraw(state, node, form);
            npLineWidthSet(1.0f);
        }
    }
    if (!node->selected && !active) return true;
    npCheapBatchFlush();
    nodeColor(state, node);
    load(*frame);
    if (node->selected) ringMarkDraw(state, kNPringSelected, kNPselectedRingScale, node->ratio, form);
    if (active) ringMarkDraw(state, node->freeze ? kNPringFrozen : kNPmarkRed, kNPactiveRingScale, node->ratio, form);
    return true;
}

void npQuadDraw(NPstate* state, const NPnode* node, const NPmatrix& view) {
    NPmatrix frame = view;
    npQuadTransform(&frame, node);
    load(frame);
    nodeColor(state, node);
    glBegin(GL_QUADS);
    glVertex3f(-100.0f, -100.0f, 0.0f);
    glVertex3f(-100.0f, 100.0f, 0.0f);
    glVertex3f(100.0f, 100.0f, 0.0f);
    glVertex3f(100.0f, -100.0f, 0.0f);
    glEnd();
}
