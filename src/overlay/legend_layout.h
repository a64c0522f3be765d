// Legend layout: what the legend of an imported scene shows, as plain
// boxes and texts in window pixels: the colour column's name, range and
// scale over a colour bar (numbers) or one swatch per category (text), and
// the size column's range. Colours come from the same scales the import
// colours nodes with.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/color_scale.h"
#include "scene/scene_key.h"

constexpr int kNPlegendBarSteps = 48;   // quads in the colour bar
constexpr int kNPlegendSwatchMax = 12;  // categories listed; the rest are counted

struct NPlegendItem {
    enum Kind : int { kText = 0, kFill = 1 } kind;
    float x0, y0, x1, y1;  // a fill's rectangle; a text's baseline start at (x0, y0)
    NPrgb8 color;          // a fill's colour
    std::string text;      // a text's characters
};

// The value at position t (0 to 1) of a role's range on its scale: linear,
// or logarithmic (a log range with a bound not above 0 is drawn linear).
double npLegendValueAt(const NPkeyRole& role, double t);

// The legend of key at the top right of a width x height window (y up),
// for text of line_height pixels measured by text_width. Empty when the key
// has neither a colour nor a size role. Items start with the panel's
// background fill. Numbers read as npLegendNumber writes them; the colour
// bar is 12 lines wide, wider where its three numbers (low end, middle,
// high end) would otherwise come closer than half a line.
std::vector<NPlegendItem> npLegendLayout(const NPsceneKey& key, int width, int height, float line_height,
                                         const std::function<float(std::string_view)>& text_width);
