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
#include "scene/geometry_ids.h"
#include "scene/scene_key.h"

namespace {

constexpr int64_t kNPcountEveryMs = 250;       // the selection is recounted this often
constexpr size_t kNPlabelCandidateMax = 2000;  // nearest trees first, then no more

// ---------------------------------------------------------------------------
// Frame rate and the slow-changing part of the status line
// ---------------------------------------------------------------------------

struct NPoverlayClock {
    int64_t window_start_ms = 0;
    int frames = 0;
    float fps = 0;
    int64_t counted_ms = -kNPcountEveryMs;
    const NPstate* counted_state = nullptr;  // whose selection was counted
    int selected = 0;
};

NPoverlayClock& npClock() {
    static NPoverlayClock clock;
    return clock;
}

void npClockTick(int64_t now) {
    NPoverlayClock& clock = npClock();
    ++clock.frames;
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
    if (now - clock.counted_ms >= kNPcountEveryMs || now < clock.counted_ms || clock.counted_state != state) {
        clock.selected = npSelectedCount(state);
        clock.counted_ms = now;
        clock.counted_state = state;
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
    npTextColor(0.0f, 0.0f, 0.0f, 0.6f);
    npRectFill(0, 0, static_cast<float>(width), strip);
    npTextColor(1.0f, 1.0f, 1.0f, 1.0f);
    npTextDraw(font, std::round(0.5f * line), base, npOverlayStatusText(state));

    const NPstatusMessage message = npStatusMessage(state, now);
    if (message.text.empty() || message.alpha <= 0) return;
    const float w = npTextWidth(font, message.text);
    npTextColor(0.0f, 0.0f, 0.0f, 0.6f * message.alpha);
    npRectFill(0, strip, w + line, strip + strip);
    npTextColor(1.0f, 0.9f, 0.45f, message.alpha);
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
        // Rings hang from the pin's head, as the pin drawing places them.
        NPmatrix frame = npMatrixIdentity();
        npNodeTransform(&frame, root);
        npMatrixTranslate(&frame, 0, 0, kNPpinHeight);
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

NPview npViewGet(int width, int height) {
    NPview view{};
    glGetDoublev(GL_MODELVIEW_MATRIX, view.model);
    glGetDoublev(GL_PROJECTION_MATRIX, view.projection);
    view.viewport[2] = width;
    view.viewport[3] = height;
    return view;
}

// Label boxes leave this much of a line around the words.
constexpr float kNPlabelPadLines = 0.2f;

std::vector<NPlabelPlaced> npLabelsPlace(const NPstate* state, NPfont* font, const NPview& view, int width, int height,
                                         std::vector<std::string>* texts) {
    const std::vector<NPlabelSource> sources = npLabelSources(state);
    const float line = npFontLineHeight(font);
    const float pad = kNPlabelPadLines * line;
    std::vector<NPlabelCandidate> candidates;
    candidates.reserve(sources.size());
    texts->clear();
    texts->reserve(sources.size());
    const GLdouble* m = view.model;
    for (const NPlabelSource& source : sources) {
        const float* p = source.world;
        // Distance along the view: the eye-space z, negative in front.
        const double eye_z = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
        if (eye_z >= 0) continue;
        GLdouble wx = 0, wy = 0, wz = 0;
        if (!gluProject(p[0], p[1], p[2], view.model, view.projection, view.viewport, &wx, &wy, &wz)) continue;
        const float x = static_cast<float>(wx) + 0.4f * line, y = static_cast<float>(wy);
        NPlabelBox box{x - pad, y - 0.35f * line, x + pad, y + 0.85f * line};
        // Wholly off the window however wide its words are: the layout would
        // drop it, so its words are not looked up.
        if (box.y1 <= 0 || box.y0 >= height || box.x0 >= width) continue;
        texts->push_back(npLabelText(state, source.node));
        box.x1 += npTextWidth(font, texts->back());
        candidates.push_back({box, static_cast<float>(-eye_z), static_cast<int>(texts->size() - 1)});
    }
    return npLabelLayout(candidates, width, height);
}

void npLabelsDraw(const NPstate* state, NPfont* font, const NPview& view, int width, int height) {
    std::vector<std::string> texts;
    const std::vector<NPlabelPlaced> placed = npLabelsPlace(state, font, view, width, height, &texts);
    const float line = npFontLineHeight(font);
    const float pad = kNPlabelPadLines * line;
    // No panel under labels: the text's halo carries them, and a panel would
    // double the pixels drawn.
    for (const NPlabelPlaced& label : placed) {
        npTextColor(1.0f, 1.0f, 1.0f, label.alpha);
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
            npTextColor(item.color.r / 255.0f, item.color.g / 255.0f, item.color.b / 255.0f, i == 0 ? 0.6f : 1.0f);
            npRectFill(item.x0, item.y0, item.x1, item.y1);
        } else {
            npTextColor(1.0f, 1.0f, 1.0f, 1.0f);
            npTextDraw(font, std::round(item.x0), std::round(item.y0), item.text);
        }
    }
}

// ---------------------------------------------------------------------------
// Help
// ---------------------------------------------------------------------------

constexpr float kNPhelpGapLines = 0.6f;  // between the key and its words
constexpr int kNPhelpSizeMin = 9;

// The help at one text size: rows fill columns top to bottom, each column
// as wide as its widest key.
struct NPhelpPlan {
    NPfont* font = nullptr;
    float line = 0;
    NPhelpGrid grid{};
    std::vector<float> key_widths;  // per column
};

// True when every row fits its column on one line.
bool npHelpPlan(const std::vector<NPhelpRow>& rows, int size, int width, int height, NPhelpPlan* plan) {
    plan->font = npFontGet(size);
    if (!plan->font) return false;
    plan->line = std::ceil(1.25f * static_cast<float>(size));
    plan->grid = npHelpGrid(static_cast<int>(rows.size()), width, height, plan->line);
    const float gap = kNPhelpGapLines * plan->line;
    plan->key_widths.assign(static_cast<size_t>(plan->grid.columns), 0.0f);
    std::vector<float> words(static_cast<size_t>(plan->grid.columns), 0.0f);
    for (size_t r = 0; r < rows.size(); ++r) {
        const size_t column = r / static_cast<size_t>(plan->grid.rows_per_column);
        float w = npTextWidth(plan->font, rows[r].what);
        if (!rows[r].shift.empty()) w += npTextWidth(plan->font, kNPhelpShiftMark + rows[r].shift);
        plan->key_widths[column] = std::max(plan->key_widths[column], npTextWidth(plan->font, rows[r].keys));
        words[column] = std::max(words[column], w);
    }
    for (size_t c = 0; c < words.size(); ++c)
        if (plan->key_widths[c] + gap + words[c] > plan->grid.column_width - gap) return false;
    return true;
}

void npHelpDraw(const NPstate* state, int width, int height) {
    const std::vector<NPhelpRow> rows = npHelpRows(state);
    // The largest text that fits; the smallest when none does.
    NPhelpPlan plan;
    int size = npOverlayTextSize(height);
    while (!npHelpPlan(rows, size, width, height, &plan) && size > kNPhelpSizeMin) --size;
    NPfont* font = plan.font;
    if (!font) return;
    const float line = plan.line;
    const float margin = kNPhelpMarginLines * line;
    npTextColor(0.02f, 0.03f, 0.08f, 0.88f);
    npRectFill(0, 0, static_cast<float>(width), static_cast<float>(height));
    npTextColor(1.0f, 0.9f, 0.45f, 1.0f);
    const float top = static_cast<float>(height) - margin - npFontAscender(font);
    npTextDraw(font, margin, std::round(top), kNPhelpTitle);

    for (size_t r = 0; r < rows.size(); ++r) {
        const NPhelpRow& row = rows[r];
        const int column = static_cast<int>(r) / plan.grid.rows_per_column;
        const int line_in_column = static_cast<int>(r) % plan.grid.rows_per_column;
        const float x = std::round(margin + column * plan.grid.column_width);
        const float words_x = std::round(x + plan.key_widths[column] + kNPhelpGapLines * line);
        const float y = std::round(top - static_cast<float>(2 + line_in_column) * line);
        npTextColor(0.55f, 0.85f, 1.0f, 1.0f);
        npTextDraw(font, x, y, row.keys);
        npTextColor(1.0f, 1.0f, 1.0f, 1.0f);
        const float after = npTextDraw(font, words_x, y, row.what);
        if (row.shift.empty()) continue;
        npTextColor(0.62f, 0.68f, 0.75f, 1.0f);
        npTextDraw(font, words_x + after, y, kNPhelpShiftMark + row.shift);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------

std::string npOverlayStatusText(const NPstate* state) {
    return npStatusLineText(state, npClock().fps, npSelectedCached(state, npStatusClockMs()));
}

std::vector<NPlabelPlaced> npOverlayLabels(const NPstate* state, int width, int height,
                                           std::vector<std::string>* texts) {
    NPfont* font = npFontGet(npOverlayTextSize(height));
    if (!font || width <= 0 || height <= 0) return {};
    return npLabelsPlace(state, font, npViewGet(width, height), width, height, texts);
}

int npOverlayTextSize(int height) { return std::clamp(static_cast<int>(std::lround(height / 38.0)), 12, 26); }

void npOverlayDraw(NPstate* state, int width, int height) { npOverlayDrawParts(state, width, height, kNPoverlayAll); }

void npOverlayDrawParts(NPstate* state, int width, int height, unsigned parts) {
    if (state->pick_pass || width <= 0 || height <= 0) return;
    const bool counted = (parts & kNPoverlayNoClock) != 0;
    parts &= kNPoverlayAll;
    const NPoverlaySettings& settings = state->overlay;
    if (settings.status_hidden) parts &= ~kNPoverlayStatus;
    if (!settings.help_shown) parts &= ~kNPoverlayHelp;
    if (settings.labels == kNPlabelsOff) parts &= ~kNPoverlayLabels;
    if (settings.legend_hidden || !state->scene_key) parts &= ~kNPoverlayLegend;
    // A stereo frame draws the overlay once per eye: the right eye (its own
    // buffer, or the cyan half of an anaglyph) is not another frame, and an
    // eye whose colours are all masked off shows nothing.
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    if (!mask[0] && !mask[1] && !mask[2]) return;
    GLint buffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &buffer);
    const int64_t now = npStatusClockMs();
    if (buffer != GL_BACK_RIGHT && mask[0] && !counted) npClockTick(now);
    if (parts == 0) return;
    NPfont* font = npFontGet(npOverlayTextSize(height));
    if (!font) return;

    // The scene's matrices, before the text projection replaces them.
    const NPview view = npViewGet(width, height);

    npTextBegin(width, height);
    // Each part is drawn whole before the next, which may cover it.
    if (parts & kNPoverlayLabels) npLabelsDraw(state, font, view, width, height), npTextFlush();
    if (parts & kNPoverlayLegend) npLegendDraw(*state->scene_key, font, width, height), npTextFlush();
    if (parts & kNPoverlayStatus) npStatusDraw(state, font, width, now), npTextFlush();
    if (parts & kNPoverlayHelp) npHelpDraw(state, width, height);
    npTextEnd();
}
