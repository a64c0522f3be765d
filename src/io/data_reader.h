// Data table reader: an ordinary CSV table (RFC 4180 quoting, a UTF-8 byte
// order mark, CR LF or LF, comma, semicolon or tab found from the header)
// read into one block of text and a grid of cells pointing into it. Numbers
// are read without the process locale, with a point or a decimal comma.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "io/big_block.h"

struct NPdataOptions {
    char decimal = '.';  // '.' or ','
    int limit = 0;       // read at most this many data rows; 0 for all
};

// A table in memory. The text is the file's bytes, unquoted in place, each
// cell ending with a zero byte; `cells` holds, row after row, the offset of
// every cell in the text.
struct NPdataTable {
    std::string source;                            // the file name messages use
    std::vector<char, NPbigAllocator<char>> text;  // length bytes and a zero byte
    size_t length = 0;
    char delimiter = ',';
    std::vector<std::string> names;                         // the header, one name per column
    std::vector<uint32_t, NPbigAllocator<uint32_t>> cells;  // rows() * columns() offsets
    std::vector<int, NPbigAllocator<int>> row_number;       // each kept row's number in the file, 1 first
    int rows_in_file = 0;                                   // data rows seen, left-out ones included
    std::vector<std::string> notes;                         // rows left out and other things the user must hear

    int columns() const { return static_cast<int>(names.size()); }
    int rows() const { return static_cast<int>(row_number.size()); }
    const char* cell(int row, int column) const {
        return text.data() + cells[static_cast<size_t>(row) * names.size() + static_cast<size_t>(column)];
    }
};

// Largest table read: cells are 32-bit offsets into the text.
constexpr size_t kNPdataTextMax = size_t{0xFFFFFFF0};

// Reads the table from `text` (copied). Rows whose field count differs from
// the header's are left out and counted in one note each kind. Returns false
// with one line in `error` (naming the source, and the row and column where
// there is one) for an empty file, a header without rows, bytes that are not
// text, an unclosed quote or a table past kNPdataTextMax.
bool npDataRead(NPdataTable* table, const std::string& source, const char* text, size_t length,
                const NPdataOptions& options, std::string* error);

// npDataRead with the rows cut at line breaks into `slices` parts that are
// read side by side and joined; the table is the same for every count. One
// part is read when slices is below 2, with a limit, or when the rows hold
// a quote character. npDataRead picks the count from the text's size.
bool npDataReadInSlices(NPdataTable* table, const std::string& source, const char* text, size_t length,
                        const NPdataOptions& options, int slices, std::string* error);

// A slice is worth a thread of its own from this many bytes on.
constexpr size_t kNPdataSliceBytes = size_t{1} << 20;

// Reads the file at `path` whole and then as npDataRead; `source` names it in
// messages. An unreadable file fails with the system's reason.
bool npDataReadFile(NPdataTable* table, const std::string& path, const std::string& source,
                    const NPdataOptions& options, std::string* error);

// True for an empty cell or one that says NA, NaN or null (any case).
bool npDataMissing(const char* cell);

// Reads a cell as a number: spaces around it are allowed, the whole rest must
// be a finite decimal number with `decimal` as its point. False for anything
// else (missing cells included).
bool npDataNumber(const char* cell, char decimal, double* value);

inline constexpr double kNPpowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// npDataNumber's first try, inline for loops over many cells: a plain
// decimal of at most 15 digits (a sign, digits, one point, spaces after).
// The digits and the power of ten are exact doubles, so one division rounds
// correctly, as a full conversion would. False for anything else (spaces
// before it too), which npDataNumber then reads in full.
inline bool npDataShortDecimal(const char* at, char decimal, double* value) {
    const bool negative = *at == '-';
    if (negative || *at == '+') ++at;
    uint64_t digits = 0;
    int count = 0, scale = 0;
    bool point = false;
    for (;; ++at) {
        const char c = *at;
        if (c >= '0' && c <= '9') {
            digits = digits * 10 + static_cast<uint64_t>(c - '0');
            scale += point;
            if (++count > 15) return false;
        } else if (c == decimal && !point) {
            point = true;
        } else {
            break;
        }
    }
    while (*at == ' ') ++at;
    if (*at != '\0' || count == 0) return false;
    const double magnitude = static_cast<double>(digits) / kNPpowersOfTen[scale];
    *value = negative ? -magnitude : magnitude;
    return true;
}
