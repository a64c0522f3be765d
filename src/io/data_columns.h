// Data columns: a data table's columns read for the import. Numbers are read
// once per column however many roles use them, with the first cell that is
// not one; a role's column becomes a channel (values on its scale, or text
// as categories in first-seen order); rows are grouped into trees and
// ordered into rings. Cells that cannot be read are gathered into one note
// per kind and column.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/big_block.h"
#include "io/data_mapping.h"
#include "scene/color_scale.h"
#include "scene/scene_key.h"

// The text between double quotes, as notes name cells and columns.
std::string npTextQuote(const std::string& text);

// Cells of one kind of trouble in one column: how many, and the first.
struct NPtrouble {
    int count = 0;
    int row = 0;
    std::string cell;
    void add(int file_row, const char* text) {
        if (count++ == 0) {
            row = file_row;
            cell = text;
        }
    }
    // Adds what a later part of the same cells held.
    void join(NPtrouble&& later) {
        if (later.count == 0) return;
        if (count == 0) {
            row = later.row;
            cell = std::move(later.cell);
        }
        count += later.count;
    }
};

// One note for the trouble, if there was any: the first cell, what is wrong
// with it and how many cells in all.
void npTroubleNote(const NPdataTable& table, const NPtrouble& trouble, const std::string& column, const char* what,
                   std::vector<std::string>* notes);

// One column read as numbers, once however many roles use it: NaN where a
// cell is missing or not a number.
struct NPcolumnNumbers {
    std::vector<double, NPbigAllocator<double>> value;
    int numbers = 0, texts = 0;
    NPtrouble text;  // the first cell that is not a number
    bool noted = false;
    bool numeric() const { return numbers > 0 && numbers >= texts; }
};

struct NPcolumnCache {
    const NPdataTable& table;
    char decimal;
    std::vector<std::unique_ptr<NPcolumnNumbers>> columns;
};

// The column's numbers, read on first use.
NPcolumnNumbers& npColumnNumbers(NPcolumnCache* cache, int column);

// Reads the numbers of every listed column not read yet (-1 entries and
// repeats are passed over) at once: for a large table in slices of rows on
// several threads, giving exactly what npColumnNumbers gives one by one.
void npColumnNumbersRead(NPcolumnCache* cache, std::span<const int> columns);

// The range of finite values (above zero on a log scale) into the key role.
void npRangeFind(std::span<const double> values, NPkeyRole* role);

// A role drawn from a numeric or a text column: its key entry and, per row,
// either a value on the scale or a category.
struct NPchannel {
    bool used = false;
    NPkeyRole key;
    std::vector<double, NPbigAllocator<double>> unit;  // per row: 0..1 on the scale, NaN when missing
    std::vector<int, NPbigAllocator<int>> category;    // per row, for a text colour column (-1 missing)
};

// A numeric channel of the values; `per_row` values belong to each row (the
// ring cells of a wide table).
NPchannel npChannelFromValues(const NPdataTable& table, std::span<const double> values, size_t per_row,
                              const std::string& role, const std::string& column, bool log,
                              std::vector<std::string>* notes);

// The role's channel from its column (unused for a column below zero): a
// colour column that is not numeric gives categories.
NPchannel npChannelFromColumn(NPcolumnCache* cache, int column, NProle role, const NPdataMapping& mapping,
                              std::vector<std::string>* notes);

// The colour of the channel's value at `at`.
NPrgb8 npChannelColor(const NPchannel& channel, size_t at);

// One tree: the rows it is made of (long tables) in ring order, or its one
// row (wide tables).
struct NPtree {
    std::vector<int> rows;
    int left_out = 0;
};

struct NPforest {
    std::vector<NPtree> trees;
    std::vector<std::string_view> tree_names;  // grouped trees: the tree value
    bool grouped = false;
    int rings_per_row = 0;  // wide tables: rings of every tree
    int ring_columns_left = 0;
};

// The table's rows as trees: one per row of a wide table or without a tree
// column, else one per tree value holding at most a pin's rings, each in ring
// order; rows and ring columns left out get a note.
NPforest npForestBuild(NPcolumnCache* cache, const NPcolumnMapping& columns, std::vector<std::string>* notes);

// The rings of the tree.
int npForestRings(const NPforest& forest, const NPtree& tree);
