// Legend layout: lines of text and fills stacked from the top right corner
// down, then the background panel sized to them.
#include "overlay/legend_layout.h"

#include <algorithm>
#include <cmath>

#include "overlay/legend_number.h"

namespace {

constexpr float kNPmargin = 8.0f;
constexpr float kNPpad = 6.0f;
constexpr float kNPbarLines = 12.0f;      // the colour bar's least width, in lines
constexpr float kNPrangeGapLines = 0.5f;  // the least gap between two numbers under the bar

// Both bounds must be above 0 because the log branch divides by min and raises the ratio to a
// power. The layout asks the same question for its scale caption, so a log role that falls back to
// linear is also captioned "linear".
bool npLogUsable(const NPkeyRole& role) { return role.scale == NPscale::kLog && role.min > 0.0 && role.max > 0.0; }

}  // namespace

double npLegendValueAt(const NPkeyRole& role, double t) {
    // Equal steps of t multiply the value by equal factors: with min 1 and max 10000, t = 0.5
    // gives 100, where the linear form gives 5000.5.
    if (npLogUsable(role)) return role.min * std::pow(role.max / role.min, t);
    return role.min + (role.max - role.min) * t;
}

std::vector<NPlegendItem> npLegendLayout(const NPsceneKey& key, int width, int height, float line_height,
                                         const std::function<float(std::string_view)>& text_width) {
    const NPkeyRole* color = npSceneKeyRole(key, "color");
    const NPkeyRole* size = npSceneKeyRole(key, "size");
    std::vector<NPlegendItem> items;
    if (!color && !size) return items;

    // Laid out from x = 0, y = 0 downwards, then moved into the corner.
    const float swatch = 0.7f * line_height;
    // y is the bottom of the last row placed and goes negative; right is the widest extent so far.
    // Together they size the panel at the end.
    float y = 0, right = 0;
    // Steps down before placing, so on return y is the bottom of the row just written, and a
    // caller can add a swatch to that row.
    auto text = [&](float x, const std::string& s) {
        y -= line_height;
        items.push_back({NPlegendItem::kText, x, y + 0.25f * line_height, 0, 0, {}, s});
        right = std::max(right, x + text_width(s));
    };
    if (color) {
        const char* scale = color->numeric ? (npLogUsable(*color) ? ", log scale" : ", linear") : "";
        text(0, "colour: " + color->column + scale);
        if (color->numeric) {
            const std::string low = npLegendNumber(color->min), mid = npLegendNumber(npLegendValueAt(*color, 0.5)),
                              high = npLegendNumber(color->max);
            const float low_w = text_width(low), mid_w = text_width(mid), high_w = text_width(high);
            // The ends sit under the bar's ends and the middle at its centre:
            // the bar grows until the three keep a gap between them.
            const float gap = kNPrangeGapLines * line_height;
            // Half the bar must hold half the middle number, one gap and the wider end number.
            // With lines of 20 and widths 50, 60 and 90, that is 60 + 20 + 180 = 260, which beats
            // the least width of 240.
            const float bar_width =
                std::max(kNPbarLines * line_height, mid_w + 2.0f * gap + 2.0f * std::max(low_w, high_w));
            y -= line_height;
            for (int i = 0; i < kNPlegendBarSteps; ++i) {
                // Each right edge is computed just as the next quad's left edge, so neighbours
                // meet without a seam.
                const float x0 = bar_width * i / kNPlegendBarSteps, x1 = bar_width * (i + 1) / kNPlegendBarSteps;
                const NPrgb8 rgb = npColorScaleSequential((i + 0.5) / kNPlegendBarSteps);
                items.push_back({NPlegendItem::kFill, x0, y + 0.1f * line_height, x1, y + 0.9f * line_height, rgb, ""});
            }
            right = std::max(right, bar_width);
            y -= line_height;
            // The three numbers share one row, so they bypass text(), which would step down for
            // each. They end within bar_width, already counted in right.
            const float base = y + 0.25f * line_height;
            items.push_back({NPlegendItem::kText, 0, base, 0, 0, {}, low});
            items.push_back({NPlegendItem::kText, 0.5f * (bar_width - mid_w), base, 0, 0, {}, mid});
            items.push_back({NPlegendItem::kText, bar_width - high_w, base, 0, 0, {}, high});
        } else {
            const int shown = std::min<int>(static_cast<int>(color->categories.size()), kNPlegendSwatchMax);
            for (int i = 0; i < shown; ++i) {
                const NPkeyCategory& category = color->categories[i];
                // Must come before the swatch, whose y is taken from the row this call opens.
                text(swatch + kNPpad, category.name);
                items.push_back({NPlegendItem::kFill,
                                 0,
                                 y + 0.15f * line_height,
                                 swatch,
                                 y + 0.15f * line_height + swatch,
                                 {category.r, category.g, category.b},
                                 ""});
            }
            const int rest = static_cast<int>(color->categories.size()) - shown;
            if (rest > 0) text(swatch + kNPpad, "and " + std::to_string(rest) + " more");
        }
    }
    if (size) text(0, "size: " + size->column + " " + npLegendNumber(size->min) + " to " + npLegendNumber(size->max));

    // Move into the top right corner and put the panel underneath.
    const float dx = static_cast<float>(width) - kNPmargin - kNPpad - right;
    const float dy = static_cast<float>(height) - kNPmargin - kNPpad;
    for (NPlegendItem& item : items) {
        item.x0 += dx, item.y0 += dy;
        if (item.kind == NPlegendItem::kFill) item.x1 += dx, item.y1 += dy;
    }
    // The panel is built in window coordinates, so it joins the list only after the loop has moved
    // the others. For width 800 and right 240, dx is 546 and the panel spans 540 to 792.
    const NPlegendItem panel{NPlegendItem::kFill, dx - kNPpad, dy + y - kNPpad, dx + right + kNPpad, dy + kNPpad,
                             {0, 0, 0},           ""};
    items.insert(items.begin(), panel);
    return items;
}
