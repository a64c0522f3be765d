// Data columns: a data table's columns read for the import (numbers once
// per column, text as categories in first-seen order, role channels with
// their ranges) and its rows grouped into trees and ordered into rings.

#include "io/data_columns.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/parallel.h"
#include "scene/node_store.h"

// ---------------------------------------------------------------- role values

std::string npTextQuote(const std::string& text) { return "\"" + text + "\""; }

void npTroubleNote(const NPdataTable& table, const NPtrouble& trouble, const std::string& column, const char* what,
                   std::vector<std::string>* notes) {
    if (trouble.count == 0) return;
    std::string note = table.source + " row " + std::to_string(trouble.row) + ", column " + npTextQuote(column) + ": " +
                       npTextQuote(trouble.cell) + " " + what + ", read as missing";
    if (trouble.count > 1) note += " (" + std::to_string(trouble.count) + " cells in all)";
    notes->push_back(note);
}

namespace {

// A thread pays from this many cells on.
constexpr size_t kNPnumbersPerThread = size_t{1} << 15;

// Values in the smallest page.
constexpr size_t kNPvaluesPerPage = 4096 / sizeof(double);

// What row r of a column holds: its value into value[r], and the counts
// and first text cell into `into`.
void numberOf(const NPdataTable& table, int column, char decimal, int r, double* value, NPcolumnNumbers* into) {
    const char* cell = table.cell(r, column);
    double v = NAN;
    // The short form inline first: most cells of a numeric column are one.
    if (npDataShortDecimal(cell, decimal, &v) || npDataNumber(cell, decimal, &v)) {
        ++into->numbers;
    } else {
        v = NAN;
        if (!npDataMissing(cell)) {
            ++into->texts;
            into->text.add(table.row_number[static_cast<size_t>(r)], cell);
        }
    }
    value[r] = v;
}

// The cache's slot for the column, made empty with room for every row when
// the column has not been read; none when it has.
NPcolumnNumbers* slotToRead(NPcolumnCache* cache, int column) {
    if (cache->columns.empty()) cache->columns.resize(static_cast<size_t>(cache->table.columns()));
    std::unique_ptr<NPcolumnNumbers>& slot = cache->columns[static_cast<size_t>(column)];
    if (slot) return nullptr;
    slot = std::make_unique<NPcolumnNumbers>();
    slot->value.resize(static_cast<size_t>(cache->table.rows()));
    return slot.get();
}

}  // namespace

NPcolumnNumbers& npColumnNumbers(NPcolumnCache* cache, int column) {
    if (NPcolumnNumbers* fresh = slotToRead(cache, column)) {
        for (int r = 0; r < cache->table.rows(); ++r)
            numberOf(cache->table, column, cache->decimal, r, fresh->value.data(), fresh);
    }
    return *cache->columns[static_cast<size_t>(column)];
}

void npColumnNumbersRead(NPcolumnCache* cache, std::span<const int> columns) {
    std::vector<int> read;
    std::vector<NPcolumnNumbers*> into;
    for (int column : columns) {
        if (column < 0) continue;
        if (NPcolumnNumbers* fresh = slotToRead(cache, column)) {
            read.push_back(column);
            into.push_back(fresh);
        }
    }
    if (read.empty()) return;
    const NPdataTable& table = cache->table;
    const int rows = table.rows();
    const size_t width = read.size();
    // Slices of rows, all the columns of a row read together, so the row's
    // cell offsets and text are fetched once.
    const int slices = npParallelSliceCount(static_cast<size_t>(rows) * width, kNPnumbersPerThread);
    // The fresh value lists faulted in a column per thread first: the
    // kernel zeroes a page at its first write, and the first slice would
    // otherwise make every column's pages alone while the others wait.
    if (slices > 1) {
        npParallelRunKept(static_cast<int>(width), npParallelThreads(), [&](int j) {
            double* const value = into[static_cast<size_t>(j)]->value.data();
            for (size_t r = 0; r < static_cast<size_t>(rows); r += kNPvaluesPerPage) value[r] = 0.0;
        });
    }
    std::vector<NPcolumnNumbers> parts(width * static_cast<size_t>(slices));  // slice after slice
    npParallelSlicesKept(static_cast<size_t>(rows), slices, [&](int k, size_t begin, size_t end) {
        // Counted on this thread's own stack and stored once: slices side
        // by side would otherwise share the cache lines where their counts meet.
        std::vector<NPcolumnNumbers> part(width);
        for (size_t r = begin; r < end; ++r) {
            for (size_t j = 0; j < width; ++j)
                numberOf(table, read[j], cache->decimal, static_cast<int>(r), into[j]->value.data(), &part[j]);
        }
        std::move(part.begin(), part.end(), parts.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(k) * width));
    });
    // Counts add up; the first text cell is the first slice's that has one.
    for (size_t j = 0; j < width; ++j) {
        NPcolumnNumbers& numbers = *into[j];
        for (int k = 0; k < slices; ++k) {
            NPcolumnNumbers& part = parts[static_cast<size_t>(k) * width + j];
            numbers.numbers += part.numbers;
            numbers.texts += part.texts;
            numbers.text.join(std::move(part.text));
        }
    }
}

namespace {

// Distinct texts in first-seen order and each cell's index among them.
struct Categories {
    std::vector<std::string_view> names;
    std::vector<int, NPbigAllocator<int>> index;  // per row
};

// Rows [begin, end) of the column: their texts in first-seen order into
// `names`, each row's index among them into index[r]. Missing cells share
// one category, named by an empty text. Runs of equal cells (sorted tables)
// skip the hash.
void categoriesIn(const NPdataTable& table, int column, size_t begin, size_t end, std::vector<std::string_view>* names,
                  int* index) {
    std::unordered_map<std::string_view, int> seen;
    const char* previous = nullptr;
    int previous_index = -1;
    for (size_t r = begin; r < end; ++r) {
        const char* cell = table.cell(static_cast<int>(r), column);
        // The same bytes as the cell before are the same category, missing
        // or not, found in one pass over them.
        if (previous_index < 0 || std::strcmp(cell, previous) != 0) {
            const std::string_view text = npDataMissing(cell) ? std::string_view() : std::string_view(cell);
            const auto [at, fresh] = seen.try_emplace(text, static_cast<int>(names->size()));
            if (fresh) names->push_back(text);
            previous = cell;
            previous_index = at->second;
        }
        index[r] = previous_index;
    }
}

// The column's categories, in slices of rows side by side for a large
// table: a slice's texts taken in slice order, each new one appended, are
// the texts in first-seen order over the whole column.
Categories categoriesOf(const NPdataTable& table, int column) {
    Categories out;
    const auto rows = static_cast<size_t>(table.rows());
    out.index.resize(rows);
    const int slices = npParallelSliceCount(rows, kNPnumbersPerThread);
    std::vector<std::vector<std::string_view>> names(static_cast<size_t>(slices));
    npParallelSlicesKept(rows, slices, [&](int k, size_t begin, size_t end) {
        categoriesIn(table, column, begin, end, &names[static_cast<size_t>(k)], out.index.data());
    });
    if (slices == 1) {
        out.names = std::move(names[0]);
        return out;
    }
    std::unordered_map<std::string_view, int> seen;
    std::vector<std::vector<int>> global(static_cast<size_t>(slices));  // each slice's index to the column's
    for (size_t k = 0; k < names.size(); ++k) {
        for (std::string_view text : names[k]) {
            const auto [at, fresh] = seen.try_emplace(text, static_cast<int>(out.names.size()));
            if (fresh) out.names.push_back(text);
            global[k].push_back(at->second);
        }
    }
    npParallelSlicesKept(rows, slices, [&](int k, size_t begin, size_t end) {
        const std::vector<int>& to = global[static_cast<size_t>(k)];
        for (size_t r = begin; r < end; ++r) out.index[r] = to[static_cast<size_t>(out.index[r])];
    });
    return out;
}

}  // namespace

namespace {

// The finite values' range (above zero when `log`), as any, min and max. A
// tie keeps the earlier value (-0 and 0 stay as they came), so ranges of
// consecutive slices joined in order give the range of all of them.
struct Range {
    bool any = false;
    double min = 0.0, max = 0.0;
    void add(double v) {
        min = any ? std::min(min, v) : v;
        max = any ? std::max(max, v) : v;
        any = true;
    }
};

}  // namespace

// The range of finite values (above zero on a log scale) into the key role:
// slices of a large list side by side.
void npRangeFind(std::span<const double> values, NPkeyRole* role) {
    const bool log = role->scale == NPscale::kLog;
    const int slices = npParallelSliceCount(values.size(), kNPnumbersPerThread);
    std::vector<Range> found(static_cast<size_t>(slices));
    npParallelSlicesKept(values.size(), slices, [&](int k, size_t begin, size_t end) {
        Range range;
        for (size_t i = begin; i < end; ++i) {
            const double v = values[i];
            if (std::isfinite(v) && !(log && v <= 0.0)) range.add(v);
        }
        found[static_cast<size_t>(k)] = range;
    });
    Range all;
    for (const Range& range : found) {
        if (!range.any) continue;
        all.add(range.min);
        all.add(range.max);
    }
    if (!all.any) return;
    role->min = all.min;
    role->max = all.max;
}

// `per_row` values belong to each row (the ring cells of a wide table).
NPchannel npChannelFromValues(const NPdataTable& table, std::span<const double> values, size_t per_row,
                              const std::string& role, const std::string& column, bool log,
                              std::vector<std::string>* notes) {
    NPchannel channel;
    channel.used = true;
    channel.key.role = role;
    channel.key.column = column;
    channel.key.scale = log ? NPscale::kLog : NPscale::kLinear;
    npRangeFind(values, &channel.key);
    channel.unit.resize(values.size());
    // Slices of values side by side for a large table; the first value not
    // above zero is the first slice's that has one.
    const int slices = npParallelSliceCount(values.size(), kNPnumbersPerThread);
    std::vector<NPtrouble> not_positive(static_cast<size_t>(slices));
    npParallelSlicesKept(values.size(), slices, [&](int k, size_t begin, size_t end) {
        for (size_t r = begin; r < end; ++r) {
            channel.unit[r] = npDataScaleUnit(channel.key, values[r]);
            if (log && std::isfinite(values[r]) && values[r] <= 0.0)
                not_positive[static_cast<size_t>(k)].add(table.row_number[r / per_row],
                                                         std::to_string(values[r]).c_str());
        }
    });
    NPtrouble first;
    for (NPtrouble& part : not_positive) first.join(std::move(part));
    npTroubleNote(table, first, column, "is not above zero on a log scale", notes);
    return channel;
}

NPchannel npChannelFromColumn(NPcolumnCache* cache, int column, NProle role, const NPdataMapping& mapping,
                              std::vector<std::string>* notes) {
    if (column < 0) return NPchannel{};
    const NPdataTable& table = cache->table;
    const std::string& name = table.names[static_cast<size_t>(column)];
    if (role == kNProleColor && !npColumnNumbers(cache, column).numeric()) {
        NPchannel channel;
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
    NPcolumnNumbers& numbers = npColumnNumbers(cache, column);
    if (!numbers.noted) npTroubleNote(table, numbers.text, name, "is not a number", notes);
    numbers.noted = true;
    return npChannelFromValues(table, numbers.value, 1, kNProleNames[role], name, mapping.log[role], notes);
}

NPrgb8 npChannelColor(const NPchannel& channel, size_t at) {
    if (!channel.category.empty()) {
        const int k = channel.category[at];
        if (k < 0) return npColorScaleMissing();
        const NPkeyCategory& c = channel.key.categories[static_cast<size_t>(k)];
        return {c.r, c.g, c.b};
    }
    return npColorScaleSequential(channel.unit[at]);
}

// --------------------------------------------------------------- trees and rings

namespace {

// Each tree's rows stably sorted by key_of(row): slices of trees side by side.
template <typename Key>
void treesSort(std::vector<NPtree>* trees, size_t rows, const Key& key_of) {
    npParallelSlicesKept(
        trees->size(), npParallelSliceCount(rows, kNPnumbersPerThread), [&](int, size_t begin, size_t end) {
            for (size_t t = begin; t < end; ++t) {
                std::vector<int>& tree = (*trees)[t].rows;
                std::stable_sort(tree.begin(), tree.end(), [&](int a, int b) { return key_of(a) < key_of(b); });
            }
        });
}

// Keys are read where they lie (numbers or category indices), so no list
// of keys is made for the sort.
void ringOrder(NPcolumnCache* cache, int column, std::vector<NPtree>* trees) {
    if (column < 0) return;
    const NPdataTable& table = cache->table;
    const auto rows = static_cast<size_t>(table.rows());
    if (const NPcolumnNumbers& numbers = npColumnNumbers(cache, column); numbers.numeric()) {
        // Missing values go last.
        treesSort(trees, rows, [&](int r) {
            const double v = numbers.value[static_cast<size_t>(r)];
            return std::isnan(v) ? HUGE_VAL : v;
        });
    } else {
        const Categories categories = categoriesOf(table, column);
        treesSort(trees, rows, [&](int r) { return categories.index[static_cast<size_t>(r)]; });
    }
}

}  // namespace

NPforest npForestBuild(NPcolumnCache* cache, const NPcolumnMapping& columns, std::vector<std::string>* notes) {
    const NPdataTable& table = cache->table;
    NPforest forest;
    const int rows = table.rows();
    if (!columns.rings.empty()) {
        forest.trees.resize(static_cast<size_t>(rows));
        for (int r = 0; r < rows; ++r) forest.trees[static_cast<size_t>(r)].rows = {r};
        const int listed = static_cast<int>(columns.rings.size());
        forest.rings_per_row = std::min(listed, kNPnodeChildMax);
        if (listed > kNPnodeChildMax) {
            notes->push_back(table.source + ": --rings lists " + std::to_string(listed) + " columns, a pin holds " +
                             std::to_string(kNPnodeChildMax) + "; the columns after " +
                             npTextQuote(table.names[static_cast<size_t>(columns.rings[kNPnodeChildMax - 1])]) +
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
    // Each tree's row list made once at its size.
    std::vector<int> sizes(forest.trees.size());
    for (int r = 0; r < rows; ++r) ++sizes[static_cast<size_t>(groups.index[static_cast<size_t>(r)])];
    for (size_t t = 0; t < sizes.size(); ++t)
        forest.trees[t].rows.reserve(static_cast<size_t>(std::min(sizes[t], kNPnodeChildMax)));
    for (int r = 0; r < rows; ++r) {
        NPtree& tree = forest.trees[static_cast<size_t>(groups.index[static_cast<size_t>(r)])];
        if (static_cast<int>(tree.rows.size()) < kNPnodeChildMax) {
            tree.rows.push_back(r);
        } else {
            ++tree.left_out;
        }
    }
    ringOrder(cache, columns.column[kNProleRing], &forest.trees);
    int full = 0, left = 0;
    const NPtree* first_full = nullptr;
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
        std::string note = table.source + " tree " + npTextQuote(std::string(forest.tree_names[first_index])) +
                           " has " + std::to_string(kNPnodeChildMax + first_full->left_out) + " rows, a pin holds " +
                           std::to_string(kNPnodeChildMax) + ": kept the first, left out " +
                           std::to_string(first_full->left_out);
        if (full > 1) note += " (" + std::to_string(left) + " rows of " + std::to_string(full) + " trees in all)";
        notes->push_back(note);
    }
    return forest;
}

int npForestRings(const NPforest& forest, const NPtree& tree) {
    return forest.rings_per_row > 0 ? forest.rings_per_row : static_cast<int>(tree.rows.size());
}
