// Node table reader: merges a node table into the running scene. Rows are
// scanned from their own line only with locale-free conversions; rows of the
// permanent start-up nodes update those nodes, every other row makes a new
// node; orphans (rows whose parent comes later) are attached after the last
// row, never into a loop, and any that cannot be attached are deleted.
//
// Sections: row scanning, finding and entering nodes, orphans and branch
// levels, version-1 conversion, the whole table.
#include "io/table_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "io/number_text.h"
#include "io/table_columns.h"
#include "io/text_buffer.h"
#include "io/textures.h"
#include "scene/degrees.h"
#include "scene/geometry_ids.h"
#include "scene/node_store.h"
#include "scene/selection.h"

namespace {

NPnode* nodeById(const NPstate* state, int node_id) {
    return node_id > 0 && node_id < kNPnodeMax ? state->node_by_id[node_id] : nullptr;
}

bool fileIdInRange(int file_id) { return file_id >= 0 && file_id <= kNPorphanMax; }

// The node entered for a file id, or none (also for an id out of range).
NPnode* mapLookup(const NPstate* state, int file_id) {
    return fileIdInRange(file_id) ? nodeById(state, state->id_map[file_id]) : nullptr;
}

// A float cut toward zero; 0 when it does not fit an int (nan included).
int truncToInt(float value) {
    const double wide = value;
    return wide > -2147483649.0 && wide < 2147483648.0 ? static_cast<int>(wide) : 0;
}

// Deletes an orphan that cannot join a tree, with its subtree, so that no
// node lives outside every tree (never drawn, saved or deletable).
void dropOrphan(NPstate* state, NPtableLoad* load, NPnode* orphan, int file_id) {
    const int node_id = orphan->id;
    if (npLoadLineShow(&load->report, NPloadLine::kOrphanDropped))
        npNodeDelete(state, orphan);
    else
        npNodeDeleteSilently(state, orphan);
    if (fileIdInRange(file_id) && state->id_map[file_id] == node_id) state->id_map[file_id] = 0;
}

// npNodeNew for a row, refusing in constant time: once the store is full the
// first refusal prints its err line and every later one is only counted, for
// the one line after the load. Other refusals are lines of their kind.
NPnode* loadNodeNew(NPstate* state, NPtableLoad* load, NPnode* parent, int kind) {
    const NPnodeRefusal refusal = npNodeNewRefusal(state, parent);
    if (refusal == NPnodeRefusal::kNone) return npNodeNew(state, parent, kind);
    if (refusal == NPnodeRefusal::kStoreFull) {
        if (load->report.left_out++ == 0) std::printf("%s", npNodeRefusalLine(refusal));
    } else {
        const NPloadLine line =
            refusal == NPnodeRefusal::kChildrenFull ? NPloadLine::kChildrenFull : NPloadLine::kRootsFull;
        npLoadPrint(&load->report, line, "%s", npNodeRefusalLine(refusal));
    }
    return nullptr;
}

// An index field's valid range, for the clamp on load.
struct IndexField {
    size_t offset;
    const char* name;
    int low, high;
};
constexpr IndexField kIndexFields[] = {
    {offsetof(NPnode, texture_id), "texture_id", 0, kNPtextureMax},
    {offsetof(NPnode, geometry), "geometry", 0, kNPgeoCount - 1},
    {offsetof(NPnode, topo), "topo", 0, kNPtopoPin},
    {offsetof(NPnode, facet), "facet", 0, 6},
    {offsetof(NPnode, channel.x), "channel_x", 0, kNPchannelMax - 1},
    {offsetof(NPnode, channel.y), "channel_y", 0, kNPchannelMax - 1},
    {offsetof(NPnode, channel.z), "channel_z", 0, kNPchannelMax - 1},
};

// Values far outside these ranges made the property keys overflow; they are
// set to the nearest end of the range.
void indexFieldsClamp(NPtableLoad* load, NPnode* node, int file_id) {
    char* const record = reinterpret_cast<char*>(node);
    for (const IndexField& field : kIndexFields) {
        int value;
        std::memcpy(&value, record + field.offset, sizeof value);
        const int clamped = std::clamp(value, field.low, field.high);
        if (clamped == value) continue;
        npLoadPrint(&load->report, NPloadLine::kClamped, "warning 4259 - id: %d   %s %d out of range, set to %d\n",
                    file_id, field.name, value, clamped);
        std::memcpy(record + field.offset, &clamped, sizeof clamped);
    }
}

}  // namespace

// ---------------------------------------------------------------- row scanning

NPnode* npNodeReadRow(NPstate* state, NPtableLoad* load, int version, const char* line, const char* end) {
    union Value {
        int i;
        float f;
    };
    Value values[kNPtableColumns];
    int count = 0;
    // Each field must be followed directly by a comma; an integer column
    // holding a decimal point therefore ends the row. A number that does not
    // fit its field (an integer past 32 bits, a float past the float range)
    // ends the row too, rather than being stored clipped. Text past field 94
    // is ignored.
    for (const char* at = line; count < kNPtableColumns;) {
        const NPtableColumn& column = kNPtableColumnList[count];
        const char* next =
            column.float_text ? npParseFloat(at, end, &values[count].f) : npParseInt(at, end, &values[count].i);
        if (!next) break;
        ++count;
        if (next == end || *next != ',') break;
        at = next + 1;
    }
    if (count == 0) return nullptr;
    if (count < kNPtableColumns) {
        npLoadPrint(&load->report, NPloadLine::kShortRow, "err 4256 - scanNumRet: %d  id: %d\n", count, values[0].i);
        return nullptr;
    }
    const int file_id = values[0].i;
    if (values[kNPtableColumns - 1].i != kNPnodeSizeValue) {
        npLoadPrint(&load->report, NPloadLine::kSizeColumn, "err 4257 - unexpected end line size: %d\n",
                    values[kNPtableColumns - 1].i);
    }
    int type = values[1].i;
    if (version == 1 && type == 8) type = kNPnodePin;
    NPnode* node = npNodeFindOrCreate(state, load, values[5].i, file_id, type, values[4].i, version);
    if (!node) return nullptr;

    char* const record = reinterpret_cast<char*>(node);
    for (int c = 0; c < kNPtableColumns; ++c) {
        const NPtableColumn& column = kNPtableColumnList[c];
        if (!column.copied) continue;
        const int whole = column.float_text ? truncToInt(values[c].f) : values[c].i;
        switch (column.field) {
            case NPcolumnField::kInt: std::memcpy(record + column.offset, &whole, sizeof whole); break;
            case NPcolumnField::kFloat: std::memcpy(record + column.offset, &values[c].f, sizeof(float)); break;
            case NPcolumnField::kByte: record[column.offset] = static_cast<char>(static_cast<uint8_t>(whole)); break;
            case NPcolumnField::kParent: break;
        }
    }
    if (version == 1) npNodeConvertV1(node);
    indexFieldsClamp(load, node, file_id);

    ++state->load_count;
    if (state->load_count < 12) {
        std::printf("file id: %d   type: %d   branchLevel: %d   colorIndex: %d   recordID: %d\n", file_id, node->type,
                    node->branch_level, node->color_index, node->record_id);
    } else if (state->load_count == 12) {
        std::printf("... ");
    }
    if (state->load_count % 100 == 0) std::printf("%d ", file_id);
    return node;
}

// ------------------------------------------------- finding and entering nodes

NPnode* npNodeFindOrCreate(NPstate* state, NPtableLoad* load, int branch_level, int id, int type, int parent_id,
                           int version) {
    NPnode* const null_node = state->root_list[kNProotNull];
    NPnode* const camera_root = state->root_list[kNProotCamera];
    NPnode* const main_grid = state->root_list[kNProotGrid];
    NPnode* node = nullptr;
    if (branch_level <= 0) {
        switch (type) {
            case kNPnodeNull: node = id == 1 ? null_node : loadNodeNew(state, load, nullptr, kNPnodeNull); break;
            case kNPnodeCamera: node = camera_root; break;
            case kNPnodePin:
                node = loadNodeNew(state, load, nullptr, kNPnodePin);
                if (node && version == 1) loadNodeNew(state, load, node, kNPnodePin);
                break;
            case kNPnodeGrid: node = main_grid; break;
            default:
                npLoadPrint(&load->report, NPloadLine::kUnknownType, "err 4840 - id: %d type: %d unknown\n", id, type);
                return nullptr;
        }
    } else {
        NPnode* parent = nullptr;
        if (!fileIdInRange(parent_id)) {
            npLoadPrint(&load->report, NPloadLine::kParentRange, "err 4834 - id: %d out of range, npMapSortAdd()\n",
                        parent_id);
        } else {
            parent = mapLookup(state, parent_id);
        }
        if (!parent) parent = null_node;
        const int camera_slot = id - 3;
        if (branch_level == 1 && type == kNPnodeCamera) {
            const bool existing = camera_slot >= 0 && camera_slot <= 3 && camera_slot < camera_root->child_count;
            node = existing ? camera_root->child_list_id[camera_slot]
                            : loadNodeNew(state, load, camera_root, kNPnodeCamera);
        } else if (branch_level == 1 && type == kNPnodePin && version == 1 && parent->child_count > 0) {
            node = parent->child_list_id[0];
        } else if (branch_level == 1 && type == kNPnodeGrid && version == 1) {
            node = loadNodeNew(state, load, main_grid, kNPnodeGrid);
        } else {
            node = loadNodeNew(state, load, parent, type);
        }
    }
    if (!node) return nullptr;
    npMapSortAdd(state, load, id, parent_id, node);
    return node;
}

void npMapSortAdd(NPstate* state, NPtableLoad* load, int id, int parent_id, NPnode* node) {
    if (!fileIdInRange(id)) {
        // The node cannot be a parent for later rows, but it may still be
        // attached to its own parent below.
        npLoadPrint(&load->report, NPloadLine::kIdRange, "err 4833 - id: %d out of range, npMapSortAdd()\n", id);
    } else {
        if (state->id_map[id] != 0) {
            npLoadPrint(&load->report, NPloadLine::kIdReused,
                        "warning 4834 - id: %d previously used in table, overwriting\n", id);
        }
        state->id_map[id] = node->id;
    }
    load->loaded.push_back(node->id);
    if (node->parent_id == state->root_list[kNProotNull]) {
        if (state->orphan_count < kNPorphanMax) {
            state->orphan_id[state->orphan_count] = id;
            state->orphan_parent_id[state->orphan_count] = parent_id;
            load->orphan_node.push_back(node->id);
            ++state->orphan_count;
            std::printf("orphanID: %d   parentID: %d\n", id, parent_id);
        } else {
            npLoadPrint(&load->report, NPloadLine::kOrphanTableFull, "err 4835 - kNPorphanMax node limit exceeded\n");
        }
    }
}

// ------------------------------------------------- orphans and branch levels

void npMapAttachOrphans(NPstate* state, NPtableLoad* load) {
    if (state->orphan_count == 0) return;
    NPnode* const null_node = state->root_list[kNProotNull];
    NPattachSets sets;
    if (!npAttachSetsBuild(state, &sets)) {
        // Without the loop check no orphan can be attached safely; none is
        // left outside every tree either.
        std::printf("err 4285 - malloc failed, cannot write file");
        for (int i = 0; i < state->orphan_count; ++i)
            if (NPnode* orphan = nodeById(state, load->orphan_node[i]))
                dropOrphan(state, load, orphan, state->orphan_id[i]);
        return;
    }
    bool attached = false;
    for (int i = 0; i < state->orphan_count; ++i) {
        const int file_id = state->orphan_id[i];
        const int file_parent_id = state->orphan_parent_id[i];
        // The orphan is found by its node, not its file id: with a duplicate
        // id the file id names only the later row's node.
        NPnode* orphan = nodeById(state, load->orphan_node[i]);
        NPnode* parent = mapLookup(state, file_parent_id);
        if (parent == null_node) {
            if (orphan) dropOrphan(state, load, orphan, file_id);
            npLoadPrint(&load->report, NPloadLine::kMissingParent, "err 4838 - orphan id: %d   missing parent id: %d\n",
                        file_id, file_parent_id);
        } else if (const NPattachResult result = npNodeAttach(state, &sets, orphan, parent); result == kNPattachFull) {
            npLoadPrint(&load->report, NPloadLine::kParentFull, "err 4836 - kNPnodeChildMax, cannot add to parent\n");
            dropOrphan(state, load, orphan, file_id);
        } else if (result != kNPattached) {
            // No parent, or the parent lies in the orphan's own subtree.
            npLoadPrint(&load->report, NPloadLine::kNoParent, "err 4835 - node or nodeParent is NULL\n");
            if (orphan) dropOrphan(state, load, orphan, file_id);
        } else {
            attached = true;
            std::printf("orphan id: %d attached to parent id: %d\n", file_id, file_parent_id);
        }
    }
    // Levels are set once for every tree after all orphans are in: setting
    // them per attach would walk a chain of orphans once per link.
    if (attached) {
        for (int r = 1; r < state->root_count; ++r) npNodeSetBranchLevel(state->root_list[r]);
    }
}

void npNodeSetBranchLevel(NPnode* node) {
    node->branch_level = node->parent_id ? node->parent_id->branch_level + 1 : 0;
    std::vector<NPnode*> pending{node};
    while (!pending.empty()) {
        NPnode* parent = pending.back();
        pending.pop_back();
        for (int c = 0; c < parent->child_count; ++c) {
            NPnode* child = parent->child_list_id[c];
            if (!child) continue;
            child->branch_level = parent->branch_level + 1;
            pending.push_back(child);
        }
    }
}

// ------------------------------------------------------ version-1 conversion

void npNodeConvertV1(NPnode* node) {
    const float k = kNPdegreesPerRadian;
    node->record_id = truncToInt(node->proximity.x);
    node->line_width = 1.0f;
    switch (node->type) {
        case kNPnodePin:
            node->rotate.z = -node->rotate.y * k;
            node->rotate_rate.z = -node->rotate_rate.y * k;
            node->rotate.y = 0.0f;
            node->rotate_rate.y = 0.0f;
            if (node->branch_level >= 2) {
                node->translate.z = node->translate.x;
                node->translate.x = node->rotate.x * k;
                if (node->branch_level == 2) node->translate.x -= 90.0f;
                node->translate_rate.x = node->rotate_rate.x * k;
                node->rotate.x = 0.0f;
                node->rotate_rate.x = 0.0f;
            }
            break;
        case kNPnodeCamera:
            node->rotate.x = 90.0f - node->rotate.x * k;
            node->rotate.y = node->rotate.y * k;
            node->rotate_rate.x = -node->rotate_rate.x * k;
            node->rotate_rate.y = node->rotate_rate.y * k;
            node->rotate.z = 0.0f;
            node->rotate_rate.z = 0.0f;
            break;
        case kNPnodeGrid: {
            // The old unit scale, kept as the exact single-precision values
            // older tables were drawn with: not 1/3 and 1/2.
            const uint32_t third_bits = 0x3EAAAAAA;
            const uint32_t half_bits = 0x3EFFFFFF;
            float third, half;
            std::memcpy(&third, &third_bits, sizeof third);
            std::memcpy(&half, &half_bits, sizeof half);
            node->scale = {third, third, half};
            node->texture_id = 1;
            node->segments = {16, 16, 1};
            if (NPgrid* grid = npGridData(node)) grid->segments = {30.0f, 30.0f, 30.0f};
            break;
        }
        default: break;
    }
    node->rotate_vec = {0.0f, 0.0f, 1.0f, 0.0f};
}

// ----------------------------------------------------------- the whole table

int npMapRead(NPstate* state, const char* text, size_t length, const char* name) {
    if (length == 0) return 0;
    const char* const end = text + length;
    const int version = text[0] == '\n' || text[0] == '\r' ? 1 : 2;
    const char* header = version == 1 ? npTextSkipLineBreak(text, end) : text;
    const char* rows = npTextSkipLineBreak(npTextLineEnd(header, end), end);

    std::printf("File Version %d Contents:\n", version);
    std::fwrite(header, 1, std::min<size_t>(80, static_cast<size_t>(end - header)), stdout);
    std::fwrite(rows, 1, std::min<size_t>(80, static_cast<size_t>(end - rows)), stdout);

    std::memset(state->id_map, 0, sizeof(int) * kNPnodeMax);
    std::memset(state->orphan_id, 0, sizeof(int) * kNPnodeMax);
    std::memset(state->orphan_parent_id, 0, sizeof(int) * kNPnodeMax);
    state->orphan_count = 0;
    state->load_count = 0;
    std::printf("Processing Nodes...\n");

    NPtableLoad load;
    NPnode* last = nullptr;
    for (const char* line = rows; line < end;) {
        const char* stop = npTextLineEnd(line, end);
        if (stop != line) last = npNodeReadRow(state, &load, version, line, stop);
        line = npTextSkipLineBreak(stop, end);
    }
    if (last) {
        std::printf("\nid: %d   type: %d   branchLevel: %d   colorIndex: %d   recordID: %d\n", last->id, last->type,
                    last->branch_level, last->color_index, last->record_id);
    }
    npMapAttachOrphans(state, &load);
    npLoadReportFinish(&load.report, name);
    std::printf("\nNode Count: %d\n", state->load_count);

    // A row may name any current child; children are only known now.
    for (int node_id : load.loaded) {
        NPnode* node = nodeById(state, node_id);
        if (node && (node->child_index < 0 || node->child_index >= node->child_count)) node->child_index = 0;
    }
    npSelectionAfterLoad(state, version);
    return load.report.left_out;
}
