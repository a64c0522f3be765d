// Node defaults and kind records: the generic defaults, what each kind's
// set-up overrides, and the camera reset that keeps its record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "scene/node.h"

namespace {

// A node as npNodeNew makes it: defaults, then id and kind, then set-up.
struct FreshNode {
    // The order matters: id is set before npNodeDefaults to show that the defaults leave it alone,
    // and init runs last because it overrides defaults and copies the id into its record. A null
    // init leaves the defaults only.
    explicit FreshNode(int kind, void (*init)(NPnode*)) {
        memset(&node, 0xA5, sizeof node);  // every field must be written
        node.id = 42;
        npNodeDefaults(&node);
        node.type = kind;
        if (init) init(&node);
    }
    // Frees the record that init attached; data is still null when no init ran.
    ~FreshNode() { npNodeDataFree(&node); }
    NPnode node;
};

// The 0xA5 fill turns a skipped int field into -1515870811, so a field the defaults forget cannot
// pass by chance as 0 or 1.
TEST(NodeDefaults, EveryFieldButIdIsWritten) {
    FreshNode fresh(kNPnodeNull, nullptr);
    const NPnode& n = fresh.node;
    EXPECT_EQ(n.id, 42);
    EXPECT_EQ(n.data, nullptr);
    EXPECT_EQ(n.parent_id, nullptr);
    EXPECT_EQ(n.child_list_id, nullptr);
    EXPECT_EQ(n.child_count, 0);
    EXPECT_EQ(n.branch_level, 0);
    EXPECT_EQ(n.interval.x, 1);
    EXPECT_EQ(n.interval.z, 1);
    EXPECT_FLOAT_EQ(n.rotate_vec.z, 1.0f);
    EXPECT_FLOAT_EQ(n.scale.y, 1.0f);
    EXPECT_FLOAT_EQ(n.translate.x, 0.0f);
    EXPECT_FLOAT_EQ(n.line_width, 1.0f);
    EXPECT_FLOAT_EQ(n.point_size, 0.0f);
    EXPECT_FLOAT_EQ(n.ratio, 0.1f);
    EXPECT_EQ(n.color.r, 50);
    EXPECT_EQ(n.color.g, 101);
    EXPECT_EQ(n.color.b, 101);
    EXPECT_EQ(n.color.a, 255);
    EXPECT_EQ(n.trigger_lo.x, 0);
    EXPECT_EQ(n.trigger_lo.z, 1);
    EXPECT_EQ(n.segments.x, 16);
    EXPECT_EQ(n.segments.y, 16);
    EXPECT_EQ(n.segments.z, 0);
    EXPECT_EQ(n.size, 420);
    EXPECT_EQ(n.record_id, 0);
    EXPECT_FLOAT_EQ(n.camera_distance, 0.0f);
}

// An accessor gives null when the node's record is of another kind. The node's own fields show
// where a set-up departs from the defaults: trigger_lo.z, 1 by default, becomes 0 for the grid and
// the camera but stays 1 for the pin.
TEST(NodeKinds, EachKindGetsItsRecordAndOverrides) {
    FreshNode grid(kNPnodeGrid, npGridInit);
    ASSERT_NE(npGridData(&grid.node), nullptr);
    EXPECT_EQ(npGridData(&grid.node)->id, 42);
    EXPECT_FLOAT_EQ(npGridData(&grid.node)->segments.x, 30.0f);
    EXPECT_EQ(npGridData(&grid.node)->size, 28);
    EXPECT_EQ(grid.node.trigger_lo.z, 0);
    EXPECT_EQ(grid.node.color_index, 3);
    EXPECT_EQ(grid.node.color.b, 255);
    EXPECT_EQ(grid.node.color.a, 150);
    // The node and its record have separate segments: 12 here, 30 in the grid record.
    EXPECT_EQ(grid.node.segments.x, 12);
    EXPECT_EQ(npPinData(&grid.node), nullptr);

    FreshNode pin(kNPnodePin, npPinInit);
    ASSERT_NE(npPinData(&pin.node), nullptr);
    EXPECT_EQ(npPinData(&pin.node)->radius_ratio_index, 40);
    EXPECT_FLOAT_EQ(npPinData(&pin.node)->scale_tex.y, 1.0f);
    EXPECT_EQ(npPinData(&pin.node)->size, 76);
    EXPECT_EQ(pin.node.geometry, 16);
    EXPECT_EQ(pin.node.trigger_lo.z, 1);
    EXPECT_EQ(npCameraData(&pin.node), nullptr);

    FreshNode camera(kNPnodeCamera, npCameraInit);
    ASSERT_NE(npCameraData(&camera.node), nullptr);
    EXPECT_FLOAT_EQ(npCameraData(&camera.node)->aspect_ratio, 16.0f / 9.0f);
    EXPECT_EQ(npCameraData(&camera.node)->width, 1280);
    EXPECT_EQ(npCameraData(&camera.node)->size, 68);
    EXPECT_EQ(camera.node.trigger_lo.z, 0);

    // Records of these kinds are read as plain ints: the id first, the kind second and the size in
    // the last int.
    struct Reserved {
        int kind;
        void (*init)(NPnode*);
        int size;
    };
    const Reserved reserved[] = {{kNPnodeReserved2, npReserved2Init, 96},
                                 {kNPnodeQuad, npQuadInit, 36},
                                 {kNPnodeReserved4, npReserved4Init, 28}};
    for (const Reserved& r : reserved) {
        FreshNode node(r.kind, r.init);
        ASSERT_NE(node.node.data, nullptr) << r.kind;
        const int* record = static_cast<const int*>(node.node.data);
        EXPECT_EQ(record[0], 42);
        EXPECT_EQ(record[1], r.kind);
        // With 4-byte ints the last index is size / 4 - 1, so 96 gives 23, 36 gives 8 and 28 gives
        // 6.
        EXPECT_EQ(record[r.size / 4 - 1], r.size) << r.kind;
        EXPECT_EQ(npCameraData(&node.node), nullptr);
    }
}

TEST(NodeKinds, CameraResetKeepsItsRecordAndPlace) {
    FreshNode camera(kNPnodeCamera, npCameraInit);
    NPcamera* record = npCameraData(&camera.node);
    record->fov = 70.0f;
    camera.node.translate = {1, 2, 3};
    camera.node.rotate = {4, 5, 6};
    camera.node.rotate_vec = {1, 0, 0, 0};
    // The second call finds a camera record already attached: it keeps the same memory, puts fov
    // back to 35 and resets rotate_vec, but leaves translate and rotate alone.
    npCameraInit(&camera.node);
    EXPECT_EQ(npCameraData(&camera.node), record);
    EXPECT_FLOAT_EQ(record->fov, 35.0f);
    EXPECT_FLOAT_EQ(camera.node.translate.y, 2.0f);
    EXPECT_FLOAT_EQ(camera.node.rotate.z, 6.0f);
    EXPECT_FLOAT_EQ(camera.node.rotate_vec.z, 1.0f);

    // A node whose record is of another kind gets a camera record in its place.
    FreshNode pin(kNPnodePin, npPinInit);
    // Turns the pin into a camera: type and record both switch, and the new record takes the
    // node's id.
    npCameraInit(&pin.node);
    EXPECT_EQ(pin.node.type, kNPnodeCamera);
    ASSERT_NE(npCameraData(&pin.node), nullptr);
    EXPECT_EQ(npCameraData(&pin.node)->id, 42);
}

}  // namespace
