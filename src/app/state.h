// Application state record: the one record that holds the program's data,
// its groups in record order, and the start-up functions that fill it.
#pragma once

#include <cstdint>

#include "scene/data_map.h"
#include "scene/node.h"
#include "scene/overlay_settings.h"
#include "scene/status.h"

struct NPsceneKey;

constexpr int kNPrecordUrlMax = 4096;       // record_page_url, terminator included
constexpr int kNPchannelMax = 128;          // channels in the store
constexpr int kNPchannelSampleMax = 65535;  // samples per channel
constexpr int kNPkeyMapRows = 4;
constexpr int kNPkeyMapSize = 256;

struct NPstate {
    // --- Node store ------------------------------------------------------
    NPnode** root_list;          // kNPnodeRootMax entries
    NPnode** draw_list;          // kNPnodeRootMax entries, refilled by the depth sort
    NPnode** node_by_id;         // kNPnodeMax entries; entry 0 never used
    int* id_map;                 // loader tables, kNPnodeMax entries each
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
    int last_id;                 // last id handed out; never lowered during a run
    int id_reuse_next;           // where the search for a free id resumes once last_id is used up

    // --- Command line ----------------------------------------------------
    int argc;
    char** argv;

    // --- Keyboard --------------------------------------------------------
    int key_shift;
    int key_ctrl;
    int key_alt;
    uint32_t key_map[kNPkeyMapRows][kNPkeyMapSize];

    // --- Mouse -----------------------------------------------------------
    int mouse_mode;
    uint8_t mouse_left;
    uint8_t mouse_right;
    NPintXYZ mouse_last;         // x, y used
    NPfloatXY mouse_delta;
    NPfloatXY mouse_delta_avg;
    float fly_speed;
    NPfloatXYZ orbit_target;
    int orbit_glide;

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
    NPsceneKey* scene_key;       // the key of the last keyed scene loaded; none before
    NPstatus status;
    NPoverlaySettings overlay;   // which parts of the on-screen text show
};

// The one process-wide pointer, for window-toolkit callbacks only; set by
// npStateNew once the record is complete. Everything else takes NPstate*.
NPstate* npStateGet();

// Allocates and initialises the record and publishes it; none when the
// allocation fails (the err 4213 line has then been printed).
NPstate* npStateNew();

// Start-up values of every group except the node store, mouse and speeds.
void npStateDefaults(NPstate* state);

// Clears the mouse group; returns its argument.
NPstate* npInputStateInit(NPstate* state);

// Releases every node, the store's tables and the record itself.
void npStateFree(NPstate* state);

// Processes the stored arguments, on its first call only.
void npCommandLineRun(NPstate* state);

// Re-arms npCommandLineRun so tests can run it on a fresh record.
void npCommandLineReset();

// Makes console output line-buffered even into a file or pipe.
void npConsoleInit();
