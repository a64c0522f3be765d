// Fuzz target for the data table reader and the import: any bytes read as a
// data table must give cells that lie inside the text and end there, and,
// imported into the start-up scene with the automatic mapping, a forest
// (every live node reached once from a root); once the new trees are
// deleted, exactly the seven start-up nodes are left. The first byte picks
// the decimal mark.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    NPstate* state = npFuzzState();
    NPdataMapping mapping;
    mapping.read.decimal = data[0] & 1 ? ',' : '.';
    NPdataTable table;
    std::string error;
    if (!npDataRead(&table, "fuzz.csv", reinterpret_cast<const char*>(data + 1), size - 1, mapping.read, &error))
        return 0;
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
