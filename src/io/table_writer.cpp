// Node table writer: the header generated from the node map, the rows with
// their "%d" and "%f" conversions (locale free, byte-identical to printf),
// and the walk that lists each root before its subtree. Every line ends in
// CR LF, written out here since a Linux stream translates nothing.
#include "io/table_writer.h"

#include <cstring>
#include <new>

#include "io/number_text.h"
#include "io/table_columns.h"

namespace {

// Longest row: every column at its longest text, the commas and CR LF.
constexpr size_t kRowMax = kNPtableColumns * (kNPfixed6TextMax + 1) + 2;

// Element-type codes of the data map that are written one column per component.
const char* componentSuffixes(int element_type) {
    switch (element_type) {
        case 16:
        case 18:
        case 21: return "xyz";  // NPboolXYZ, NPintXYZ, NPfloatXYZ
        case 17:
        case 23: return "xyzs";  // NPboolXYZS, NPfloatXYZS
        case 26: return "rgb";   // NPfloatRGB
        case 25:
        case 27: return "rgba";  // NPubyteRGBA, NPfloatRGBA
        default: return "";
    }
}

char* appendText(char* out, const char* text) {
    const size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    return out + length;
}

}  // namespace

size_t npMapWriteHeader(NPstate* state, NPtextBuffer* buffer) {
    size_t length = 2;
    for (int e = 0; e < kNPnodeMapCount; ++e) {
        length += (std::strlen(state->node_map[e].name) + 3) * 4;
    }
    if (!npTextBufferReserve(buffer, length)) return 0;
    char* const start = buffer->data + buffer->length;
    char* out = start;
    for (int e = 0; e < kNPnodeMapCount; ++e) {
        const NPmapEntry& entry = state->node_map[e];
        const char* suffix = componentSuffixes(entry.element_type);
        do {
            if (out != start) *out++ = ',';
            out = appendText(out, entry.name);
            if (*suffix) {
                *out++ = '_';
                *out++ = *suffix++;
            }
        } while (*suffix);
    }
    *out++ = '\r';
    *out++ = '\n';
    buffer->length += static_cast<size_t>(out - start);
    return static_cast<size_t>(out - start);
}

size_t npNodeWriteRow(const NPnode* node, NPtextBuffer* buffer) {
    if (!npTextBufferReserve(buffer, kRowMax)) return 0;
    const char* const record = reinterpret_cast<const char*>(node);
    char* const start = buffer->data + buffer->length;
    char* out = start;
    for (const NPtableColumn& column : kNPtableColumnList) {
        switch (column.field) {
            case NPcolumnField::kInt: {
                int value;
                std::memcpy(&value, record + column.offset, sizeof value);
                out = npFormatInt(out, value);
                break;
            }
            case NPcolumnField::kFloat: {
                float value;
                std::memcpy(&value, record + column.offset, sizeof value);
                out = npFormatFixed6(out, value);
                break;
            }
            case NPcolumnField::kByte: out = npFormatInt(out, static_cast<uint8_t>(record[column.offset])); break;
            case NPcolumnField::kParent: out = npFormatInt(out, node->parent_id ? node->parent_id->id : 0); break;
        }
        *out++ = ',';
    }
    out[-1] = '\r';
    *out++ = '\n';
    buffer->length += static_cast<size_t>(out - start);
    return static_cast<size_t>(out - start);
}

bool npMapRowOrder(NPstate* state, std::vector<const NPnode*>* rows) {
    rows->clear();
    // Pre-order with an explicit stack, so a chain as deep as the store
    // allows costs heap, not call stack. Children go on in reverse so the
    // first child comes off first; the root's own row is listed once, as
    // the root, and below it only nodes of branch level 1 or more.
    try {
        rows->reserve(static_cast<size_t>(state->node_count));
        std::vector<const NPnode*> pending;
        for (int r = 0; r < state->root_count; ++r) {
            const NPnode* root = state->root_list[r];
            rows->push_back(root);
            pending.push_back(root);
            while (!pending.empty()) {
                const NPnode* node = pending.back();
                pending.pop_back();
                if (node != root && node->branch_level >= 1) rows->push_back(node);
                for (int c = node->child_count - 1; c >= 0; --c) {
                    if (node->child_list_id[c]) pending.push_back(node->child_list_id[c]);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

size_t npMapWrite(NPstate* state, NPtextBuffer* buffer) {
    buffer->length = 0;
    std::vector<const NPnode*> rows;
    if (!npMapRowOrder(state, &rows) || !npMapWriteHeader(state, buffer)) return 0;
    for (const NPnode* node : rows) {
        if (!npNodeWriteRow(node, buffer)) return 0;
    }
    return buffer->length;
}
