// Node record: the one fixed record every scene element is made of, its kinds,
// the kind records a node owns through `data`, and their default values.
#pragma once

#include <cmath>
#include <cstdint>

// Limits of the node store.
constexpr int kNPnodeMax = 262144;     // live nodes; ids run 1 to 262143
constexpr int kNPnodeChildMax = 266;   // children of one node
constexpr int kNPnodeRootMax = 16383;  // roots in root_list
constexpr int kNPnodeSizeValue = 420;  // the format constant held in `size`

// Node kinds, the values of NPnode::type.
enum NPnodeKind : int {
    kNPnodeNull = 0,
    kNPnodeCamera = 1,
    kNPnodeReserved2 = 2,
    kNPnodeQuad = 3,
    kNPnodeReserved4 = 4,
    kNPnodePin = 5,
    kNPnodeGrid = 6,
};

// Topology codes of NPnode::topo.
enum NPtopo : int {
    kNPtopoDefault = 0,
    kNPtopoCube = 1,
    kNPtopoSphere = 2,
    kNPtopoTorus = 3,
    kNPtopoPin = 5,
};

struct NPfloatXY {
    float x, y;
};
struct NPfloatXYZ {
    float x, y, z;
};
struct NPfloatXYZA {
    float x, y, z, angle;
};
struct NPfloatXYZS {
    float x, y, z, s;
};
struct NPfloatRGB {
    float r, g, b;
};
struct NPfloatRGBA {
    float r, g, b, a;
};
struct NPintXYZ {
    int x, y, z;
};
struct NPubyteRGBA {
    uint8_t r, g, b, a;
};
struct NPboolXYZ {
    uint8_t x, y, z;
};

// Distance between two points, in single precision.
inline float npDistance(const NPfloatXYZ& a, const NPfloatXYZ& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The node record; fields in data-map order, then camera_distance.
struct NPnode {
    int id;
    int type;
    void* data;  // owning reference to the kind record
    int selected;
    NPnode* parent_id;  // none for a root
    int branch_level;
    // Up to kNPnodeChildMax child references, held out of line and grown as
    // children are added (npNodeChildListReserve), so the many leaf nodes of a
    // large table stay small; none while the node has never had a child.
    // Entries past child_count are not read.
    NPnode** child_list_id;
    int child_index;
    int child_count;
    NPintXYZ channel;
    NPintXYZ channel_index;
    NPintXYZ average;
    NPintXYZ interval;
    NPfloatXYZS rotate_vec;
    NPfloatXYZ scale;
    NPfloatXYZ translate;
    NPfloatXYZ origin;
    NPfloatXYZ rotate_rate;
    NPfloatXYZ rotate;
    NPfloatXYZ scale_rate;
    NPfloatXYZ translate_rate;
    NPfloatXYZ translate_vec;
    int shader;
    int geometry;
    float line_width;
    float point_size;
    float ratio;
    int color_index;
    NPubyteRGBA color;
    uint8_t color_fade;
    int texture_id;
    uint8_t hide;
    uint8_t freeze;
    int topo;
    int facet;
    NPintXYZ auto_zoom;
    NPboolXYZ trigger_hi;
    NPboolXYZ trigger_lo;
    NPfloatXYZ limit_hi;
    NPfloatXYZ limit_lo;
    NPfloatXYZ proximity;
    NPboolXYZ proximity_mode;
    NPintXYZ segments;
    int value;
    int format_id;
    int table_id;
    int record_id;
    int size;
    float camera_distance;  // distance from the active camera; never saved
};

struct NPcamera {
    int id;
    int type;
    int format;
    int interlaced;
    int stereo;
    float aspect_ratio;
    float fps;
    int color_space;
    int width;
    int height;
    float fov;
    float clip_near;
    float clip_far;
    float aperture;
    float exposure;
    int sensor_type;
    int size;
};

struct NPgrid {
    int id;
    int type;
    NPfloatXYZ segments;  // length of one grid cell along each axis
    uint8_t overlay;
    int size;
};

struct NPpin {
    int id;
    int type;
    float inner_radius;
    float outer_radius;
    int radius_ratio_index;
    int screen_size_index;
    int slices;
    int stacks;
    NPfloatXYZ translate_tex;
    NPfloatXYZ scale_tex;
    NPfloatXYZA rotate_tex;
    int size;
};

struct NPreserved2 {
    int id;
    int type;
    int format;
    int interlaced;
    int stereo;
    float aspect_ratio;
    float fps;
    int color_space;
    int width;
    int height;
    float values[13];
    int size;
};

struct NPquad {
    int id;
    int type;
    int values[6];
    int size;
};

struct NPreserved4 {
    int id;
    int type;
    int values[4];
    int size;
};

// Writes the generic defaults into every field except `id`.
void npNodeDefaults(NPnode* node);

// Kind initialisers. On an allocation failure each prints its message and
// leaves the node without a kind record and without the kind's overrides.
void npCameraInit(NPnode* node);  // keeps an existing camera record
void npGridInit(NPnode* node);
void npPinInit(NPnode* node);
// npPinInit with the kind record's memory given (a place npKindRecordTake
// gave, which the node then owns): it cannot fail.
void npPinInitIn(NPnode* node, void* place);
void npReserved2Init(NPnode* node);
void npQuadInit(NPnode* node);
void npReserved4Init(NPnode* node);

// Kind record accessors: none when the node is of another kind or has no record.
NPcamera* npCameraData(const NPnode* node);
NPgrid* npGridData(const NPnode* node);
NPpin* npPinData(const NPnode* node);

// Releases a node's kind record (its owned data) and sets `data` to none.
void npNodeDataFree(NPnode* node);

// Makes room in the node's child list for entry child_count (the caller has
// checked child_count < kNPnodeChildMax); false when that allocation fails,
// and the list is then as it was.
bool npNodeChildListReserve(NPnode* node);

// A child list with room for `count` entries (1 to kNPnodeChildMax), as
// large as npNodeChildListReserve has grown one to by then, for a node that
// gets its children at once; none when memory runs out.
NPnode** npNodeChildListNew(int count);

// Releases the node's child list; child_list_id becomes none.
void npNodeChildListFree(NPnode* node);
