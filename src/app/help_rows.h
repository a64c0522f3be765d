// Help rows: the lines of the help overlay, generated from the key map in
// the state, the feature-key table and the mouse's drag-mode table, so the
// help lists exactly what the keys and buttons do.
#pragma once

#include <string>
#include <vector>

#include "scene/state.h"

enum class NPhelpSection : int { kKeys = 0, kFeatureKeys = 1, kMouse = 2 };

struct NPhelpRow {
    NPhelpSection section;
    std::string keys;   // "A", "Delete / Backspace", "F1", "Left drag on a node"
    std::string what;   // what a press (or the drag) does
    std::string shift;  // what shift with the key does; empty when nothing else
};

// One row per bound press command of key_map (keys bound to the same command
// share a row, in key-index order of their first key), then one per feature
// key, then one per button combination of the drag table. A bound command
// this file has no words for is listed by its code, never left out.
std::vector<NPhelpRow> npHelpRows(const NPstate* state);

// How the help's rows fill the window: as many rows per column as fit
// between the title and the bottom margin, columns side by side across the
// width. At least one row per column and one column.
struct NPhelpGrid {
    int columns;
    int rows_per_column;
    float column_width;
};
NPhelpGrid npHelpGrid(int row_count, int width, int height, float line_height);

// The help's title line and the margin around the rows, in lines.
constexpr const char* kNPhelpTitle = "Keys and mouse    \u21e7 with shift    F1 or Esc closes";
// Put before a row's shift words.
constexpr const char* kNPhelpShiftMark = "  \u21e7 ";
constexpr float kNPhelpMarginLines = 1.0f;
