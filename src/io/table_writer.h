// Node table writer: formats the scene as a node table, the header generated
// from the node map and one row per node, each root followed by its subtree.
#pragma once

#include <cstddef>
#include <vector>

#include "io/text_buffer.h"
#include "scene/state.h"

// Appends the header line (94 column names, CR LF) to the buffer. Returns its
// length, or 0 when the buffer cannot grow (the buffer is then unchanged).
size_t npMapWriteHeader(NPstate* state, NPtextBuffer* buffer);

// Appends the node's row (94 fields, CR LF) to the buffer. Returns its length,
// or 0 when the buffer cannot grow.
size_t npNodeWriteRow(const NPnode* node, NPtextBuffer* buffer);

// Lists the table's rows in file order: every root in root_list order, each
// followed by its subtree in pre-order. False when memory ran out.
bool npMapRowOrder(NPstate* state, std::vector<const NPnode*>* rows);

// Empties the buffer and writes the whole table into it: the header, then
// every root in root_list order, each followed by its subtree in pre-order.
// Returns the table's length, or 0 when memory ran out.
size_t npMapWrite(NPstate* state, NPtextBuffer* buffer);
