// Label layout: which node labels are drawn and how strongly, in screen
// space. Labels never overlap: the nearer node wins the place; farther
// labels fade; at most a fixed number are drawn per frame.
#pragma once

#include <vector>

constexpr int kNPlabelMax = 300;           // labels drawn per frame at most
constexpr float kNPlabelFarAlpha = 0.35f;  // the farthest drawn label's opacity

struct NPlabelBox {
    float x0, y0, x1, y1;  // window pixels, x0 < x1 and y0 < y1
};

struct NPlabelCandidate {
    NPlabelBox box;  // where the text would go
    float depth;     // distance from the eye; not positive: behind it
    int key;         // the caller's handle, handed back
};

struct NPlabelPlaced {
    int key;
    NPlabelBox box;
    float alpha;
};

// The labels to draw, nearest first: candidates behind the eye or wholly off
// the width x height window are dropped, then each in order of depth
// (ties by key) is kept unless its box overlaps one kept before, until `max`
// are kept. Alpha falls linearly with depth from 1 (nearest kept) to
// kNPlabelFarAlpha (farthest kept).
std::vector<NPlabelPlaced> npLabelLayout(const std::vector<NPlabelCandidate>& candidates, int width, int height,
                                         int max = kNPlabelMax);
