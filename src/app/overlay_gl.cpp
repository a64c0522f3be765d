// On-screen overlay: gathers what each part shows from the state, lays it
// out with the display-free layout code and draws it with the text renderer.
//
// Sections: frame rate, status line, labels, legend, help, entry points.
#include "app/overlay.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/help_rows.h"
#include "overlay/label_layout.h"
#include "overlay/legend_layout.h"
#include "overlay/status_text.h"
#include "render/node_placement.h"
#include "render/text_gl.h"
#include "scene/scene_key.h"

namespace {

constexpr int kNPfirstPinRoot = 3;
constexpr int64_t kNPcountEveryMs = 250;     // the selection is recounted this often
constexpr int64_t kNPsameFrameMs = 3;        // calls closer than this are eyes of one frame
constexpr size_t kNPlabelCandidateMax = 2000; // nearest trees first, then no more

// ---------------------------------------------------------------------------
// Frame rate and the slow-changing part of the status line
// ---------------------------------------------------------------------------

struct NPoverlayClock {
    int64_t last_call_ms = 0;
    int64_t window_start_ms = 0;
    int frames = 0;
    float fps = 0;
    int64_t counted_ms = -kNPcountEveryMs;
    int selected = 0;
};

NPoverlayClock& npClock() {
    static NPoverlayClock clock;
    return clock;
}

void npClockTick(int64_t now) {
    NPoverlayClock& clock = npClock();
    if (now - clock.last_call_ms >= kNPsameFrameMs) ++clock.frames;
    clock.last_call_ms = now;
    if (clock.window_start_ms == 0) clock.window_start_ms = now;
    const int64_t span = now - clock.window_start_ms;
    if (span >= 500) {
        clock.fps = 1000.0f * static_cast<float>(clock.frames) / static_cast<float>(span);
        clock.frames = 0;
        clock.window_start_ms = now;
    }
}

int npSelectedCached(const NPstate* state, int64_t now) {
    NPoverlayClock& clock = npClock();
    if (now - clock.counted_ms >= kNPcountEveryMs || now < clock.counted_ms) {
        clock.selected = npSelectedCount(state);
        clock.counted_ms = now;
    }
    return clock.selected;
}

// ---------------------------------------------------------------------------
// Status line
// ---------------------------------------------------------------------------

void npStatusDraw(const NPstate* state, NPfont* font, int width, int64_t now) {
    const float line = npFontLineHeight(font);
    const float strip = std::ceil(1.4f * line);
    const float base = std::round(0.45f * line);
    glColor4f(0.0f, 0.0f, 0.0f, 0.6f);
    npRectFill(0, 0, static_cast<float>(width), strip);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    npTextDraw(font, std::round(0.5f * line), base, npStatusLineText(state, npClock().fps, npSelectedCached(state, now)));

    const NPstatusMessage message = npStatusMessage(state, now);
    if (message.text.empty() || message.alpha <= 0) return;
    const float w = npTextWidth(font, message.text);
    glColor4f(0.0f, 0.0f, 0.0f, 0.6f * message.alpha);
    npRectFill(0, strip, w + line, strip + strip);
    glColor4f(1.0f, 0.9f, 0.45f, message.alpha);
    npTextDraw(font, std::round(0.5f * line), strip + base, message.text);
}

// ---------------------------------------------------------------------------
// Labels
// ---------------------------------------------------------------------------

struct NPlabelSource {
    const NPnode* node;
    float world[3];
};

struct NPview {
    GLdouble model[16], projection[16];
    GLint viewport[4];
};

std::string npLabelText(const NPstate* state, const NPnode* node) {
    std::string label = npNodeLabel(state, node);
    return label.empty() ? "node " + std::to_string(node->id) : label;
}

// Pin roots from the nearest, with their rings when asked, up to the bound.
std::vector<NPlabelSource> npLabelSources(const NPstate* state) {
    std::vector<NPlabelSource> sources;
    const bool rings = state->overlay.labels == kNPlabelsTreesAndRings;
    // draw_list holds the roots far to near after the scene's depth sort.
    for (int i = state->root_count - 1; i >= 0 && sources.size() < kNPlabelCandidateMax; --i) {
        const NPnode* root = state->draw_list[i];
        if (!root || root->type != kNPnodePin) continue;
        sources.push_back({root, {root->translate.x, root->translate.y, root->translate.z}});
        if (!rings) continue;
        NPmatrix frame = npMatrixIdentity();
        npNodeTransform(&frame, root);
        for (int c = 0; c < root->child_count && sources.size() < kNPlabelCandidateMax; ++c) {
            const NPnode* child = root->child_list_id[c];
            if (!child) continue;
            NPmatrix place = frame;
            npPinChildPlace(&place, child);
            NPlabelSource source{child, {}};
            npMatrixPoint(place, 0, 0, 0, source.world);
            sources.push_back(source);
        }
    }
    return sources;
}

void npLabelsDraw(const NPstate* state, NPfont* font, const NPview& view, int width, int height) {
    const std::vector<NPlabelSource> sources = npLabelSources(state);
    const float line = npFontLineHeight(font);
    const float pad = 0.2f * line;
    std::vector<NPlabelCandidate> candidates;
    std::vector<std::string> texts;
    candidates.reserve(sources.size());
    texts.reserve(sources.size());
    const GLdouble* m = view.model;
    for (const NPlabelSource& source : sources) {
        const float* p = source.world;
        // Distance along the view: the eye-space z, negative in front.
        const double eye_z = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
        if (eye_z >= 0) continue;
        GLdouble wx = 0, wy = 0, wz = 0;
        if (!gluProject(p[0], p[1], p[2], view.model, view.projection, view.viewport, &wx, &wy, &wz)) continue;
        texts.push_back(npLabelText(state, source.node));
        const float x = static_cast<float>(wx) + 0.4f * line, y = static_cast<float>(wy);
        const float w = npTextWidth(font, texts.back());
        candidates.push_back({{x - pad, y - 0.35f * line, x + w + pad, y + 0.85f * line},
                              static_cast<float>(-eye_z),
                              static_cast<int>(texts.size() - 1)});
    }
    const std::vector<NPlabelPlaced> placed = npLabelLayout(candidates, width, height);
    for (const NPlabelPlaced& label : placed) {
        glColor4f(0.0f, 0.0f, 0.0f, 0.45f * label.alpha);
        npRectFill(label.box.x0, label.box.y0, label.box.x1, label.box.y1);
    }
    for (const NPlabelPlaced& label : placed) {
        glColor4f(1.0f, 1.0f, 1.0f, label.alpha);
        npTextDraw(font, std::round(label.box.x0 + pad), std::round(label.box.y0 + 0.35f * line), texts[label.key]);
    }
}

// ---------------------------------------------------------------------------
// Legend
// ---------------------------------------------------------------------------

void npLegendDraw(const NPsceneKey& key, NPfont* font, int width, int height) {
    const auto items = npLegendLayout(key, width, height, npFontLineHeight(font),
                                      [&](std::string_view text) { return npTextWidth(font, text); });
    for (size_t i = 0; i < items.size(); ++i) {
        const NPlegendItem& item = items[i];
        if (item.kind == NPlegendItem::kFill) {
            // The first fill is the panel under the rest.
            glColor4ub(item.color.r, item.color.g, item.color.b, i == 0 ? 150 : 255);
            npRectFill(item.x0, item.y0, item.x1, item.y1);
        } else {
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            npTextDraw(font, std::round(item.x0), std::round(item.y0), item.text);
        }
    }
}

// ---------------------------------------------------------------------------
// Help
// ---------------------------------------------------------------------------

void npHelpDraw(const NPstate* state, NPfont* font, int width, int height) {
    const std::vector<NPhelpRow> rows = npHelpRows(state);
    const float line = std::ceil(npFontLineHeight(font));
    const NPhelpGrid grid = npHelpGrid(static_cast<int>(rows.size()), width, height, line);
    const float margin = kNPhelpMarginLines * line;
    glColor4f(0.02f, 0.03f, 0.08f, 0.86f);
    npRectFill(0, 0, static_cast<float>(width), static_cast<float>(height));
    glColor4f(1.0f, 0.9f, 0.45f, 1.0f);
    const float top = static_cast<float>(height) - margin - npFontAscender(font);
    npTextDraw(font, margin, std::round(top), kNPhelpTitle);

    for (int column = 0; column < grid.columns; ++column) {
        const int first = column * grid.rows_per_column;
        const int last = std::min(static_cast<int>(rows.size()), first + grid.rows_per_column);
        float key_width = 0;
        for (int r = first; r < last; ++r) key_width = std::max(key_width, npTextWidth(font, rows[r].keys));
        const float x = margin + column * grid.column_width;
        for (int r = first; r < last; ++r) {
            const float y = std::round(top - (2 + r - first) * line);
            const NPhelpRow& row = rows[r];
            glColor4f(0.55f, 0.85f, 1.0f, 1.0f);
            npTextDraw(font, x, y, row.keys);
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            const float after = npTextDraw(font, x + key_width + 0.6f * line, y, row.what);
            if (row.shift.empty()) continue;
            glColor4f(0.65f, 0.65f, 0.7f, 1.0f);
            npTextDraw(font, x + key_width + 0.6f * line + after, y, "; shift: " + row.shift);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------

int npOverlayTextSize(int height) { return std::clamp(static_cast<int>(std::lround(height / 38.0)), 12, 26); }

void npOverlayDraw(NPstate* state, int width, int height) { npOverlayDrawParts(state, width, height, kNPoverlayAll); }

void npOverlayDrawParts(NPstate* state, int width, int height, unsigned parts) {
    if (state->pick_pass || width <= 0 || height <= 0) return;
    const NPoverlaySettings& settings = state->overlay;
    if (settings.status_hidden) parts &= ~kNPoverlayStatus;
    if (!settings.help_shown) parts &= ~kNPoverlayHelp;
    if (settings.labels == kNPlabelsOff) parts &= ~kNPoverlayLabels;
    if (settings.legend_hidden || !state->scene_key) parts &= ~kNPoverlayLegend;
    const int64_t now = npStatusClockMs();
    npClockTick(now);
    if (parts == 0) return;
    NPfont* font = npFontGet(npOverlayTextSize(height));
    if (!font) return;

    // The scene's matrices, before the text projection replaces them.
    NPview view{};
    glGetDoublev(GL_MODELVIEW_MATRIX, view.model);
    glGetDoublev(GL_PROJECTION_MATRIX, view.projection);
    view.viewport[2] = width;
    view.viewport[3] = height;

    npTextBegin(width, height);
    if (parts & kNPoverlayLabels) npLabelsDraw(state, font, view, width, height);
    if (parts & kNPoverlayLegend) npLegendDraw(*state->scene_key, font, width, height);
    if (parts & kNPoverlayStatus) npStatusDraw(state, font, width, now);
    if (parts & kNPoverlayHelp) npHelpDraw(state, font, width, height);
    npTextEnd();
}
