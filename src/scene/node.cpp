// Node record defaults and kind records: the generic defaults of every node,
// the set-up of each node kind with its kind record, and the accessors and
// release of what a node owns (its kind record, from the kind record pool,
// and its child list).
#include "scene/node.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "scene/node_pool.h"

// The size field of every kind record holds that record's size in bytes;
// the layouts in node.h are fixed by these values.
static_assert(sizeof(NPcamera) == 68);
static_assert(sizeof(NPgrid) == 28);
static_assert(sizeof(NPpin) == 76);
static_assert(sizeof(NPreserved2) == 96);
static_assert(sizeof(NPquad) == 36);
static_assert(sizeof(NPreserved4) == 28);
// recordIs reads a record's kind from this common head.
static_assert(offsetof(NPcamera, type) == sizeof(int) && offsetof(NPgrid, type) == sizeof(int) &&
              offsetof(NPpin, type) == sizeof(int));

//------------------------------------------------------------------------------
// Defaults, one initialiser per record
//------------------------------------------------------------------------------

namespace {

constexpr NPnode kNodeDefault = {
    .id = 0,
    .type = kNPnodeNull,
    .data = nullptr,
    .selected = 0,
    .parent_id = nullptr,
    .branch_level = 0,
    .child_list_id = nullptr,
    .child_index = 0,
    .child_count = 0,
    .channel = {0, 0, 0},
    .channel_index = {0, 0, 0},
    .average = {0, 0, 0},
    .interval = {1, 1, 1},
    .rotate_vec = {0.0f, 0.0f, 1.0f, 0.0f},
    .scale = {1.0f, 1.0f, 1.0f},
    .translate = {0.0f, 0.0f, 0.0f},
    .origin = {0.0f, 0.0f, 0.0f},
    .rotate_rate = {0.0f, 0.0f, 0.0f},
    .rotate = {0.0f, 0.0f, 0.0f},
    .scale_rate = {0.0f, 0.0f, 0.0f},
    .translate_rate = {0.0f, 0.0f, 0.0f},
    .translate_vec = {0.0f, 0.0f, 0.0f},
    .shader = 0,
    .geometry = 0,
    .line_width = 1.0f,
    .point_size = 0.0f,
    .ratio = 0.1f,
    .color_index = 0,
    .color = {50, 101, 101, 255},
    .color_fade = 0,
    .texture_id = 0,
    .hide = 0,
    .freeze = 0,
    .topo = kNPtopoDefault,
    .facet = 0,
    .auto_zoom = {0, 0, 0},
    .trigger_hi = {0, 0, 0},
    .trigger_lo = {0, 0, 1},  // new nodes cannot sink below z 0 of their parent
    .limit_hi = {0.0f, 0.0f, 0.0f},
    .limit_lo = {0.0f, 0.0f, 0.0f},
    .proximity = {0.0f, 0.0f, 0.0f},
    .proximity_mode = {0, 0, 0},
    .segments = {16, 16, 0},
    .value = 0,
    .format_id = 0,
    .table_id = 0,
    .record_id = 0,
    .size = kNPnodeSizeValue,
    .camera_distance = 0.0f,
};

constexpr NPcamera kCameraDefault = {
    .id = 0,
    .type = kNPnodeCamera,
    .format = 3,
    .interlaced = 0,
    .stereo = 0,
    .aspect_ratio = 16.0f / 9.0f,
    .fps = 59.97f,
    .color_space = 1,
    .width = 1280,
    .height = 720,
    .fov = 35.0f,
    .clip_near = 0.1f,
    .clip_far = 2000.0f,
    .aperture = 1.0f,
    .exposure = 0.01f,
    .sensor_type = 0,
    .size = sizeof(NPcamera),
};

constexpr NPgrid kGridDefault = {
    .id = 0,
    .type = kNPnodeGrid,
    .segments = {30.0f, 30.0f, 30.0f},
    .overlay = 0,
    .size = sizeof(NPgrid),
};

constexpr NPpin kPinDefault = {
    .id = 0,
    .type = kNPnodePin,
    .inner_radius = 0.1f,
    .outer_radius = 1.0f,
    .radius_ratio_index = 40,
    .screen_size_index = 8,
    .slices = 7,
    .stacks = 16,
    .translate_tex = {0.0f, 0.0f, 0.0f},
    .scale_tex = {1.0f, 1.0f, 1.0f},
    .rotate_tex = {0.0f, 0.0f, 0.0f, 0.0f},
    .size = sizeof(NPpin),
};

constexpr NPreserved2 kReserved2Default = {
    .id = 0,
    .type = kNPnodeReserved2,
    .format = 3,
    .interlaced = 0,
    .stereo = 0,
    .aspect_ratio = 1.77778f,
    .fps = 59.97f,
    .color_space = 1,
    .width = 1280,
    .height = 720,
    .values = {1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f},
    .size = sizeof(NPreserved2),
};

constexpr NPquad kQuadDefault = {.id = 0, .type = kNPnodeQuad, .values = {0, 0, 0, 0, 0, 0}, .size = sizeof(NPquad)};

constexpr NPreserved4 kReserved4Default = {
    .id = 0, .type = kNPnodeReserved4, .values = {0, 0, 0, 0}, .size = sizeof(NPreserved4)};

// Writes `defaults` into `place`, a kind record from the pool, as the
// node's kind record with the node's id.
template <typename Record>
void kindRecordPut(NPnode* node, void* place, const Record& defaults) {
    static_assert(sizeof(Record) <= kNPkindRecordBytes);
    auto* record = static_cast<Record*>(place);
    *record = defaults;
    record->id = node->id;
    node->data = record;
}

// Gives the node a fresh copy of `defaults` as its kind record, with the
// node's id; false (with `message` printed) when the allocation fails.
template <typename Record>
bool kindRecordNew(NPnode* node, const Record& defaults, const char* message) {
    void* place = npKindRecordTake();
    if (!place) {
        printf("%s", message);
        return false;
    }
    kindRecordPut(node, place, defaults);
    return true;
}

}  // namespace

void npNodeDefaults(NPnode* node) {
    const int id = node->id;
    *node = kNodeDefault;
    node->id = id;
}

//------------------------------------------------------------------------------
// Kind initialisers
//------------------------------------------------------------------------------

void npCameraInit(NPnode* node) {
    // A camera reset keeps the record it has, so nothing holding it goes stale.
    auto* camera = npCameraData(node);
    if (!camera) {
        npNodeDataFree(node);
        camera = static_cast<NPcamera*>(npKindRecordTake());
        if (!camera) {
            printf("err 4490 - malloc failed, out of memory \n");
            return;
        }
        node->data = camera;
    }
    *camera = kCameraDefault;
    camera->id = node->id;
    node->type = kNPnodeCamera;
    node->rotate_vec = {0.0f, 0.0f, 1.0f, 0.0f};
    node->trigger_lo.z = 0;
}

void npGridInit(NPnode* node) {
    if (!kindRecordNew(node, kGridDefault, "\n 4218 error malloc failed cannot write file \n")) return;
    node->type = kNPnodeGrid;
    node->trigger_lo.z = 0;
    node->color_index = 3;
    node->color = {0, 0, 255, 150};
    node->segments = {12, 12, 0};
}

void npPinInit(NPnode* node) {
    void* place = npKindRecordTake();
    if (!place) {
        printf("\n 4217 error malloc failed cannot write file \n");
        return;
    }
    npPinInitIn(node, place);
}

void npPinInitIn(NPnode* node, void* place) {
    kindRecordPut(node, place, kPinDefault);
    node->type = kNPnodePin;
    node->geometry = 16;  // the solid pin shape
}

void npReserved2Init(NPnode* node) {
    if (!kindRecordNew(node, kReserved2Default, "\n 4214 error malloc failed cannot write file \n")) return;
    node->type = kNPnodeReserved2;
}

void npQuadInit(NPnode* node) {
    if (!kindRecordNew(node, kQuadDefault, "\n 4215 error malloc failed cannot write file \n")) return;
    node->type = kNPnodeQuad;
}

void npReserved4Init(NPnode* node) {
    if (!kindRecordNew(node, kReserved4Default, "\n 4216 error malloc failed cannot write file \n")) return;
    node->type = kNPnodeReserved4;
}

//------------------------------------------------------------------------------
// What a node owns
//------------------------------------------------------------------------------

// Every kind record begins with the ints `id` and `type`; the record's own
// type, not the node's, decides what it is, so a node whose `type` was
// changed after creation never hands out a record of another kind.
static bool recordIs(const NPnode* node, int kind) {
    if (!node || !node->data) return false;
    int record_kind;
    memcpy(&record_kind, static_cast<const char*>(node->data) + sizeof(int), sizeof record_kind);
    return record_kind == kind;
}

NPcamera* npCameraData(const NPnode* node) {
    return recordIs(node, kNPnodeCamera) ? static_cast<NPcamera*>(node->data) : nullptr;
}

NPgrid* npGridData(const NPnode* node) {
    return recordIs(node, kNPnodeGrid) ? static_cast<NPgrid*>(node->data) : nullptr;
}

NPpin* npPinData(const NPnode* node) { return recordIs(node, kNPnodePin) ? static_cast<NPpin*>(node->data) : nullptr; }

void npNodeDataFree(NPnode* node) {
    npKindRecordGive(node->data);
    node->data = nullptr;
}

// Capacity of a list holding `count` entries: 4, 8, ..., 256, then 266. It is
// a function of the count alone, so the list needs no capacity field; after
// deletions it may underestimate what is allocated, which only costs a
// same-size realloc.
static int npChildListCapacity(int count) {
    if (count <= 0) return 0;
    int capacity = 4;
    while (capacity < count) capacity *= 2;
    return capacity < kNPnodeChildMax ? capacity : kNPnodeChildMax;
}

bool npNodeChildListReserve(NPnode* node) {
    const int needed = node->child_count + 1;
    if (node->child_list_id && needed <= npChildListCapacity(node->child_count)) return true;
    const size_t capacity = static_cast<size_t>(npChildListCapacity(needed));
    auto* list = static_cast<NPnode**>(realloc(node->child_list_id, capacity * sizeof(NPnode*)));
    if (!list) return false;
    node->child_list_id = list;
    return true;
}

NPnode** npNodeChildListNew(int count) {
    return static_cast<NPnode**>(malloc(static_cast<size_t>(npChildListCapacity(count)) * sizeof(NPnode*)));
}

void npNodeChildListFree(NPnode* node) {
    free(node->child_list_id);
    node->child_list_id = nullptr;
}
