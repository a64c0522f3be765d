// Pin drawing: issues the plan of each data tree (pin_plan.h) to GL, every
// node in the frame the plan computed on the CPU, loaded with glLoadMatrixf,
// so the depth of a tree never meets the depth of GL's matrix stack; small
// solid nodes join the cheap batch as the runs the plan made, and points
// the point batch.
//
// Sections (search for the names):
//   [Marks]          colours and marks of roots and rings
//   [Shapes]         line width, pick colour, texture, tori, a node's shape
//   [Trees]          npPinPlanIssue, npPinRootDraw, npQuadDraw
#include "render/pin_draw.h"

#include <GL/gl.h>

#include "render/cheap_batch.h"
#include "render/detail_lists.h"
#include "render/display_lists.h"
#include "render/node_placement.h"
#include "render/pin_plan.h"
#include "render/point_batch.h"
#include "render/shapes_gl.h"

namespace {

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
    const float r = npRatioOrDefault(ratio);
    if (r == kNPdefaultRatio)
        npShapeListCall(kNPgeoTorus, form);
    else if (form != kNPformFull)
        npFormTorusDraw(form, r * kNPringRadius, true);
    else
        npShapeTorus(r * kNPringRadius, kNPringRadius, 8, 12, true);
}

void npSelectRingDraw(float ratio, NPdetailForm form) {
    const float r = npRatioOrDefault(ratio);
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

void npPinPlanIssue(NPstate* state, const NPpinPlan& plan, int tree) {
    const NPpinTreePlan& at = plan.trees[size_t(tree)];
    const NPpinSlice& slice = plan.slices[size_t(at.slice)];
    for (uint32_t i = at.step_first; i < at.step_end; ++i) {
        const NPpinStep& step = slice.steps[i];
        const NPnode* node = step.node;
        if (step.kind == kNPstepBatch) {
            npCheapBatchQueue(&slice.cheap, step.first, step.end, step.corner_first, step.corner_end);
            continue;
        }
        npCheapBatchFlush();
        nodeColor(state, node);
        switch (step.kind) {
            case kNPstepShape:
                load(step.frame);
                npLineWidthSet(node->line_width);
                if (step.flag) glTranslatef(0.0f, 0.0f, kNPpinHeight);  // as GL always raised it, for the same pixels
                npGeometryDraw(state, node, step.form);
                npLineWidthSet(1.0f);
                break;
            case kNPstepRootMarks:
                load(step.frame);
                rootMarksDraw(state, node, step.flag, step.form);
                break;
            case kNPstepRingMarks:
                load(step.frame);
                if (node->selected) ringMarkDraw(state, kNPringSelected, kNPselectedRingScale, node->ratio, step.form);
                if (node == state->active_pin)
                    ringMarkDraw(state, node->freeze ? kNPringFrozen : kNPmarkRed, kNPactiveRingScale, node->ratio,
                                 step.form);
                break;
            case kNPstepBatch: break;
        }
    }
    npPointBatchAddMany(slice.points.data() + size_t(at.point_first) * 3, slice.point_colors.data() + at.point_first,
                        at.point_end - at.point_first);
}

void npPinRootDraw(NPstate* state, const NPnode* node, bool active_tree, const NPmatrix& view,
                   const NPdrawView* draw_view) {
    static NPpinPlan plan;
    npCheapBatchFlush();  // the batch may hold runs of the plan's arrays, which planning empties
    npPinPlanMake(state, &plan, &node, 1, active_tree ? node : nullptr, view, draw_view, 1);
    npPinPlanIssue(state, plan, 0);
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
