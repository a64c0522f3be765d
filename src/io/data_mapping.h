// Data mapping: which column of a data table drives which role of the scene
// (tree, ring order, position, size, colour, thickness, label, record id),
// how a role's column is named (a header or a 1-based number), the automatic
// mapping for a table given without roles, the command line that reproduces
// a mapping, and the scales that turn values into sizes and colours.
#pragma once

#include <string>
#include <vector>

#include "io/data_reader.h"
#include "scene/scene_key.h"

enum NProle : int {
    kNProleTree,
    kNProleRing,
    kNProleLat,
    kNProleLon,
    kNProleX,
    kNProleY,
    kNProleSize,
    kNProleColor,
    kNProleThickness,
    kNProleLabel,
    kNProleId,
    kNProleCount
};

// Role names as options and key files spell them (--tree, "tree").
constexpr const char* kNProleNames[kNProleCount] = {"tree", "ring",  "lat",       "lon",   "x", "y",
                                                    "size", "color", "thickness", "label", "id"};

// What the user asked for, as given.
struct NPdataMapping {
    std::string role[kNProleCount];  // a column name or number; empty for none
    bool log[kNProleCount] = {};     // --log ROLE: a logarithmic scale
    std::string rings;               // --rings COLS: a wide table's ring columns
    std::string url;                 // --url TEMPLATE: the record page, {id} for the record id
    NPdataOptions read;              // decimal mark and row limit
};

// The mapping with every column found: an index, or -1 for a role not used.
struct NPcolumnMapping {
    int column[kNProleCount];
    std::vector<int> rings;
};

// Documented ranges of the visual roles: ring scale for size, tube ratio for
// thickness; positions of --x/--y fill the grid's middle kNPdataFitHalf each
// way from the centre, keeping the data's aspect.
constexpr double kNPdataSizeMin = 0.3, kNPdataSizeMax = 1.5;
constexpr double kNPdataThicknessMin = 0.03, kNPdataThicknessMax = 0.3;
constexpr double kNPdataFitHalf = 120.0;

// True when no role, ring list or log scale was given.
bool npDataMappingEmpty(const NPdataMapping& mapping);

// The column named `text` (an exact header name first, then a 1-based
// number); -1 with the error line (the file, the name and the real columns)
// when there is none.
int npDataColumnFind(const NPdataTable& table, const std::string& text, const char* option, std::string* error);

// Resolves every role and the ring list; false with one line naming the
// first option whose column does not exist or whose roles do not go together.
bool npDataMappingResolve(const NPdataTable& table, const NPdataMapping& mapping, NPcolumnMapping* columns,
                          std::string* error);

// True when at least half of the column's present cells are numbers (and
// one is): a stray word in a column of numbers is a missing value, while a
// column of words is text.
bool npDataColumnNumeric(const NPdataTable& table, int column, char decimal);

// The automatic mapping: the first text column with repeated values is the
// tree; columns named lat/latitude and lon/lng/long/longitude (or x and y,
// also as the end of a name: centroid_lat) give positions; a column named id
// gives record ids; with a tree, a numeric column named year, month, day,
// date or time orders the rings; the first other numeric columns are size,
// then colour, each on a log scale when its values are all above zero and
// span three decades; without a tree the first other text column labels.
void npDataMappingAuto(const NPdataTable& table, NPdataMapping* mapping);

// The `quor import` command line that reproduces the mapping.
std::string npDataMappingCommand(const NPdataMapping& mapping, const std::string& source, const std::string& output);

// A value's place on a role's scale, 0 at the range's minimum and 1 at its
// maximum (the midpoint when the range is one value); NaN for a missing
// value or, on a log scale, one that is not above zero.
double npDataScaleUnit(const NPkeyRole& role, double value);
