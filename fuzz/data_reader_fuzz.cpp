// Fuzz target for the data table reader and the import: any bytes read as a
// data table must give cells that lie inside the text and end there, and,
// imported into the start-up scene with the automatic mapping, a forest
// (every live node reached once from a root); once the new trees are
// deleted, exactly the seven start-up nodes are left. The same bytes read
// in slices side by side give the same table, or the same error. The first
// byte picks the decimal mark.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_scene.h"
#include "io/data_import.h"
#include "scene/node_store.h"
#include "scene/state.h"

namespace {

void checkCells(const NPdataTable& table) {
    if (table.cells.size() != static_cast<size_t>(table.rows()) * static_cast<size_t>(table.columns()))
        __builtin_trap();
    for (uint32_t offset : table.cells) {
        if (offset > table.length) __builtin_trap();
        if (!std::memchr(table.text.data() + offset, '\0', table.length + 1 - offset)) __builtin_trap();
    }
}

// The table read in slices holds what the one-pass read holds.
void checkSlices(const NPdataTable& once, bool read, const std::string& error, const char* text, size_t length,
                 const NPdataOptions& options) {
    NPdataTable sliced;
    std::string sliced_error;
    if (npDataReadInSlices(&sliced, "fuzz.csv", text, length, options, 3, &sliced_error) != read) __builtin_trap();
    if (sliced_error != error || sliced.notes != once.notes || sliced.rows_in_file != once.rows_in_file ||
        sliced.row_number != once.row_number || sliced.names != once.names || sliced.cells.size() != once.cells.size())
        __builtin_trap();
    for (size_t i = 0; i < once.cells.size(); ++i)
        if (std::strcmp(sliced.text.data() + sliced.cells[i], once.text.data() + once.cells[i]) != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    NPstate* state = npFuzzState();
    NPdataMapping mapping;
    mapping.read.decimal = data[0] & 1 ? ',' : '.';
    NPdataTable table;
    std::string error;
    const char* const text = reinterpret_cast<const char*>(data + 1);
    const bool read = npDataRead(&table, "fuzz.csv", text, size - 1, mapping.read, &error);
    checkSlices(table, read, error, text, size - 1, mapping.read);
    if (!read) return 0;
    checkCells(table);
    npDataMappingAuto(table, &mapping);
    NPsceneKey key;
    std::vector<std::string> notes;
    npDataImport(state, &table, mapping, "fuzz.scene.csv", &key, &notes, &error);
    if (npFuzzReachable(state, false) != state->node_count) __builtin_trap();
    while (state->root_count > kNProotFirstPin) {
        state->active_root_index = state->root_count - 1;
        npNodeDelete(state, state->root_list[state->root_count - 1]);
    }
    if (state->node_count != 7) __builtin_trap();
    return 0;
}
