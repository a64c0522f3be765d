// Data mapping: finding role columns by name or number, the ring list of a
// wide table, the automatic mapping, the reproducing command line and the
// value scales.
#include "io/data_mapping.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_set>

namespace {

// The cast to unsigned char matters: tolower is undefined for negative values, which bytes above
// 127 become where char is signed.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A column by exact name, else by a 1-based number; -1 for neither.
int columnOf(const NPdataTable& table, std::string_view text) {
    // Names are tried before numbers, so a header that reads "2020" is found as that column and
    // not as number 2020. When two headers are equal the first one wins, and the later one can be
    // reached by its number.
    for (int c = 0; c < table.columns(); ++c)
        if (table.names[static_cast<size_t>(c)] == text) return c;
    // Nine digits reach at most 999999999, which fits an int, so the sum below cannot overflow.
    if (text.empty() || text.size() > 9) return -1;
    int number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        number = number * 10 + (c - '0');
    }
    // Users count from 1 and the code from 0: "3" gives index 2, while "0" or a number past the
    // last column gives -1.
    return number >= 1 && number <= table.columns() ? number - 1 : -1;
}

std::string columnList(const NPdataTable& table) {
    std::string list;
    for (const std::string& name : table.names) list += (list.empty() ? "" : ", ") + name;
    return list;
}

// Appends the columns of one item of a ring list: a column, or a range
// FIRST-LAST of columns in file order.
bool ringItem(const NPdataTable& table, std::string_view item, std::vector<int>* rings) {
    // The whole item is tried first, so a header with a dash in it, such as pm2-5, is taken as one
    // column and not as a range.
    if (const int column = columnOf(table, item); column >= 0) {
        rings->push_back(column);
        return true;
    }
    // Names may hold dashes themselves, so each dash is tried as the separator in turn: "a-b-c" is
    // split into "a" and "b-c", then into "a-b" and "c". The first split whose two ends are
    // columns in file order wins; "2-4" appends indexes 1, 2 and 3.
    for (size_t dash = item.find('-'); dash != std::string_view::npos; dash = item.find('-', dash + 1)) {
        const int first = columnOf(table, item.substr(0, dash));
        const int last = columnOf(table, item.substr(dash + 1));
        // The second test covers both an unknown last column (-1) and a backward range such as
        // "5-3", since first is at least 0 by then.
        if (first < 0 || last < first) continue;
        for (int c = first; c <= last; ++c) rings->push_back(c);
        return true;
    }
    return false;
}

// The name is one of `names`, or ends in one after "_", "." or a space
// (centroid_lat, Station Longitude).
bool nameIs(const std::string& name, std::initializer_list<const char*> names) {
    const std::string low = lower(name);
    for (const char* n : names) {
        const size_t length = std::strlen(n);
        if (low == n) return true;
        // The size test keeps the index of the character before the suffix in range. For
        // "centroid_lat" and "lat" that is index 12 - 3 - 1 = 8, the underscore; "flat" is refused
        // because an "f" stands there.
        if (low.size() > length && low.ends_with(n) && std::strchr("_. ", low[low.size() - length - 1])) return true;
    }
    return false;
}

// Positive values that span this many decades or more get a log scale.
constexpr double kNPlogSpan = 1000.0;

// Decides whether a log scale suits a column. Cells that are not numbers are skipped, but a single
// zero or negative value rules the scale out, as it has no logarithm.
bool spansDecades(const NPdataTable& table, int column, char decimal) {
    double low = HUGE_VAL, high = 0.0;
    for (int r = 0; r < table.rows(); ++r) {
        double value;
        if (!npDataNumber(table.cell(r, column), decimal, &value)) continue;
        if (value <= 0.0) return false;
        low = std::min(low, value);
        high = std::max(high, value);
    }
    // Values from 2 to 2000 just qualify (2000 >= 2 * 1000). A column without numbers leaves low
    // infinite and high 0, which gives false.
    return high >= low * kNPlogSpan;
}

// Shell quoting for the printed command line: plain words stay as they are.
std::string shellWord(const std::string& word) {
    // An empty word is not plain: it must come out as '' or the shell would drop the argument.
    bool plain = !word.empty();
    for (char c : word)
        plain = plain && (std::isalnum(static_cast<unsigned char>(c)) ||
                          std::string_view("_-./,:+%@").find(c) != std::string_view::npos);
    if (plain) return word;
    std::string out = "'";
    // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote
    // and opens them again: it's becomes 'it'\''s'.
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Missing cells are skipped, or two blanks would count as a repeated value. The set holds views
// into the table's text, so the table must stay unchanged while it is in use.
bool hasRepeats(const NPdataTable& table, int column) {
    std::unordered_set<std::string_view> seen;
    for (int r = 0; r < table.rows(); ++r) {
        const char* cell = table.cell(r, column);
        if (npDataMissing(cell)) continue;
        if (!seen.insert(cell).second) return true;
    }
    return false;
}

}  // namespace

// The url and the read options are left out of the test: a mapping with just a decimal mark or a
// row limit still counts as empty.
bool npDataMappingEmpty(const NPdataMapping& mapping) {
    for (int r = 0; r < kNProleCount; ++r)
        if (!mapping.role[r].empty() || mapping.log[r]) return false;
    return mapping.rings.empty();
}

int npDataColumnFind(const NPdataTable& table, const std::string& text, const char* option, std::string* error) {
    const int column = columnOf(table, text);
    if (column < 0) {
        *error =
            table.source + " has no column \"" + text + "\" (" + option + "); its columns are: " + columnList(table);
    }
    return column;
}

// Columns are looked up first and combinations checked after, so a misspelt name is reported
// before a clash of roles. A false return can leave later entries of `columns` unwritten; use them
// only after true.
bool npDataMappingResolve(const NPdataTable& table, const NPdataMapping& mapping, NPcolumnMapping* columns,
                          std::string* error) {
    for (int r = 0; r < kNProleCount; ++r) {
        columns->column[r] = -1;
        if (mapping.role[r].empty()) continue;
        const std::string option = std::string("--") + kNProleNames[r];
        columns->column[r] = npDataColumnFind(table, mapping.role[r], option.c_str(), error);
        if (columns->column[r] < 0) return false;
    }
    columns->rings.clear();
    if (!mapping.rings.empty()) {
        std::string_view list = mapping.rings;
        // The whole text may itself be one column's name (a comma in a header).
        if (const int whole = columnOf(table, list); whole >= 0) {
            columns->rings.push_back(whole);
        } else {
            // The bound includes list.size() so that a trailing comma yields one last empty item,
            // which is refused like an unknown column. "1,3-4" gives indexes 0, 2 and 3; the order
            // of the list is kept, and a column listed twice stays twice.
            for (size_t start = 0; start <= list.size();) {
                const size_t comma = std::min(list.find(',', start), list.size());
                const std::string_view item = list.substr(start, comma - start);
                if (!ringItem(table, item, &columns->rings)) {
                    *error = table.source + " has no column or range \"" + std::string(item) +
                             "\" (--rings); its columns are: " + columnList(table);
                    return false;
                }
                start = comma + 1;
            }
        }
    }
    const int* c = columns->column;
    const auto given = [&](NProle role) { return c[role] >= 0; };
    if (given(kNProleLat) != given(kNProleLon)) {
        *error = std::string("--lat and --lon go together: give both or neither");
        return false;
    }
    if (given(kNProleX) != given(kNProleY)) {
        *error = std::string("--x and --y go together: give both or neither");
        return false;
    }
    if (given(kNProleLat) && given(kNProleX)) {
        *error = std::string("--lat/--lon and --x/--y place trees both ways: give one pair");
        return false;
    }
    // Thickness, label and id are still allowed beside a ring list.
    if (!columns->rings.empty()) {
        for (NProle role : {kNProleTree, kNProleRing, kNProleSize, kNProleColor}) {
            if (given(role)) {
                *error =
                    std::string("--") + kNProleNames[role] +
                    " cannot go with --rings: in a wide table each row is a tree and its cells drive size and colour";
                return false;
            }
        }
    }
    return true;
}

bool npDataColumnNumeric(const NPdataTable& table, int column, char decimal) {
    int numbers = 0, texts = 0;
    for (int r = 0; r < table.rows(); ++r) {
        const char* cell = table.cell(r, column);
        if (npDataMissing(cell)) continue;
        double value;
        (npDataNumber(cell, decimal, &value) ? numbers : texts) += 1;
    }
    // A tie counts as numeric: three numbers and three words pass, two numbers and three words do
    // not. A column with nothing but missing cells is not numeric.
    return numbers > 0 && numbers >= texts;
}

// Expects a mapping without roles but with its decimal mark set, since that decides which cells
// are numbers. The steps run in order of priority, each marking its column as used. With columns
// site (repeated words), year, height and width (numbers), the result is tree=site, ring=year,
// size=height, color=width.
void npDataMappingAuto(const NPdataTable& table, NPdataMapping* mapping) {
    const char decimal = mapping->read.decimal;
    std::vector<bool> numeric(static_cast<size_t>(table.columns()));
    std::vector<bool> used(numeric.size());
    for (int c = 0; c < table.columns(); ++c) numeric[static_cast<size_t>(c)] = npDataColumnNumeric(table, c, decimal);
    const auto take = [&](NProle role, int column) {
        mapping->role[role] = table.names[static_cast<size_t>(column)];
        used[static_cast<size_t>(column)] = true;
    };
    // File order decides between several matches, not the order of `names`. Text columns are
    // passed over, so a column named id that holds words is not taken.
    const auto findNamed = [&](std::initializer_list<const char*> names) {
        for (int c = 0; c < table.columns(); ++c)
            if (numeric[static_cast<size_t>(c)] && !used[static_cast<size_t>(c)] &&
                nameIs(table.names[static_cast<size_t>(c)], names))
                return c;
        return -1;
    };
    for (int c = 0; c < table.columns(); ++c) {
        if (!numeric[static_cast<size_t>(c)] && hasRepeats(table, c)) {
            take(kNProleTree, c);
            break;
        }
    }
    const int lat = findNamed({"lat", "latitude"});
    const int lon = findNamed({"lon", "lng", "long", "longitude"});
    // Nothing is taken until both halves are found, because npDataMappingResolve refuses half a
    // pair. A lone lat column stays free and may still become size or colour.
    if (lat >= 0 && lon >= 0) {
        take(kNProleLat, lat);
        take(kNProleLon, lon);
    } else {
        const int x = findNamed({"x"});
        const int y = findNamed({"y"});
        if (x >= 0 && y >= 0 && x != y) {
            take(kNProleX, x);
            take(kNProleY, y);
        }
    }
    if (const int id = findNamed({"id"}); id >= 0) take(kNProleId, id);
    // Ring order has a meaning just where several rows share a tree. It is claimed before size and
    // colour, which would otherwise take a year column as a measurement.
    if (!mapping->role[kNProleTree].empty()) {
        if (const int ring = findNamed({"year", "month", "day", "date", "time"}); ring >= 0) take(kNProleRing, ring);
    }
    for (NProle role : {kNProleSize, kNProleColor}) {
        for (int c = 0; c < table.columns(); ++c) {
            if (numeric[static_cast<size_t>(c)] && !used[static_cast<size_t>(c)]) {
                take(role, c);
                mapping->log[role] = spansDecades(table, c, decimal);
                break;
            }
        }
    }
    // Trees of one row are named by the first other text column; grouped
    // trees are named by their value and rings by the ring column.
    if (!mapping->role[kNProleTree].empty()) return;
    for (int c = 0; c < table.columns(); ++c) {
        // Without a tree, no text column has a repeated value, so the first one can tell the rows
        // apart.
        if (!numeric[static_cast<size_t>(c)] && !used[static_cast<size_t>(c)]) {
            take(kNProleLabel, c);
            break;
        }
    }
}

// Settings at their defaults are left out. A size column "height" on a log scale gives: quor
// import 'my data.csv' --size height --log size -o out.
std::string npDataMappingCommand(const NPdataMapping& mapping, const std::string& source, const std::string& output) {
    std::string line = "quor import " + shellWord(source);
    for (int r = 0; r < kNProleCount; ++r)
        if (!mapping.role[r].empty()) line += std::string(" --") + kNProleNames[r] + " " + shellWord(mapping.role[r]);
    if (!mapping.rings.empty()) line += " --rings " + shellWord(mapping.rings);
    for (int r = 0; r < kNProleCount; ++r)
        if (mapping.log[r]) line += std::string(" --log ") + kNProleNames[r];
    if (mapping.read.decimal != '.')
        line += std::string(" --decimal ") + shellWord(std::string(1, mapping.read.decimal));
    if (mapping.read.limit > 0) line += " --limit " + std::to_string(mapping.read.limit);
    if (!mapping.url.empty()) line += " --url " + shellWord(mapping.url);
    return line + " -o " + shellWord(output);
}

double npDataScaleUnit(const NPkeyRole& role, double value) {
    if (!std::isfinite(value)) return NAN;
    double low = role.min, high = role.max;
    if (role.scale == NPscale::kLog) {
        // A minimum at or below zero has no logarithm either, so it makes the whole log scale
        // unusable, whatever the value.
        if (value <= 0.0 || low <= 0.0) return NAN;
        value = std::log10(value);
        low = std::log10(low);
        high = std::log10(high);
    }
    // Tested before the division, which would be by zero for a range of one value.
    if (high <= low) return 0.5;
    const double t = (value - low) / (high - low);
    // Values outside the range are held at its ends. With a range of 1 to 1000, the value 10 lands
    // at 1/3 on a log scale and near 0.009 on a linear one.
    return t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
}
