// Scene draw: the depth sort of the data roots and the dispatch of each
// visible tree to the drawing of its root's kind.
#include "render/scene_draw.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "render/cheap_batch.h"
#include "render/draw_bounds.h"
#include "render/grid_draw.h"
#include "render/pin_draw.h"
#include "render/pin_plan.h"
#include "render/point_batch.h"

namespace {

// A click picks what full detail would: nodes 4 pixels across or more keep
// their full shape in the picking pass (no middle form either), whatever
// the frame uses.
constexpr float kNPpickDetailPixels = 4.0f;

// The view of this draw for culling and detail; none when both are off, so
// every tree is drawn in full as it always was.
const NPdrawView* drawViewMake(NPstate* state, const NPmatrix& view, NPdrawView* out) {
    if (!state->draw_detail.cull && !state->draw_detail.detail) return nullptr;
    npDrawBoundsUpdate(state);
    float projection[16];
    GLint viewport[4];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    out->volume = npViewVolume(projection, view.m, viewport[3]);
    out->settings = state->draw_detail;
    if (state->pick_pass) {
        out->settings.detail_pixels = std::fmin(out->settings.detail_pixels, kNPpickDetailPixels);
        out->settings.middle_pixels = std::fmin(out->settings.middle_pixels, kNPpickDetailPixels);
    }
    return out;
}

// The permanent roots (null node, camera root, main grid) never join the
// depth order.
float sortKey(const NPnode* node) {
    const float d = node->camera_distance;
    return std::isnan(d) ? std::numeric_limits<float>::infinity() : d;
}

// The plan of the data trees, kept between draws so its arrays keep their room.
NPpinPlan& planOfTheDraw() {
    static NPpinPlan plan;
    return plan;
}

// The roots of one draw in depth order, drawn up to the trees planned so far.
struct NProotsIssue {
    NPstate* state;
    const NPmatrix* view;
    int next;  // the draw list's next root
    int tree;  // the plan's next tree
};

// Draws the roots in depth order up to the first pin tree at or beyond
// `trees`: the trees from their plans, the others as they are, after a
// flush of the cheap batch so the trees' draw order stays.
void rootsIssue(void* context, int trees) {
    NProotsIssue& issue = *static_cast<NProotsIssue*>(context);
    NPstate* state = issue.state;
    for (; issue.next < state->root_count; ++issue.next) {
        const NPnode* node = state->draw_list[issue.next];
        if (node == nullptr || node->hide) continue;
        if (node->type == kNPnodePin) {
            if (issue.tree >= trees) return;
            npPinPlanIssue(state, planOfTheDraw(), issue.tree++);
            continue;
        }
        npCheapBatchFlush();
        switch (node->type) {
            case kNPnodeQuad: npQuadDraw(state, node, *issue.view); break;
            case kNPnodeGrid: npGridDraw(state, node, *issue.view); break;
            default: break;  // null, camera and reserved kinds are not drawn
        }
    }
}

// Plans the visible pin trees of the draw list, in its order, on the
// frame's crew, and draws the roots as their trees are planned; the batch
// is flushed first, as planning empties the arrays it may still draw from.
void rootsDraw(NPstate* state, const NPmatrix& view, const NPdrawView* draw_view, const NPnode* active_root) {
    static std::vector<const NPnode*> roots;
    roots.clear();
    for (int i = kNProotFirstPin; i < state->root_count; ++i) {
        const NPnode* node = state->draw_list[i];
        if (node != nullptr && !node->hide && node->type == kNPnodePin) roots.push_back(node);
    }
    npCheapBatchFlush();
    NProotsIssue issue{state, &view, kNProotFirstPin, 0};
    const NPpinPlanReady ready{rootsIssue, &issue};
    npPinPlanMake(state, &planOfTheDraw(), roots.data(), int(roots.size()), active_root, view, draw_view,
                  npPinPlanThreads(state), &ready);
}

}  // namespace

int npDepthCompare(const void* a, const void* b) {
    const NPnode* p = *static_cast<const NPnode* const*>(a);
    const NPnode* q = *static_cast<const NPnode* const*>(b);
    if (p == nullptr || q == nullptr) return (q == nullptr) - (p == nullptr);
    const float dp = sortKey(p), dq = sortKey(q);
    if (dp > dq) return -1;
    if (dp < dq) return 1;
    return 0;
}

void npRootDepthSort(NPstate* state) {
    const int n = state->root_count;
    const NPnode* camera = state->active_camera;
    if (camera == nullptr && n > 1) camera = state->root_list[kNProotCamera];
    const NPfloatXYZ eye = camera != nullptr ? camera->translate : NPfloatXYZ{0, 0, 0};
    for (int i = 0; i < n; ++i) {
        NPnode* node = i < kNProotFirstPin ? nullptr : state->root_list[i];
        if (node != nullptr) {
            const float dx = eye.x - node->translate.x;
            const float dy = eye.y - node->translate.y;
            const float dz = eye.z - node->translate.z;
            node->camera_distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        }
        state->draw_list[i] = node;
    }
    std::qsort(state->draw_list, size_t(n > 0 ? n : 0), sizeof(NPnode*), npDepthCompare);
}

void npPickLightingBegin() {
    static constexpr GLfloat kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glPushAttrib(GL_LIGHTING_BIT);
    glEnable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHT1);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kBlack);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, kBlack);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, kBlack);
    glColorMaterial(GL_FRONT_AND_BACK, GL_EMISSION);
    glEnable(GL_COLOR_MATERIAL);
}

void npPickLightingEnd() { glPopAttrib(); }

void npSceneDraw(NPstate* state) {
    npRootDepthSort(state);
    NPmatrix view;
    glGetFloatv(GL_MODELVIEW_MATRIX, view.m);
    if (state->pick_pass) {
        glDisable(GL_TEXTURE_2D);  // a texture left bound would tint the id colours
        npPickLightingBegin();
    }

    NPdrawView draw_view_record;
    const NPdrawView* draw_view = drawViewMake(state, view, &draw_view_record);

    const int n = state->root_count;
    const int active = state->active_root_index;
    const NPnode* active_root = active >= 0 && active < n ? state->root_list[active] : nullptr;
    rootsDraw(state, view, draw_view, active_root);
    npCheapBatchFlush();
    npPointBatchDraw(view);
    if (n > kNProotGrid && state->root_list[kNProotGrid] != nullptr)
        npGridDraw(state, state->root_list[kNProotGrid], view);
    if (state->pick_pass) npPickLightingEnd();
    glLoadMatrixf(view.m);
}
