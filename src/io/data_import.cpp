// Data import: role values read from their columns (numbers with their
// ranges, text as categories in first-seen order), rows grouped into trees
// and ordered into rings, the store's limits checked before anything is
// made, then the nodes created and the scene key filled.
//
// Sections: role values, trees and rings, limits, nodes, the key, tables the
// program reads.
#include "io/data_import.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "scene/color_scale.h"
#include "scene/node_store.h"

namespace {

// ---------------------------------------------------------------- role values

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Cells of one kind of trouble in one column: how many, and the first.
struct Trouble {
    int count = 0;
    int row = 0;
    std::string cell;
    void add(int file_row, const char* text) {
        if (count++ == 0) {
            row = file_row;
            cell = text;
        }
    }
};

void noteTrouble(const NPdataTable& table, const Trouble& trouble, const std::string& column, const char* what,
                 std::vector<std::string>* notes) {
    if (trouble.count == 0) return;
    std::string note = table.source + " row " + std::to_string(trouble.row) + ", column " + quoted(column) + ": " +
                       quoted(trouble.cell) + " " + what + ", read as missing";
    if (trouble.count > 1) note += " (" + std::to_string(trouble.count) + " cells in all)";
    notes->push_back(note);
}

// A numeric role column: NaN for missing cells; a present cell that is not a
// number, or not inside [low, high], is missing too and noted.
std::vector<double> numbersOf(const NPdataTable& table, int column, char decimal, double low, double high,
                              std::vector<std::string>* notes) {
    std::vector<double> values(static_cast<size_t>(table.rows()));
    Trouble not_number, out_of_range;
    for (int r = 0; r < table.rows(); ++r) {
        const char* cell = table.cell(r, column);
        double value = NAN;
        if (!npDataMissing(cell)) {
            if (!npDataNumber(cell, decimal, &value)) {
                not_number.add(table.row_number[static_cast<size_t>(r)], cell);
                value = NAN;
            } else if (value < low || value > high) {
                out_of_range.add(table.row_number[static_cast<size_t>(r)], cell);
                value = NAN;
            }
        }
        values[static_cast<size_t>(r)] = value;
    }
    const std::string& name = table.names[static_cast<size_t>(column)];
    noteTrouble(table, not_number, name, "is not a number", notes);
    const std::string range = "is outside " + std::to_string(static_cast<int>(low)) + " to " + std::to_string(static_cast<int>(high));
    noteTrouble(table, out_of_range, name, range.c_str(), notes);
    return values;
}

// Distinct texts in first-seen order and each cell's index among them.
struct Categories {
    std::vector<std::string_view> names;
    std::vector<int> index;  // per row
};

// Missing cells share one category, named by an empty text. Runs of equal
// cells (sorted tables) skip the hash.
Categories categoriesOf(const NPdataTable& table, int column) {
    Categories out;
    out.index.resize(static_cast<size_t>(table.rows()));
    std::unordered_map<std::string_view, int> seen;
    std::string_view previous;
    int previous_index = -1;
    for (int r = 0; r < table.rows(); ++r) {
        const char* cell = table.cell(r, column);
        std::string_view text = npDataMissing(cell) ? std::string_view() : std::string_view(cell);
        if (previous_index < 0 || text != previous) {
            const auto [at, fresh] = seen.try_emplace(text, static_cast<int>(out.names.size()));
            if (fresh) out.names.push_back(text);
            previous = text;
            previous_index = at->second;
        }
        out.index[static_cast<size_t>(r)] = previous_index;
    }
    return out;
}

// The range of finite values (above zero on a log scale) into the key role.
void rangeOf(const std::vector<double>& values, NPkeyRole* role) {
    bool any = false;
    for (double v : values) {
        if (!std::isfinite(v) || (role->scale == NPscale::kLog && v <= 0.0)) continue;
        role->min = any ? std::min(role->min, v) : v;
        role->max = any ? std::max(role->max, v) : v;
        any = true;
    }
}

double lerp(double low, double high, double t) { return low + (high - low) * t; }

// A role drawn from a numeric or a text column: its key entry and, per row,
// either a value on the scale or a category.
struct Channel {
    bool used = false;
    NPkeyRole key;
    std::vector<double> unit;  // per row: 0..1 on the scale, NaN when missing
    std::vector<int> category; // per row, for a text colour column (-1 missing)
};

// `per_row` values belong to each row (the ring cells of a wide table).
Channel numericChannel(const NPdataTable& table, const std::vector<double>& values, size_t per_row,
                       const std::string& role, const std::string& column, bool log, std::vector<std::string>* notes) {
    Channel channel;
    channel.used = true;
    channel.key.role = role;
    channel.key.column = column;
    channel.key.scale = log ? NPscale::kLog : NPscale::kLinear;
    rangeOf(values, &channel.key);
    channel.unit.resize(values.size());
    Trouble not_positive;
    for (size_t r = 0; r < values.size(); ++r) {
        channel.unit[r] = npDataScaleUnit(channel.key, values[r]);
        if (log && std::isfinite(values[r]) && values[r] <= 0.0)
            not_positive.add(table.row_number[r / per_row], std::to_string(values[r]).c_str());
    }
    noteTrouble(table, not_positive, column, "is not above zero on a log scale", notes);
    return channel;
}

Channel roleChannel(const NPdataTable& table, int column, NProle role, const NPdataMapping& mapping,
                    std::vector<std::string>* notes) {
    if (column < 0) return Channel{};
    const std::string& name = table.names[static_cast<size_t>(column)];
    const char decimal = mapping.read.decimal;
    if (role == kNProleColor && !npDataColumnNumeric(table, column, decimal)) {
        Channel channel;
        channel.used = true;
        channel.key.role = kNProleNames[role];
        channel.key.column = name;
        channel.key.numeric = false;
        const Categories categories = categoriesOf(table, column);
        std::vector<int> colour_of(categories.names.size(), -1);
        for (size_t i = 0; i < categories.names.size(); ++i) {
            if (categories.names[i].empty()) continue;
            const int k = static_cast<int>(channel.key.categories.size());
            const NPrgb8 c = npColorScaleCategory(k);
            channel.key.categories.push_back({std::string(categories.names[i]), c.r, c.g, c.b});
            colour_of[i] = k;
        }
        channel.category.resize(categories.index.size());
        for (size_t r = 0; r < categories.index.size(); ++r)
            channel.category[r] = colour_of[static_cast<size_t>(categories.index[r])];
        return channel;
    }
    const std::vector<double> values = numbersOf(table, column, decimal, -HUGE_VAL, HUGE_VAL, notes);
    return numericChannel(table, values, 1, kNProleNames[role], name, mapping.log[role], notes);
}

NPrgb8 channelColor(const Channel& channel, size_t at) {
    if (!channel.category.empty()) {
        const int k = channel.category[at];
        if (k < 0) return npColorScaleMissing();
        const NPkeyCategory& c = channel.key.categories[static_cast<size_t>(k)];
        return {c.r, c.g, c.b};
    }
    return npColorScaleSequential(channel.unit[at]);
}

// --------------------------------------------------------------- trees and rings

// One tree: the rows it is made of (long tables) in ring order, or its one
// row (wide tables).
struct Tree {
    std::vector<int> rows;
    int left_out = 0;
};

struct Forest {
    std::vector<Tree> trees;
    std::vector<std::string_view> tree_names;  // grouped trees: the tree value
    bool grouped = false;
    int rings_per_row = 0;    // wide tables: rings of every tree
    int ring_columns_left = 0;
};

void ringOrder(const NPdataTable& table, int column, char decimal, std::vector<Tree>* trees) {
    if (column < 0) return;
    std::vector<double> key(static_cast<size_t>(table.rows()));
    if (npDataColumnNumeric(table, column, decimal)) {
        for (int r = 0; r < table.rows(); ++r) {
            double value;
            // Missing values go last.
            key[static_cast<size_t>(r)] = npDataNumber(table.cell(r, column), decimal, &value) ? value : HUGE_VAL;
        }
    } else {
        const Categories categories = categoriesOf(table, column);
        for (int r = 0; r < table.rows(); ++r) key[static_cast<size_t>(r)] = categories.index[static_cast<size_t>(r)];
    }
    for (Tree& tree : *trees) {
        std::stable_sort(tree.rows.begin(), tree.rows.end(),
                         [&](int a, int b) { return key[static_cast<size_t>(a)] < key[static_cast<size_t>(b)]; });
    }
}

Forest forestOf(const NPdataTable& table, const NPcolumnMapping& columns, char decimal, std::vector<std::string>* notes) {
    Forest forest;
    const int rows = table.rows();
    if (!columns.rings.empty()) {
        forest.trees.resize(static_cast<size_t>(rows));
        for (int r = 0; r < rows; ++r) forest.trees[static_cast<size_t>(r)].rows = {r};
        const int listed = static_cast<int>(columns.rings.size());
        forest.rings_per_row = std::min(listed, kNPnodeChildMax);
        if (listed > kNPnodeChildMax) {
            notes->push_back(table.source + ": --rings lists " + std::to_string(listed) + " columns, a pin holds " +
                             std::to_string(kNPnodeChildMax) + "; the columns after " +
                             quoted(table.names[static_cast<size_t>(columns.rings[kNPnodeChildMax - 1])]) +
                             " are left out");
        }
        return forest;
    }
    const int tree_column = columns.column[kNProleTree];
    if (tree_column < 0) {
        forest.trees.resize(static_cast<size_t>(rows));
        for (int r = 0; r < rows; ++r) forest.trees[static_cast<size_t>(r)].rows = {r};
        return forest;
    }
    forest.grouped = true;
    Categories groups = categoriesOf(table, tree_column);
    forest.tree_names = std::move(groups.names);
    forest.trees.resize(forest.tree_names.size());
    for (int r = 0; r < rows; ++r) {
        Tree& tree = forest.trees[static_cast<size_t>(groups.index[static_cast<size_t>(r)])];
        if (static_cast<int>(tree.rows.size()) < kNPnodeChildMax) {
            tree.rows.push_back(r);
        } else {
            ++tree.left_out;
        }
    }
    ringOrder(table, columns.column[kNProleRing], decimal, &forest.trees);
    int full = 0, left = 0;
    const Tree* first_full = nullptr;
    size_t first_index = 0;
    for (size_t t = 0; t < forest.trees.size(); ++t) {
        if (forest.trees[t].left_out == 0) continue;
        if (!first_full) {
            first_full = &forest.trees[t];
            first_index = t;
        }
        ++full;
        left += forest.trees[t].left_out;
    }
    if (first_full) {
        std::string note = table.source + " tree " + quoted(std::string(forest.tree_names[first_index])) + " has " +
                           std::to_string(kNPnodeChildMax + first_full->left_out) + " rows, a pin holds " +
                           std::to_string(kNPnodeChildMax) + ": kept the first, left out " +
                           std::to_string(first_full->left_out);
        if (full > 1) note += " (" + std::to_string(left) + " rows of " + std::to_string(full) + " trees in all)";
        notes->push_back(note);
    }
    return forest;
}

int ringsOf(const Forest& forest, const Tree& tree) {
    return forest.rings_per_row > 0 ? forest.rings_per_row : static_cast<int>(tree.rows.size());
}

// ------------------------------------------------------------------- limits

// Refuses a forest the store cannot hold, naming both counts and the
// --limit that imports what fits.
bool roomFor(const NPstate* state, const NPdataTable& table, const NPcolumnMapping& columns, const Forest& forest,
             std::string* error) {
    const long roots_free = kNPnodeRootMax - state->root_count;
    const long nodes_free = kNPnodeMax - state->node_count;
    long nodes = 0;
    for (const Tree& tree : forest.trees) nodes += 1 + ringsOf(forest, tree);
    const long trees = static_cast<long>(forest.trees.size());
    if (trees <= roots_free && nodes <= nodes_free) return true;

    // The rows that fit: walk the file, counting trees and nodes as they come.
    long fit_rows = 0, fit_trees = 0, fit_nodes = 0;
    std::vector<int> rings_seen;
    const int tree_column = columns.column[kNProleTree];
    std::unordered_map<std::string_view, int> seen;
    for (int r = 0; r < table.rows(); ++r) {
        long add_trees = 1, add_nodes = 0;
        if (forest.rings_per_row > 0) {
            add_nodes = 1 + forest.rings_per_row;
        } else if (tree_column < 0) {
            add_nodes = 2;
        } else {
            const auto [at, fresh] = seen.try_emplace(table.cell(r, tree_column), static_cast<int>(seen.size()));
            if (fresh) rings_seen.push_back(0);
            add_trees = fresh ? 1 : 0;
            const bool full = rings_seen[static_cast<size_t>(at->second)] >= kNPnodeChildMax;
            add_nodes = add_trees + (full ? 0 : 1);
            if (!full) ++rings_seen[static_cast<size_t>(at->second)];
        }
        if (fit_trees + add_trees > roots_free || fit_nodes + add_nodes > nodes_free) break;
        fit_trees += add_trees;
        fit_nodes += add_nodes;
        fit_rows = table.row_number[static_cast<size_t>(r)];
    }
    *error = table.source + " makes " + std::to_string(trees) + " trees of " + std::to_string(nodes) +
             " nodes; the scene has room for " + std::to_string(roots_free) + " more trees and " +
             std::to_string(nodes_free) + " more nodes";
    if (fit_rows > 0) {
        *error += "; --limit " + std::to_string(fit_rows) + " imports the first " + std::to_string(fit_rows) + " rows";
    }
    return false;
}

// -------------------------------------------------------------------- nodes

constexpr NPubyteRGBA kNPtreeColor = {127, 127, 127, 255};  // palette colour 15
constexpr int kNPtreeColorIndex = 15;
constexpr float kNPringStepMax = 15.0f;     // along the pin, as new rings are placed
constexpr float kNPringSpan = 165.0f;       // from the pin's head to its lowest ring
// Trees placed over the whole map stand this much taller, so they read from
// the overview the camera gets (the whole 360-unit frame in sight).
constexpr float kNPframeTreeScale = 2.5f;
constexpr NPfloatXYZ kNPframeCamera = {0.0f, -330.0f, 265.0f};
constexpr float kNPframeCameraTilt = 52.0f;

// Record ids: the --id column (whole numbers), else the row number.
std::vector<int> recordIds(const NPdataTable& table, int column, char decimal, std::vector<std::string>* notes) {
    std::vector<int> ids(table.row_number.begin(), table.row_number.end());
    if (column < 0) return ids;
    Trouble not_whole;
    for (int r = 0; r < table.rows(); ++r) {
        const char* cell = table.cell(r, column);
        double value;
        if (npDataNumber(cell, decimal, &value) && value == std::floor(value) && std::fabs(value) < 2147483647.0) {
            ids[static_cast<size_t>(r)] = static_cast<int>(value);
        } else {
            not_whole.add(table.row_number[static_cast<size_t>(r)], cell);
        }
    }
    if (not_whole.count > 0) {
        std::string note = table.source + " row " + std::to_string(not_whole.row) + ", column " +
                           quoted(table.names[static_cast<size_t>(column)]) + ": " + quoted(not_whole.cell) +
                           " is not a whole number, the row number is its record id";
        if (not_whole.count > 1) note += " (" + std::to_string(not_whole.count) + " cells in all)";
        notes->push_back(note);
    }
    return ids;
}

struct Placement {
    std::vector<double> a, b;  // per row: lon and lat, or x and y; NaN when missing
    bool geo = false;
    bool used = false;
    double scale = 1.0, centre_a = 0.0, centre_b = 0.0;  // x/y fit
};

Placement placementOf(const NPdataTable& table, const NPcolumnMapping& columns, char decimal,
                      std::vector<std::string>* notes) {
    Placement p;
    if (columns.column[kNProleLat] >= 0) {
        p.used = p.geo = true;
        p.a = numbersOf(table, columns.column[kNProleLon], decimal, -180.0, 180.0, notes);
        p.b = numbersOf(table, columns.column[kNProleLat], decimal, -90.0, 90.0, notes);
    } else if (columns.column[kNProleX] >= 0) {
        p.used = true;
        p.a = numbersOf(table, columns.column[kNProleX], decimal, -HUGE_VAL, HUGE_VAL, notes);
        p.b = numbersOf(table, columns.column[kNProleY], decimal, -HUGE_VAL, HUGE_VAL, notes);
        NPkeyRole ra, rb;
        rangeOf(p.a, &ra);
        rangeOf(p.b, &rb);
        const double span = std::max(ra.max - ra.min, rb.max - rb.min);
        p.scale = span > 0.0 ? 2.0 * kNPdataFitHalf / span : 1.0;
        p.centre_a = (ra.min + ra.max) / 2.0;
        p.centre_b = (rb.min + rb.max) / 2.0;
    }
    return p;
}

// The tree's place from the first of its rows that has both coordinates;
// false (the program's placement stays) when none has.
bool treePlace(const Placement& p, const Tree& tree, NPfloatXYZ* at) {
    for (int r : tree.rows) {
        const double a = p.a[static_cast<size_t>(r)], b = p.b[static_cast<size_t>(r)];
        if (std::isnan(a) || std::isnan(b)) continue;
        if (p.geo) {
            *at = {static_cast<float>(a), static_cast<float>(b), 0.0f};
        } else {
            *at = {static_cast<float>((a - p.centre_a) * p.scale), static_cast<float>((b - p.centre_b) * p.scale), 0.0f};
        }
        return true;
    }
    return false;
}

struct RingLook {
    const Channel* size;
    const Channel* color;
    const Channel* thickness;
};

void ringDress(NPnode* ring, const RingLook& look, size_t value_at, size_t row_at) {
    if (look.size->used) {
        const double t = look.size->unit[value_at];
        const auto s = static_cast<float>(std::isnan(t) ? kNPdataSizeMin : lerp(kNPdataSizeMin, kNPdataSizeMax, t));
        ring->scale = {s, s, s};
    }
    if (look.color->used) {
        const NPrgb8 c = channelColor(*look.color, value_at);
        ring->color = {c.r, c.g, c.b, 255};
    }
    if (look.thickness->used) {
        const double t = look.thickness->unit[row_at];
        ring->ratio = static_cast<float>(std::isnan(t) ? kNPdataThicknessMin : lerp(kNPdataThicknessMin, kNPdataThicknessMax, t));
    }
}

// Rings spread down the pin: new-ring spacing, closer when many must fit.
float ringStep(int rings) {
    return rings > 1 ? std::min(kNPringStepMax, kNPringSpan / static_cast<float>(rings - 1)) : 0.0f;
}

// ---------------------------------------------------------------------- key

void addRole(NPsceneKey* key, const NPdataTable& table, int column, NProle role, char decimal) {
    if (column < 0) return;
    NPkeyRole entry;
    entry.role = kNProleNames[role];
    entry.column = table.names[static_cast<size_t>(column)];
    entry.numeric = npDataColumnNumeric(table, column, decimal);
    key->roles.push_back(entry);
}

std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool npDataImport(NPstate* state, const NPdataTable& table, const NPdataMapping& mapping, const std::string& output,
                  NPsceneKey* key, std::vector<std::string>* notes, std::string* error) {
    NPcolumnMapping columns;
    if (!npDataMappingResolve(table, mapping, &columns, error)) return false;
    const char decimal = mapping.read.decimal;
    const Forest forest = forestOf(table, columns, decimal, notes);
    if (!roomFor(state, table, columns, forest, error)) return false;

    const Placement place = placementOf(table, columns, decimal, notes);
    const std::vector<int> ids = recordIds(table, columns.column[kNProleId], decimal, notes);
    Channel size, color;
    const bool wide = forest.rings_per_row > 0;
    if (wide) {
        // Every ring cell, row after row, drives both size and colour.
        std::vector<double> cells;
        cells.reserve(static_cast<size_t>(table.rows()) * static_cast<size_t>(forest.rings_per_row));
        Trouble not_number;
        for (int r = 0; r < table.rows(); ++r) {
            for (int k = 0; k < forest.rings_per_row; ++k) {
                const int column = columns.rings[static_cast<size_t>(k)];
                const char* cell = table.cell(r, column);
                double value = NAN;
                if (!npDataMissing(cell) && !npDataNumber(cell, decimal, &value)) {
                    not_number.add(table.row_number[static_cast<size_t>(r)], cell);
                    value = NAN;
                }
                cells.push_back(value);
            }
        }
        noteTrouble(table, not_number, mapping.rings, "is not a number", notes);
        const auto per_row = static_cast<size_t>(forest.rings_per_row);
        size = numericChannel(table, cells, per_row, "size", mapping.rings, mapping.log[kNProleSize], notes);
        color = numericChannel(table, cells, per_row, "color", mapping.rings, mapping.log[kNProleColor], notes);
    } else {
        size = roleChannel(table, columns.column[kNProleSize], kNProleSize, mapping, notes);
        color = roleChannel(table, columns.column[kNProleColor], kNProleColor, mapping, notes);
    }
    const Channel thickness = roleChannel(table, columns.column[kNProleThickness], kNProleThickness, mapping, notes);
    const RingLook look{&size, &color, &thickness};
    const int label_column = columns.column[kNProleLabel];
    const int ring_column = columns.column[kNProleRing];

    *key = NPsceneKey{};
    key->source = baseName(table.source);
    key->command = npDataMappingCommand(mapping, key->source, output);
    key->record_url = mapping.url;
    const auto label = [&](int record_id, std::string_view text) {
        if (!text.empty()) key->labels[record_id] = std::string(text);
    };
    const auto cellText = [&](int row, int column) {
        if (column < 0) return std::string_view();
        const char* cell = table.cell(row, column);
        return npDataMissing(cell) ? std::string_view() : std::string_view(cell);
    };

    int placed = 0;
    for (size_t t = 0; t < forest.trees.size(); ++t) {
        const Tree& tree = forest.trees[t];
        NPnode* root = npNodeNew(nullptr, state, kNPnodePin);
        if (!root) break;  // the limits were checked; only memory can run out here
        root->color = kNPtreeColor;
        root->color_index = kNPtreeColorIndex;
        NPfloatXYZ at{};
        if (place.used && treePlace(place, tree, &at)) {
            root->translate = at;
            root->scale = {kNPframeTreeScale, kNPframeTreeScale, kNPframeTreeScale};
            ++placed;
        }
        const int first_row = tree.rows.front();
        if (forest.grouped) {
            root->record_id = -static_cast<int>(t) - 1;
            label(root->record_id, forest.tree_names[t]);
        } else {
            root->record_id = ids[static_cast<size_t>(first_row)];
            label(root->record_id, cellText(first_row, label_column));
        }
        const int rings = ringsOf(forest, tree);
        const float step = ringStep(rings);
        for (int k = 0; k < rings; ++k) {
            NPnode* ring = npNodeNew(root, state, kNPnodePin);
            if (!ring) break;
            ring->translate.x = -step * static_cast<float>(k);
            ring->translate.y = 0.0f;
            if (wide) {
                ring->record_id = ids[static_cast<size_t>(first_row)];
                ringDress(ring, look, static_cast<size_t>(first_row) * static_cast<size_t>(rings) + static_cast<size_t>(k),
                          static_cast<size_t>(first_row));
                continue;
            }
            const int row = tree.rows[static_cast<size_t>(k)];
            ring->record_id = ids[static_cast<size_t>(row)];
            ringDress(ring, look, static_cast<size_t>(row), static_cast<size_t>(row));
            const std::string_view name = label_column >= 0 ? cellText(row, label_column) : cellText(row, ring_column);
            label(ring->record_id, name);
        }
    }
    if (place.used && placed < static_cast<int>(forest.trees.size())) {
        notes->push_back(table.source + ": " + std::to_string(static_cast<int>(forest.trees.size()) - placed) +
                         " trees have no position and stand where the program places new pins");
    }
    if (place.used) {
        NPnode* camera = state->root_list[1];
        camera->translate = kNPframeCamera;
        camera->rotate = {kNPframeCameraTilt, 0.0f, 0.0f};
    }
    if (place.geo) {
        NPnode* ground = state->root_list[2];
        ground->segments = {kNPgeoCellsX, kNPgeoCellsY, 0};
        key->ground = kNPearthImage;
    }

    // The key, in role order.
    addRole(key, table, columns.column[kNProleTree], kNProleTree, decimal);
    addRole(key, table, ring_column, kNProleRing, decimal);
    for (NProle role : {kNProleLat, kNProleLon, kNProleX, kNProleY}) {
        addRole(key, table, columns.column[role], role, decimal);
        if (columns.column[role] < 0) continue;
        const bool is_a = role == kNProleLon || role == kNProleX;
        rangeOf(is_a ? place.a : place.b, &key->roles.back());
    }
    for (const Channel* channel : {look.size, look.color, look.thickness})
        if (channel->used) key->roles.push_back(channel->key);
    addRole(key, table, label_column, kNProleLabel, decimal);
    addRole(key, table, columns.column[kNProleId], kNProleId, decimal);
    return true;
}

// ------------------------------------------------------- tables the program reads

bool npDataTableIs(const char* text, size_t length) {
    if (length == 0 || text[0] == '\n' || text[0] == '\r') return false;
    return length < 8 || std::memcmp(text, "id,type,", 8) != 0;
}

bool npDataImportText(NPstate* state, const std::string& path, const char* text, size_t length) {
    const std::string source = baseName(path);
    std::printf("Data table: %s\n", source.c_str());
    NPdataTable table;
    NPdataMapping mapping;
    std::string error;
    std::vector<std::string> notes;
    NPsceneKey key;
    bool imported = npDataRead(&table, source, text, length, mapping.read, &error);
    for (const std::string& note : table.notes) std::printf("%s\n", note.c_str());
    if (imported) {
        npDataMappingAuto(table, &mapping);
        std::string scene = source;
        if (scene.size() > 4 && (scene.ends_with(".csv") || scene.ends_with(".CSV"))) scene.resize(scene.size() - 4);
        const int before = state->node_count;
        imported = npDataImport(state, table, mapping, scene + ".scene.csv", &key, &notes, &error);
        for (const std::string& note : notes) std::printf("%s\n", note.c_str());
        if (imported) {
            std::printf("Mapping: %s\n", key.command.c_str());
            std::printf("Imported %d rows as %d nodes\n", table.rows(), state->node_count - before);
            npStatusPost(state, "Imported %s: %d nodes", source.c_str(), state->node_count - before);
            delete state->scene_key;
            state->scene_key = new NPsceneKey(std::move(key));
            return true;
        }
    }
    std::printf("Import failed: %s\n", error.c_str());
    npStatusPost(state, "Import failed: %s", error.c_str());
    return false;
}
