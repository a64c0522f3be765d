// Grid drawing: the texture map and the line lattice of each grid, layer by
// layer, and the walk over a grid's subtree.
#include "render/grid_draw.h"

#include <GL/gl.h>

#include <algorithm>

#include "io/textures.h"
#include "render/node_placement.h"
#include "render/pin_draw.h"
#include "render/tree_walk.h"

namespace {

constexpr GLubyte kNPactiveGridColor[4] = {255, 255, 0, 192};

int segmentCount(int count) { return std::clamp(count, -1, kNPgridSegmentMax); }

void gridMapDraw(const NPnode* node, GLuint texture, float width, float depth) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    // A sub-grid's map takes the grid's alpha; the ground map is opaque.
    if (node->branch_level > 0)
        glColor4ub(255, 255, 255, node->color.a);
    else
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(width, 0.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(width, depth, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(0.0f, depth, 0.0f);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void gridLinesDraw(const NPnode* node, const NPgrid& grid, float width, float depth, bool active) {
    const int cells_x = segmentCount(node->segments.x);
    const int cells_y = segmentCount(node->segments.y);
    const int layers = segmentCount(node->segments.z);
    const NPubyteRGBA c = node->color;
    glColor4ub(c.r, c.g, c.b, c.a);
    glDisable(GL_DEPTH_TEST);
    npLineWidthSet(node->line_width);
    glBegin(GL_LINES);
    float z = 0.0f;
    for (int i = 0; i <= layers; ++i) {
        // Positions grow by repeated addition of the cell size.
        float x = 0.0f;
        for (int j = 0; j <= cells_x; ++j) {
            glVertex3f(x, 0.0f, z);
            glVertex3f(x, depth, z);
            x += grid.segments.x;
        }
        float y = 0.0f;
        for (int k = 0; k <= cells_y; ++k) {
            glVertex3f(0.0f, y, z);
            glVertex3f(width, y, z);
            y += grid.segments.y;
        }
        if (active) {
            // Outline and centre cross of the active grid.
            glColor4ubv(kNPactiveGridColor);
            const float edges[6][4] = {
                {0, 0, width, 0}, {width, 0, width, depth},         {width, depth, 0, depth},
                {0, depth, 0, 0}, {width / 2, 0, width / 2, depth}, {0, depth / 2, width, depth / 2},
            };
            for (const auto& e : edges) {
                glVertex3f(e[0], e[1], z);
                glVertex3f(e[2], e[3], z);
            }
            glColor4ub(c.r, c.g, c.b, c.a);
        }
        z += grid.segments.z;
    }
    glEnd();
    npLineWidthSet(1.0f);
    glEnable(GL_DEPTH_TEST);
}

// Draws one grid node in `frame`; writes the frame its children are drawn in.
void gridNodeDraw(NPstate* state, const NPnode* node, const NPmatrix& frame, NPmatrix* child_frame) {
    const bool main_grid = state->root_count > kNProotGrid && node == state->root_list[kNProotGrid];
    NPmatrix centre = frame;
    npNodeTransform(&centre, node);
    *child_frame = main_grid ? frame : centre;

    const NPgrid* grid = npGridData(node);
    if (grid == nullptr) return;

    // A sub-grid's map is seen from both sides.
    const bool sub_grid = node->branch_level > 0;
    if (sub_grid) glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);

    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    npTexGenObjectXY();
    // The map carries its own texture coordinates.
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);

    const float width = float(segmentCount(node->segments.x)) * grid->segments.x;
    const float depth = float(segmentCount(node->segments.y)) * grid->segments.y;
    NPmatrix corner = centre;
    npMatrixTranslate(&corner, -width / 2, -depth / 2, 0.0f);
    glLoadMatrixf(corner.m);

    // An imported map frame lays its own image (the earth) on the ground.
    const unsigned int ground = main_grid ? npTextureGround(state) : 0;
    if (ground != 0)
        gridMapDraw(node, ground, width, depth);
    else if (node->texture_id != 0)
        gridMapDraw(node, GLuint(node->texture_id), width, depth);
    if (!node->hide) gridLinesDraw(node, *grid, width, depth, node == state->active_node);

    if (sub_grid) glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
}

}  // namespace

void npGridDraw(NPstate* state, const NPnode* node, const NPmatrix& frame) {
    if (state->pick_pass) return;
    NPmatrix child_frame;
    gridNodeDraw(state, node, frame, &child_frame);
    npTreeWalk(node, child_frame, [state](const NPnode* child, const NPmatrix& parent_frame, NPmatrix* out) {
        gridNodeDraw(state, child, parent_frame, out);
        return true;
    });
}
