// State record: the one record that holds the program's data, its groups in
// record order. Every floor takes it as NPstate*; it is filled at start-up by
// app/startup.cpp.
#pragma once

#include <cstdint>

#include "scene/data_map.h"
#include "scene/draw_detail.h"
#include "scene/hooks.h"
#include "scene/node.h"
#include "scene/overlay_settings.h"
#include "scene/status.h"

struct NPdrawBounds;
struct NPparallelCrew;
struct NPsceneKey;
struct NPwalkTables;

constexpr int kNPrecordUrlMax = 4096;       // record_page_url, terminator included
constexpr int kNPchannelMax = 128;          // channels in the store
constexpr int kNPchannelSampleMax = 65535;  // samples per channel
constexpr int kNPkeyMapRows = 4;
constexpr int kNPkeyMapSize = 256;
constexpr int kNPmouseAverageCount = 10;  // frames the mouse motion is smoothed over

// The last frames' mouse motion, smoothed by app/frame.cpp.
struct NPmouseRing {
    float x[kNPmouseAverageCount];
    float y[kNPmouseAverageCount];
    int index;  // where the next frame's motion goes
};

// The permanent slots at the front of root_list; the pin trees follow them.
enum NProotSlot : int {
    kNProotNull = 0,      // the null node: holds rows a load could not place yet
    kNProotCamera = 1,    // the root camera and its preset cameras
    kNProotGrid = 2,      // the main grid
    kNProotFirstPin = 3,  // the first pin tree
};

// Drag modes of mouse_mode: set by the mouse buttons and the pick, read by
// the camera motion each frame.
enum NPmouseMode : int {
    kNPmouseNone = 0,
    kNPmouseFly = 2,       // right button, nothing picked
    kNPmouseZoom = 4,      // both buttons, nothing picked
    kNPmouseLook = 5,      // left button, nothing picked
    kNPmouseDragLift = 6,  // right button on a node: roots up and down
    kNPmouseDragMove = 7,  // left button on a node: roots forward and back
};

struct NPstate {
    // --- Node store ------------------------------------------------------
    NPnode** root_list;   // kNPnodeRootMax entries
    NPnode** draw_list;   // kNPnodeRootMax entries, refilled by the depth sort
    NPnode** node_by_id;  // kNPnodeMax entries; entry 0 never used
    int* id_map;          // loader tables, kNPnodeMax entries each
    int* orphan_parent_id;
    int* orphan_id;
    int orphan_count;
    int load_count;
    int node_count;
    int root_count;
    int active_root_index;
    NPnode* active_node;
    NPnode* active_camera;
    NPnode* active_grid;
    NPnode* active_pin;
    int active_pin_root_index;
    uint8_t spare_flags[3];
    int select_all;
    const NPmapEntry* type_map;
    const NPmapEntry* node_map;
    const NPmapEntry* camera_map;
    const NPmapEntry* pin_map;
    const NPmapEntry* grid_map;
    int last_id;             // last id handed out; never lowered during a run
    int id_reuse_next;       // where the search for a free id resumes once last_id is used up
    uint64_t links_version;  // the store's count of changes to how nodes are linked
    uint8_t* change_marked;  // kNPnodeMax entries, by id: placing values written (scene/change_marks.h)
    int* change_ids;         // kNPnodeMax entries: the marked ids
    int change_count;

    // --- Command line ----------------------------------------------------
    int argc;
    char** argv;
    int command_line_done;  // the arguments have been processed (on the first frame)

    // --- Keyboard --------------------------------------------------------
    int key_shift;
    int key_ctrl;
    int key_alt;
    uint32_t key_map[kNPkeyMapRows][kNPkeyMapSize];

    // --- Mouse -----------------------------------------------------------
    int mouse_mode;  // an NPmouseMode
    uint8_t mouse_left;
    uint8_t mouse_right;
    NPintXYZ mouse_last;  // x, y used
    NPfloatXY mouse_delta;
    NPfloatXY mouse_delta_avg;
    float fly_speed;
    NPfloatXYZ orbit_target;
    int orbit_glide;
    NPmouseRing mouse_ring;

    // --- Display settings ------------------------------------------------
    int normalize_state;
    int shader_mode;
    int alpha_mode;

    // --- Texture library -------------------------------------------------
    int texture_last;

    // --- Picking ---------------------------------------------------------
    int pick_pass;
    int press_root_index;
    int picked_id;

    // --- Window and display mode -----------------------------------------
    int width;
    int height;
    int pixel_depth;
    float refresh_rate;
    int full_screen;
    int stereo_3d;
    int stereo_request;
    int window_id;
    int frame_mark;  // start time (ms) of the last plain frame; 0 before the first

    // --- Background and display toggles ----------------------------------
    int spare_toggle_a;
    int spare_toggle_b;
    int background_white;
    NPfloatRGBA background_color;

    // --- Axis flags ------------------------------------------------------
    uint8_t axis_x;
    uint8_t axis_y;
    uint8_t axis_z;

    // --- Channels --------------------------------------------------------
    float channel_store[kNPchannelMax * kNPchannelSampleMax];  // channel after channel
    int channel_count;
    int channel_sample;
    int channel_sample_count;

    // --- Record page address ---------------------------------------------
    char record_page_url[kNPrecordUrlMax];

    // --- Movement speeds -------------------------------------------------
    float move_speed;
    float move_speed_shift;

    // --- Imported scene and status line -----------------------------------
    NPsceneKey* scene_key;  // the key of the last keyed scene loaded; none before
    NPstatus status;
    NPoverlaySettings overlay;  // which parts of the on-screen text show

    // --- Node update -----------------------------------------------------
    NPwalkTables* walk_tables;  // the update's walk order (anim/node_update), made on the first update
    // Helper threads of the per-frame work (the update's and the bounds'
    // steps), made when a frame first has work enough for them.
    NPparallelCrew* frame_crew;

    // --- Services of the floors above ------------------------------------
    NPhooks hooks;

    // --- Drawing detail --------------------------------------------------
    NPdrawDetail draw_detail;   // culling and detail by size on screen
    NPdrawBounds* draw_bounds;  // the trees' bounds (render/draw_bounds), made on the first draw

    // --- Pictures ----------------------------------------------------------
    int screenshot_request;  // set by the screenshot key, taken by the next frame drawn
};
