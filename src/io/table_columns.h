// Node table columns: the 94 columns of a node table row, in file order, as
// one table of what each column holds, shared by the writer and the reader.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "io/number_text.h"
#include "scene/node.h"

constexpr int kNPtableColumns = 94;

// What a column holds in the node record.
enum class NPcolumnField : uint8_t {
    kInt,     // a 32-bit integer field, written "%d"
    kFloat,   // a float field, written "%f"
    kByte,    // a one-byte field, written "%d" as 0 to 255
    kParent,  // the parent's id, 0 for a root
};

struct NPtableColumn {
    uint16_t offset;  // of the field in NPnode
    NPcolumnField field;
    bool float_text;  // the reader takes the text as a float ("%f")
    bool copied;      // the reader copies the value into the node
};

namespace np_table_columns {

// Appends `count` consecutive fields of one kind starting at `offset`.
constexpr int add(std::array<NPtableColumn, kNPtableColumns>& columns, int at, size_t offset, NPcolumnField field,
                  int count, bool float_text, bool copied) {
    const size_t step = field == NPcolumnField::kByte ? 1 : 4;
    for (int k = 0; k < count; ++k) {
        columns[at + k] = {static_cast<uint16_t>(offset + k * step), field, float_text, copied};
    }
    return at + count;
}

constexpr std::array<NPtableColumn, kNPtableColumns> build() {
    using F = NPcolumnField;
    std::array<NPtableColumn, kNPtableColumns> c{};
    int at = 0;
    // The reader finds or creates the node from columns 1, 2, 5 and 6, and
    // ignores 3, 7 and 9: `data` and `child_list_id` carry the node's own id
    // in place of references, and children are counted again as they attach.
    at = add(c, at, offsetof(NPnode, id), F::kInt, 1, false, false);
    at = add(c, at, offsetof(NPnode, type), F::kInt, 1, false, false);
    at = add(c, at, offsetof(NPnode, id), F::kInt, 1, false, false);
    at = add(c, at, offsetof(NPnode, selected), F::kInt, 1, false, true);
    at = add(c, at, 0, F::kParent, 1, false, false);
    at = add(c, at, offsetof(NPnode, branch_level), F::kInt, 1, false, false);
    at = add(c, at, offsetof(NPnode, id), F::kInt, 1, false, false);
    at = add(c, at, offsetof(NPnode, child_index), F::kInt, 1, false, true);
    at = add(c, at, offsetof(NPnode, child_count), F::kInt, 1, false, false);
    at = add(c, at, offsetof(NPnode, channel), F::kInt, 12, false, true);
    at = add(c, at, offsetof(NPnode, rotate_vec), F::kFloat, 28, true, true);
    at = add(c, at, offsetof(NPnode, shader), F::kInt, 2, false, true);
    at = add(c, at, offsetof(NPnode, line_width), F::kFloat, 3, true, true);
    at = add(c, at, offsetof(NPnode, color_index), F::kInt, 1, false, true);
    at = add(c, at, offsetof(NPnode, color), F::kByte, 5, false, true);
    at = add(c, at, offsetof(NPnode, texture_id), F::kInt, 1, false, true);
    at = add(c, at, offsetof(NPnode, hide), F::kByte, 2, false, true);
    at = add(c, at, offsetof(NPnode, topo), F::kInt, 5, false, true);
    at = add(c, at, offsetof(NPnode, trigger_hi), F::kByte, 6, false, true);
    at = add(c, at, offsetof(NPnode, limit_hi), F::kFloat, 9, true, true);
    // proximity_mode and segments are written as integers but read as floats.
    at = add(c, at, offsetof(NPnode, proximity_mode), F::kByte, 3, true, true);
    at = add(c, at, offsetof(NPnode, segments), F::kInt, 3, true, true);
    at = add(c, at, offsetof(NPnode, value), F::kInt, 4, false, true);
    at = add(c, at, offsetof(NPnode, size), F::kInt, 1, false, false);
    return at == kNPtableColumns ? c : std::array<NPtableColumn, kNPtableColumns>{};
}

}  // namespace np_table_columns

constexpr std::array<NPtableColumn, kNPtableColumns> kNPtableColumnList = np_table_columns::build();
static_assert(kNPtableColumnList[kNPtableColumns - 1].offset == offsetof(NPnode, size),
              "the column list must fill all 94 columns and end with size");

// The layout the column list relies on: each vector's components follow one
// another, and runs of fields listed as one block are adjacent in NPnode.
static_assert(offsetof(NPnode, interval) + sizeof(NPintXYZ) == offsetof(NPnode, rotate_vec));
static_assert(offsetof(NPnode, channel) + 4 * sizeof(NPintXYZ) == offsetof(NPnode, rotate_vec));
static_assert(offsetof(NPnode, rotate_vec) + sizeof(NPfloatXYZS) + 8 * sizeof(NPfloatXYZ) == offsetof(NPnode, shader));
static_assert(offsetof(NPnode, geometry) == offsetof(NPnode, shader) + 4);
static_assert(offsetof(NPnode, ratio) == offsetof(NPnode, line_width) + 8);
static_assert(offsetof(NPnode, color_fade) == offsetof(NPnode, color) + 4);
static_assert(offsetof(NPnode, freeze) == offsetof(NPnode, hide) + 1);
static_assert(offsetof(NPnode, auto_zoom) == offsetof(NPnode, topo) + 8);
static_assert(offsetof(NPnode, trigger_lo) == offsetof(NPnode, trigger_hi) + 3);
static_assert(offsetof(NPnode, proximity) == offsetof(NPnode, limit_hi) + 24);
static_assert(offsetof(NPnode, record_id) == offsetof(NPnode, value) + 12);

// The longest row the writer can make: every column at its widest text (an
// integer's 11 characters, a float's kNPfixed6TextMax, a byte's 3), the 93
// commas and the CR LF.
constexpr size_t npTableRowTextMax() {
    size_t length = (kNPtableColumns - 1) + 2;
    for (const NPtableColumn& column : kNPtableColumnList) {
        switch (column.field) {
            case NPcolumnField::kFloat: length += kNPfixed6TextMax; break;
            case NPcolumnField::kByte: length += 3; break;
            default: length += kNPintTextMax; break;
        }
    }
    return length;
}

// The largest node table the store can hold: a header (under 4 KB, a
// version-1 table's leading line break included) and one row of the longest
// kind for every id. A larger file is refused before it is read.
constexpr uint64_t kNPtableFileMax = 4096 + uint64_t{kNPnodeMax - 1} * npTableRowTextMax();
