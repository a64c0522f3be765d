// Data maps: each map must describe its record field for field, in record
// order, or the node table header and the reader drift from the records.
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "scene/data_map.h"
#include "scene/node.h"

namespace {

// Compares the node, camera, grid and pin maps with field lists written out by hand, then checks
// the numeric ids and type codes stored in the map entries. Each list entry is built by a macro
// from a real record member, so it carries both the name to look for and its byte position. One
// helper takes a map and a list: names tie the map to the list, and offsets tie the list to the
// record layout. The last test needs no lists; it gathers the codes of the type map first and then
// holds the entries of the other four maps against them.
struct Field {
    const char* name;
    // Byte position within the record. It is compared only with the neighbouring list entry, never
    // with anything stored in the map.
    size_t offset;
};

// Name and offset come from the same token, so they cannot disagree, and a member renamed or
// removed in the record stops the build here. The initializer is positional because the macro
// parameter `name` would also replace a designated `.name`.
#define NP_FIELD(record, name) \
    Field { #name, offsetof(record, name) }

// Walks a map against the record's fields: same names in the same order.
void expectMapMatches(const NPmapEntry* map, int count, const std::vector<Field>& fields) {
    // Must be fatal, because the loop indexes both the map and the list up to `count`. ASSERT
    // leaves only this helper, not the calling test, so the checks after the call still run.
    ASSERT_EQ(count, static_cast<int>(fields.size()));
    for (int i = 0; i < count; ++i) {
        // Wrapping one side in std::string compares characters; two bare `const char*` values
        // would compare addresses.
        EXPECT_EQ(std::string(map[i].name), fields[i].name) << "entry " << i;
        // The first entry has no predecessor to compare with.
        if (i > 0) {
            // Strictly less, so a member listed twice fails as well as one listed too early.
            EXPECT_LT(fields[i - 1].offset, fields[i].offset) << fields[i].name << " out of record order";
        }
    }
}

TEST(DataMap, NodeMapWalksTheNodeRecord) {
    // The list has 48 entries and follows the member order of NPnode. Changing a mapped field
    // means changing the map and this list together.
    expectMapMatches(kNPnodeMap, kNPnodeMapCount,
                     {
                         NP_FIELD(NPnode, id),
                         NP_FIELD(NPnode, type),
                         NP_FIELD(NPnode, data),
                         NP_FIELD(NPnode, selected),
                         NP_FIELD(NPnode, parent_id),
                         NP_FIELD(NPnode, branch_level),
                         NP_FIELD(NPnode, child_list_id),
                         NP_FIELD(NPnode, child_index),
                         NP_FIELD(NPnode, child_count),
                         NP_FIELD(NPnode, channel),
                         NP_FIELD(NPnode, channel_index),
                         NP_FIELD(NPnode, average),
                         NP_FIELD(NPnode, interval),
                         NP_FIELD(NPnode, rotate_vec),
                         NP_FIELD(NPnode, scale),
                         NP_FIELD(NPnode, translate),
                         NP_FIELD(NPnode, origin),
                         NP_FIELD(NPnode, rotate_rate),
                         NP_FIELD(NPnode, rotate),
                         NP_FIELD(NPnode, scale_rate),
                         NP_FIELD(NPnode, translate_rate),
                         NP_FIELD(NPnode, translate_vec),
                         NP_FIELD(NPnode, shader),
                         NP_FIELD(NPnode, geometry),
                         NP_FIELD(NPnode, line_width),
                         NP_FIELD(NPnode, point_size),
                         NP_FIELD(NPnode, ratio),
                         NP_FIELD(NPnode, color_index),
                         NP_FIELD(NPnode, color),
                         NP_FIELD(NPnode, color_fade),
                         NP_FIELD(NPnode, texture_id),
                         NP_FIELD(NPnode, hide),
                         NP_FIELD(NPnode, freeze),
                         NP_FIELD(NPnode, topo),
                         NP_FIELD(NPnode, facet),
                         NP_FIELD(NPnode, auto_zoom),
                         NP_FIELD(NPnode, trigger_hi),
                         NP_FIELD(NPnode, trigger_lo),
                         NP_FIELD(NPnode, limit_hi),
                         NP_FIELD(NPnode, limit_lo),
                         NP_FIELD(NPnode, proximity),
                         NP_FIELD(NPnode, proximity_mode),
                         NP_FIELD(NPnode, segments),
                         NP_FIELD(NPnode, value),
                         NP_FIELD(NPnode, format_id),
                         NP_FIELD(NPnode, table_id),
                         NP_FIELD(NPnode, record_id),
                         NP_FIELD(NPnode, size),
                     });
    // Element ids run 32 to 78, then `size` is 110; camera_distance is not mapped.
    for (int i = 0; i < kNPnodeMapCount - 1; ++i) EXPECT_EQ(kNPnodeMap[i].element_id, 32 + i);
    // With 48 entries the loop above covers indexes 0 to 46, giving ids 32 to 78, and leaves index
    // 47 for this check. A new field placed before `size` takes the id 79 in that loop, which the
    // kind maps already use.
    EXPECT_EQ(kNPnodeMap[kNPnodeMapCount - 1].element_id, 110);
    EXPECT_STREQ(kNPnodeMap[kNPnodeMapCount - 1].name, "size");
    // Pins the unmapped field behind the last mapped one, so the mapped fields all lie ahead of it
    // in the record.
    EXPECT_LT(offsetof(NPnode, size), offsetof(NPnode, camera_distance));
}

TEST(DataMap, KindMapsWalkTheirRecords) {
    expectMapMatches(kNPcameraMap, kNPcameraMapCount,
                     {
                         NP_FIELD(NPcamera, id),
                         NP_FIELD(NPcamera, type),
                         NP_FIELD(NPcamera, format),
                         NP_FIELD(NPcamera, interlaced),
                         NP_FIELD(NPcamera, stereo),
                         NP_FIELD(NPcamera, aspect_ratio),
                         NP_FIELD(NPcamera, fps),
                         NP_FIELD(NPcamera, color_space),
                         NP_FIELD(NPcamera, width),
                         NP_FIELD(NPcamera, height),
                         NP_FIELD(NPcamera, fov),
                         NP_FIELD(NPcamera, clip_near),
                         NP_FIELD(NPcamera, clip_far),
                         NP_FIELD(NPcamera, aperture),
                         NP_FIELD(NPcamera, exposure),
                         NP_FIELD(NPcamera, sensor_type),
                         NP_FIELD(NPcamera, size),
                     });
    // Runs even if the camera map has the wrong length, so one run reports on all three kinds.
    expectMapMatches(kNPgridMap, kNPgridMapCount,
                     {
                         NP_FIELD(NPgrid, id),
                         NP_FIELD(NPgrid, type),
                         NP_FIELD(NPgrid, segments),
                         NP_FIELD(NPgrid, overlay),
                         NP_FIELD(NPgrid, size),
                     });
    expectMapMatches(kNPpinMap, kNPpinMapCount,
                     {
                         NP_FIELD(NPpin, id),
                         NP_FIELD(NPpin, type),
                         NP_FIELD(NPpin, inner_radius),
                         NP_FIELD(NPpin, outer_radius),
                         NP_FIELD(NPpin, radius_ratio_index),
                         NP_FIELD(NPpin, screen_size_index),
                         NP_FIELD(NPpin, slices),
                         NP_FIELD(NPpin, stacks),
                         NP_FIELD(NPpin, translate_tex),
                         NP_FIELD(NPpin, scale_tex),
                         NP_FIELD(NPpin, rotate_tex),
                         NP_FIELD(NPpin, size),
                     });
}

TEST(DataMap, IdsAndTypesAgreeAcrossMaps) {
    struct Map {
        const NPmapEntry* entries;
        int count;
    };
    // The node map's pointer also serves as its identity: the loop below compares `entries` with
    // it to tell the node map from the kind maps.
    const Map maps[] = {{kNPnodeMap, kNPnodeMapCount},
                        {kNPcameraMap, kNPcameraMapCount},
                        {kNPgridMap, kNPgridMapCount},
                        {kNPpinMap, kNPpinMapCount}};

    // The type map repeats each code as its element id; codes are distinct.
    std::set<int> codes;
    for (const NPmapEntry& type : kNPtypeMap) {
        EXPECT_EQ(type.element_id, type.element_type) << type.name;
        // insert() returns false in `.second` when the code is already in the set, which exposes a
        // repeat.
        EXPECT_TRUE(codes.insert(type.element_type).second) << type.name;
    }
    // The set drops repeats, so this counts distinct codes. Adding a type to the map means raising
    // this number.
    EXPECT_EQ(codes.size(), 18u);

    for (const Map& map : maps) {
        // Fresh for each map, because shared ids such as 32 rightly recur from one map to the
        // next.
        std::set<int> ids;
        for (int i = 0; i < map.count; ++i) {
            const NPmapEntry& entry = map.entries[i];
            EXPECT_TRUE(ids.insert(entry.element_id).second) << entry.name << " repeats an id";
            // Every type is in the type map, except the flag and reference codes.
            const bool known = codes.count(entry.element_type) || entry.element_type == 8 || entry.element_type == 15;
            // Relies on `codes` having been filled by the loop over the type map.
            EXPECT_TRUE(known) << entry.name << " has type " << entry.element_type;
            // Shared fields share their id; the kind maps' own fields use 79 to 102.
            const std::map<std::string, int> shared = {{"id", 32}, {"type", 33}, {"segments", 74}, {"size", 110}};
            const auto found = shared.find(entry.name);
            if (found != shared.end()) {
                // For example, `segments` in the grid map must carry 74, the id the node map gives
                // it at index 42 (32 + 42).
                EXPECT_EQ(entry.element_id, found->second) << entry.name;
            } else if (map.entries != kNPnodeMap) {
                // Node fields skip this branch since the first test already fixes their ids.
                // Without the shared names, the lists above leave 14 camera, 1 grid and 9 pin
                // fields, 24 in all, exactly as many as the ids from 79 to 102.
                EXPECT_GE(entry.element_id, 79) << entry.name;
                EXPECT_LE(entry.element_id, 102) << entry.name;
            }
        }
    }
}

}  // namespace
