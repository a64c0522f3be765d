// Label layout: a greedy pass in depth order over a grid of screen cells, so
// each overlap test looks only at the kept boxes of the cells a box covers.
#include "overlay/label_layout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kNPcellSize = 64.0f;

bool npOverlaps(const NPlabelBox& a, const NPlabelBox& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Kept boxes listed per cell in one array of links, so a frame's layout
// allocates a few arrays rather than a list per cell.
struct NPcellGrid {
    int columns, rows;
    std::vector<int> first;  // per cell: its newest link, or -1
    struct Link {
        int kept, next;
    };
    std::vector<Link> links;

    NPcellGrid(int width, int height)
        : columns(std::max(1, static_cast<int>(std::ceil(width / kNPcellSize)))),
          rows(std::max(1, static_cast<int>(std::ceil(height / kNPcellSize)))),
          first(static_cast<size_t>(columns * rows), -1) {}

    int column(float x) const { return std::clamp(static_cast<int>(x / kNPcellSize), 0, columns - 1); }
    int row(float y) const { return std::clamp(static_cast<int>(y / kNPcellSize), 0, rows - 1); }

    template <typename Visit>
    bool anyCell(const NPlabelBox& box, Visit visit) const {
        for (int r = row(box.y0); r <= row(box.y1); ++r)
            for (int c = column(box.x0); c <= column(box.x1); ++c)
                if (visit(static_cast<size_t>(r * columns + c))) return true;
        return false;
    }

    void add(size_t cell, int kept) {
        links.push_back({kept, first[cell]});
        first[cell] = static_cast<int>(links.size() - 1);
    }
};

}  // namespace

std::vector<NPlabelPlaced> npLabelLayout(const std::vector<NPlabelCandidate>& candidates, int width, int height,
                                         int max) {
    std::vector<int> order;
    order.reserve(candidates.size());
    for (int i = 0; i < static_cast<int>(candidates.size()); ++i) {
        const NPlabelCandidate& c = candidates[i];
        if (!(c.depth > 0.0f)) continue;  // behind the eye, or not a number
        if (c.box.x1 <= 0 || c.box.y1 <= 0 || c.box.x0 >= width || c.box.y0 >= height) continue;
        order.push_back(i);
    }
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const NPlabelCandidate &p = candidates[a], &q = candidates[b];
        return p.depth != q.depth ? p.depth < q.depth : p.key < q.key;
    });

    std::vector<NPlabelPlaced> kept;
    std::vector<float> depths;
    kept.reserve(std::min<size_t>(order.size(), static_cast<size_t>(std::max(max, 0))));
    NPcellGrid grid(width, height);
    for (const int i : order) {
        if (static_cast<int>(kept.size()) >= max) break;
        const NPlabelCandidate& c = candidates[i];
        const bool blocked = grid.anyCell(c.box, [&](size_t cell) {
            for (int link = grid.first[cell]; link >= 0; link = grid.links[link].next)
                if (npOverlaps(kept[grid.links[link].kept].box, c.box)) return true;
            return false;
        });
        if (blocked) continue;
        const int index = static_cast<int>(kept.size());
        kept.push_back({c.key, c.box, 1.0f});
        depths.push_back(c.depth);
        grid.anyCell(c.box, [&](size_t cell) {
            grid.add(cell, index);
            return false;
        });
    }
    if (kept.size() > 1) {
        const float near = depths.front(), far = depths.back();
        for (size_t k = 0; k < kept.size(); ++k) {
            const float t = far > near ? (depths[k] - near) / (far - near) : 0.0f;
            kept[k].alpha = 1.0f - t * (1.0f - kNPlabelFarAlpha);
        }
    }
    return kept;
}
