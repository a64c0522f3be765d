// Data import: the store's limits checked before anything is made, then the
// rows made into pin trees (rings dressed by the role channels that
// io/data_columns reads) and the scene key filled.
//
// Sections: limits, nodes, the key, tables the program reads.
#include "io/data_import.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "io/data_columns.h"
#include "platform/huge_pages.h"
#include "platform/parallel.h"
#include "scene/node_store.h"

namespace {

// ------------------------------------------------------------------- limits

// The nodes the forest makes: a root and its rings per tree.
long forestNodes(const NPforest& forest) {
    long nodes = 0;
    for (const NPtree& tree : forest.trees) nodes += 1 + npForestRings(forest, tree);
    return nodes;
}

// Refuses a forest the store cannot hold, naming both counts and the
// --limit that imports what fits.
bool roomFor(const NPstate* state, const NPdataTable& table, const NPcolumnMapping& columns, const NPforest& forest,
             std::string* error) {
    const long roots_free = kNPnodeRootMax - state->root_count;
    const long nodes_free = kNPnodeMax - state->node_count;
    const long nodes = forestNodes(forest);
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
constexpr float kNPringStepMax = 15.0f;  // along the pin, as new rings are placed
constexpr float kNPringSpan = 165.0f;    // from the pin's head to its lowest ring
// Trees placed over the whole map stand this much taller, so they read from
// the overview the camera gets (the whole 360-unit frame in sight).
constexpr float kNPframeTreeScale = 2.5f;
constexpr NPfloatXYZ kNPframeCamera = {0.0f, -330.0f, 265.0f};
constexpr float kNPframeCameraTilt = 52.0f;

// Record ids: the --id column (whole numbers), else the row number.
std::vector<int> recordIds(NPcolumnCache* cache, int column, std::vector<std::string>* notes) {
    const NPdataTable& table = cache->table;
    std::vector<int> ids(table.row_number.begin(), table.row_number.end());
    if (column < 0) return ids;
    const NPcolumnNumbers& numbers = npColumnNumbers(cache, column);
    NPtrouble not_whole;
    for (int r = 0; r < table.rows(); ++r) {
        const double value = numbers.value[static_cast<size_t>(r)];
        if (value == std::floor(value) && std::fabs(value) < 2147483647.0) {
            ids[static_cast<size_t>(r)] = static_cast<int>(value);
        } else {
            not_whole.add(table.row_number[static_cast<size_t>(r)], table.cell(r, column));
        }
    }
    if (not_whole.count > 0) {
        std::string note = table.source + " row " + std::to_string(not_whole.row) + ", column " +
                           npTextQuote(table.names[static_cast<size_t>(column)]) + ": " + npTextQuote(not_whole.cell) +
                           " is not a whole number, the row number is its record id";
        if (not_whole.count > 1) note += " (" + std::to_string(not_whole.count) + " cells in all)";
        notes->push_back(note);
    }
    return ids;
}

// A thread pays from this many trees on.
constexpr size_t kNPplaceTreesPerThread = 2048;

// Where each tree stands: from the first of its rows whose coordinates are
// both numbers in range (only those rows are read); none keeps the
// program's placement. Lat/lon stand as they are on the map frame; x/y are
// fitted into the grid's middle, keeping the data's aspect.
struct Placement {
    bool geo = false;
    bool used = false;
    std::vector<char> placed;    // per tree (bytes: slices of trees never share one)
    std::vector<NPfloatXYZ> at;  // per tree
    NPkeyRole a_range, b_range;  // of the values the trees stand on
};

Placement placementOf(const NPdataTable& table, const NPcolumnMapping& columns, char decimal,
                      const std::vector<NPtree>& trees, std::vector<std::string>* notes) {
    Placement p;
    p.geo = columns.column[kNProleLat] >= 0;
    p.used = p.geo || columns.column[kNProleX] >= 0;
    if (!p.used) return p;
    const int column_a = columns.column[p.geo ? kNProleLon : kNProleX];
    const int column_b = columns.column[p.geo ? kNProleLat : kNProleY];
    const double limit_a = p.geo ? 180.0 : HUGE_VAL, limit_b = p.geo ? 90.0 : HUGE_VAL;
    const auto read = [&](int row, int column, double limit, NPtrouble* text, NPtrouble* range, double* value) {
        const char* cell = table.cell(row, column);
        const int file_row = table.row_number[static_cast<size_t>(row)];
        if (!npDataNumber(cell, decimal, value)) {
            if (!npDataMissing(cell)) text->add(file_row, cell);
            return false;
        }
        if (std::fabs(*value) > limit) {
            range->add(file_row, cell);
            return false;
        }
        return true;
    };
    p.placed.assign(trees.size(), 0);
    p.at.assign(trees.size(), NPfloatXYZ{});
    std::vector<double> a(trees.size(), NAN), b(trees.size(), NAN);
    // Slices of trees side by side for many trees (each tree's first rows
    // are a few scattered reads); the first troubled cell is the first
    // slice's that has one.
    struct Troubles {
        NPtrouble text_a, text_b, range_a, range_b;
    };
    const int slices = npParallelSliceCount(trees.size(), kNPplaceTreesPerThread);
    std::vector<Troubles> found(static_cast<size_t>(slices));
    npParallelSlicesKept(trees.size(), slices, [&](int k, size_t begin, size_t end) {
        Troubles& trouble = found[static_cast<size_t>(k)];
        for (size_t t = begin; t < end; ++t) {
            for (int r : trees[t].rows) {
                double va, vb;
                const bool ok_a = read(r, column_a, limit_a, &trouble.text_a, &trouble.range_a, &va);
                const bool ok_b = read(r, column_b, limit_b, &trouble.text_b, &trouble.range_b, &vb);
                if (!ok_a || !ok_b) continue;
                a[t] = va;
                b[t] = vb;
                p.placed[t] = 1;
                break;
            }
        }
    });
    Troubles trouble;
    for (Troubles& part : found) {
        trouble.text_a.join(std::move(part.text_a));
        trouble.text_b.join(std::move(part.text_b));
        trouble.range_a.join(std::move(part.range_a));
        trouble.range_b.join(std::move(part.range_b));
    }
    const std::string& name_a = table.names[static_cast<size_t>(column_a)];
    const std::string& name_b = table.names[static_cast<size_t>(column_b)];
    npTroubleNote(table, trouble.text_a, name_a, "is not a number", notes);
    npTroubleNote(table, trouble.text_b, name_b, "is not a number", notes);
    npTroubleNote(table, trouble.range_a, name_a, "is outside -180 to 180", notes);
    npTroubleNote(table, trouble.range_b, name_b, "is outside -90 to 90", notes);
    npRangeFind(a, &p.a_range);
    npRangeFind(b, &p.b_range);
    const double span = std::max(p.a_range.max - p.a_range.min, p.b_range.max - p.b_range.min);
    const double scale = p.geo ? 1.0 : span > 0.0 ? 2.0 * kNPdataFitHalf / span : 1.0;
    const double centre_a = p.geo ? 0.0 : (p.a_range.min + p.a_range.max) / 2.0;
    const double centre_b = p.geo ? 0.0 : (p.b_range.min + p.b_range.max) / 2.0;
    for (size_t t = 0; t < trees.size(); ++t) {
        if (!p.placed[t]) continue;
        p.at[t] = {static_cast<float>((a[t] - centre_a) * scale), static_cast<float>((b[t] - centre_b) * scale), 0.0f};
    }
    return p;
}

double lerp(double low, double high, double t) { return low + (high - low) * t; }

struct RingLook {
    const NPchannel* size;
    const NPchannel* color;
    const NPchannel* thickness;
};

void ringDress(NPnode* ring, const RingLook& look, size_t value_at, size_t row_at) {
    if (look.size->used) {
        const double t = look.size->unit[value_at];
        const auto s = static_cast<float>(std::isnan(t) ? kNPdataSizeMin : lerp(kNPdataSizeMin, kNPdataSizeMax, t));
        ring->scale = {s, s, s};
    }
    if (look.color->used) {
        const NPrgb8 c = npChannelColor(*look.color, value_at);
        ring->color = {c.r, c.g, c.b, 255};
    }
    if (look.thickness->used) {
        const double t = look.thickness->unit[row_at];
        ring->ratio =
            static_cast<float>(std::isnan(t) ? kNPdataThicknessMin : lerp(kNPdataThicknessMin, kNPdataThicknessMax, t));
    }
}

// Rings spread down the pin: new-ring spacing, closer when many must fit.
float ringStep(int rings) {
    return rings > 1 ? std::min(kNPringStepMax, kNPringSpan / static_cast<float>(rings - 1)) : 0.0f;
}

// Every ring cell, row after row, drives both size and colour.
std::vector<double> wideCells(const NPdataTable& table, const NPcolumnMapping& columns, const NPdataMapping& mapping,
                              int rings_per_row, std::vector<std::string>* notes) {
    std::vector<double> cells;
    cells.reserve(static_cast<size_t>(table.rows()) * static_cast<size_t>(rings_per_row));
    NPtrouble not_number;
    for (int r = 0; r < table.rows(); ++r) {
        for (int k = 0; k < rings_per_row; ++k) {
            const int column = columns.rings[static_cast<size_t>(k)];
            const char* cell = table.cell(r, column);
            double value = NAN;
            if (!npDataMissing(cell) && !npDataNumber(cell, mapping.read.decimal, &value)) {
                not_number.add(table.row_number[static_cast<size_t>(r)], cell);
                value = NAN;
            }
            cells.push_back(value);
        }
    }
    npTroubleNote(table, not_number, mapping.rings, "is not a number", notes);
    return cells;
}

// The channels that dress the rings.
struct Looks {
    NPchannel size, color, thickness;
};

// A wide table's channels are its ring cells, as many per row as the trees
// take rings (a pin's worth at most); a long table's are the role columns.
Looks looksOf(NPcolumnCache* cache, const NPcolumnMapping& columns, const NPdataMapping& mapping,
              std::vector<std::string>* notes) {
    const NPdataTable& table = cache->table;
    Looks looks;
    if (!columns.rings.empty()) {
        const int rings_per_row = std::min(static_cast<int>(columns.rings.size()), kNPnodeChildMax);
        const std::vector<double> cells = wideCells(table, columns, mapping, rings_per_row, notes);
        const auto per_row = static_cast<size_t>(rings_per_row);
        looks.size = npChannelFromValues(table, cells, per_row, "size", mapping.rings, mapping.log[kNProleSize], notes);
        looks.color =
            npChannelFromValues(table, cells, per_row, "color", mapping.rings, mapping.log[kNProleColor], notes);
    } else {
        looks.size = npChannelFromColumn(cache, columns.column[kNProleSize], kNProleSize, mapping, notes);
        looks.color = npChannelFromColumn(cache, columns.column[kNProleColor], kNProleColor, mapping, notes);
    }
    looks.thickness = npChannelFromColumn(cache, columns.column[kNProleThickness], kNProleThickness, mapping, notes);
    return looks;
}

// Lanes pay from this many rows on.
constexpr int kNPlaneRowsMin = 1 << 15;

// ---------------------------------------------------------------------- key

void addRole(NPsceneKey* key, NPcolumnCache* cache, int column, NProle role) {
    if (column < 0) return;
    NPkeyRole entry;
    entry.role = kNProleNames[role];
    entry.column = cache->table.names[static_cast<size_t>(column)];
    entry.numeric = npColumnNumbers(cache, column).numeric();
    key->roles.push_back(entry);
}

// The key's labels: grouped trees by their value, else each tree by its
// first row's label cell; rings of long tables by theirs.
void labelsTake(const NPdataTable& table, const NPforest& forest, const std::vector<int>& ids, int label_column,
                NPsceneKey* key) {
    const auto label = [&](int row) {
        const char* cell = table.cell(row, label_column);
        if (!npDataMissing(cell)) key->labels[ids[static_cast<size_t>(row)]] = cell;
    };
    // Without a label column only grouped trees' values are read: a tree's
    // rows are not visited at all.
    for (size_t t = 0; t < forest.trees.size(); ++t) {
        if (forest.grouped && !forest.tree_names[t].empty())
            key->labels[-static_cast<int>(t) - 1] = std::string(forest.tree_names[t]);
        if (label_column < 0) continue;
        const NPtree& tree = forest.trees[t];
        if (!forest.grouped) label(tree.rows.front());
        if (forest.rings_per_row == 0) {
            for (int row : tree.rows) label(row);
        }
    }
}

std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool npDataImport(NPstate* state, NPdataTable* data, const NPdataMapping& mapping, const std::string& output,
                  NPsceneKey* key, std::vector<std::string>* notes, std::string* error) {
    const NPdataTable& table = *data;
    NPcolumnMapping columns;
    if (!npDataMappingResolve(table, mapping, &columns, error)) return false;
    NPcolumnCache cache{table, mapping.read.decimal, {}};
    const char decimal = mapping.read.decimal;
    // Every role's column is read as numbers (the key tells which are
    // numeric): all of them at once, side by side.
    npColumnNumbersRead(&cache, columns.column);
    // Lanes side by side for a large table, each gathering its own notes,
    // joined in the order the steps run one by one: the trees beside the
    // channels and record ids, which need no trees; then the placement
    // beside the labels. Every role's column is read by now, so no lane
    // adds a column to the cache.
    const int lanes = table.rows() >= kNPlaneRowsMin ? std::min(2, npParallelThreads()) : 1;
    NPforest forest;
    Looks looks;
    std::vector<int> ids;
    std::vector<std::string> forest_notes, place_notes, id_notes, look_notes;
    npParallelRun(2, lanes, [&](int lane) {
        if (lane == 0) {
            forest = npForestBuild(&cache, columns, &forest_notes);
        } else {
            looks = looksOf(&cache, columns, mapping, &look_notes);
            ids = recordIds(&cache, columns.column[kNProleId], &id_notes);
        }
    });
    notes->insert(notes->end(), forest_notes.begin(), forest_notes.end());
    if (!roomFor(state, table, columns, forest, error)) return false;

    Placement place;
    *key = NPsceneKey{};
    npParallelRun(2, lanes, [&](int lane) {
        if (lane == 0) {
            place = placementOf(table, columns, decimal, forest.trees, &place_notes);
        } else {
            labelsTake(table, forest, ids, columns.column[kNProleLabel], key);
        }
    });
    for (const std::vector<std::string>* part : {&place_notes, &id_notes, &look_notes})
        notes->insert(notes->end(), part->begin(), part->end());
    const RingLook look{&looks.size, &looks.color, &looks.thickness};
    const bool wide = forest.rings_per_row > 0;

    // The key: roles in role order.
    key->source = baseName(table.source);
    key->command = npDataMappingCommand(mapping, key->source, output);
    key->record_url = mapping.url;
    if (place.geo) key->ground = kNPearthImage;
    addRole(key, &cache, columns.column[kNProleTree], kNProleTree);
    addRole(key, &cache, columns.column[kNProleRing], kNProleRing);
    for (NProle role : {kNProleLat, kNProleLon, kNProleX, kNProleY}) {
        addRole(key, &cache, columns.column[role], role);
        if (columns.column[role] < 0) continue;
        const NPkeyRole& range = role == kNProleLon || role == kNProleX ? place.a_range : place.b_range;
        key->roles.back().min = range.min;
        key->roles.back().max = range.max;
    }
    for (const NPchannel* channel : {look.size, look.color, look.thickness})
        if (channel->used) key->roles.push_back(channel->key);
    addRole(key, &cache, columns.column[kNProleLabel], kNProleLabel);
    addRole(key, &cache, columns.column[kNProleId], kNProleId);
    // The text and cells go before the nodes come, so the two never take
    // memory at once; their pages stay mapped as spares that the node
    // records then fill, so the system need not zero fresh ones for them.
    npHugePagesKeepSpares(true);
    const std::string source = table.source;
    forest.tree_names.clear();
    cache.columns.clear();
    decltype(data->cells)().swap(data->cells);
    decltype(data->text)().swap(data->text);

    // What each new node carries; it writes that node alone, so trees can
    // be made side by side.
    std::vector<int> rings(forest.trees.size());
    for (size_t t = 0; t < forest.trees.size(); ++t) rings[t] = npForestRings(forest, forest.trees[t]);
    const auto dress = [&](int t, int k, NPnode* node) {
        const NPtree& tree = forest.trees[static_cast<size_t>(t)];
        const int first_row = tree.rows.front();
        if (k < 0) {
            node->color = kNPtreeColor;
            node->color_index = kNPtreeColorIndex;
            if (place.used && place.placed[static_cast<size_t>(t)]) {
                node->translate = place.at[static_cast<size_t>(t)];
                node->scale = {kNPframeTreeScale, kNPframeTreeScale, kNPframeTreeScale};
            }
            node->record_id = forest.grouped ? -t - 1 : ids[static_cast<size_t>(first_row)];
            return;
        }
        const int count = rings[static_cast<size_t>(t)];
        node->translate.x = -ringStep(count) * static_cast<float>(k);
        node->translate.y = 0.0f;
        const int row = wide ? first_row : tree.rows[static_cast<size_t>(k)];
        const size_t value_at =
            wide ? static_cast<size_t>(first_row) * static_cast<size_t>(count) + static_cast<size_t>(k)
                 : static_cast<size_t>(row);
        node->record_id = ids[static_cast<size_t>(row)];
        ringDress(node, look, value_at, static_cast<size_t>(row));
    };
    size_t made = 0;
    if (npNodeNewPinTrees(state, rings, dress)) {
        made = forest.trees.size();
    } else {
        // One by one, each refusal reported: the limits were checked, so
        // only memory can run out here.
        for (; made < forest.trees.size(); ++made) {
            NPnode* root = npNodeNew(state, nullptr, kNPnodePin);
            if (!root) break;
            const int t = static_cast<int>(made);
            dress(t, -1, root);
            for (int k = 0; k < rings[made]; ++k) {
                NPnode* ring = npNodeNew(state, root, kNPnodePin);
                if (!ring) break;
                dress(t, k, ring);
            }
        }
    }
    npHugePagesKeepSpares(false);
    int placed = 0;
    for (size_t t = 0; t < made; ++t) placed += place.used && place.placed[t];
    if (place.used && placed < static_cast<int>(forest.trees.size())) {
        notes->push_back(source + ": " + std::to_string(static_cast<int>(forest.trees.size()) - placed) +
                         " trees have no position and stand where the program places new pins");
    }
    if (place.used) {
        NPnode* camera = state->root_list[kNProotCamera];
        camera->translate = kNPframeCamera;
        camera->rotate = {kNPframeCameraTilt, 0.0f, 0.0f};
    }
    if (place.geo) state->root_list[kNProotGrid]->segments = {kNPgeoCellsX, kNPgeoCellsY, 0};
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
        imported = npDataImport(state, &table, mapping, scene + ".scene.csv", &key, &notes, &error);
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
