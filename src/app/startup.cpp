// Start-up: allocating and filling the state record, the one process-wide
// pointer for window-toolkit callbacks, the command line and the console.
#include "app/startup.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "anim/node_update.h"
#include "input/keymap.h"
#include "io/file_commands.h"
#include "io/record_address.h"
#include "io/table_file.h"
#include "platform/parallel.h"
#include "render/draw_bounds.h"
#include "scene/node_store.h"
#include "scene/scene_key.h"
#include "scene/status.h"

namespace {

NPstate* g_state = nullptr;

// The record page address is a setting: QUOR_RECORD_URL gives a whole
// address template, QUOR_RECORD_HOST another server for the default page.
constexpr const char* kRecordHostDefault = "records.example.org";
constexpr const char* kRecordHostVariable = "QUOR_RECORD_HOST";
constexpr const char* kRecordUrlVariable = "QUOR_RECORD_URL";

void recordPageDefault(NPstate* state) {
    memset(state->record_page_url, 0, sizeof state->record_page_url);
    const char* host = getenv(kRecordHostVariable);
    if (host && *host && !npRecordHostValid(host)) {
        printf("%s is not a host name, using %s\n", kRecordHostVariable, kRecordHostDefault);
        npStatusPost(state, "%s refused: not a host name", kRecordHostVariable);
        host = nullptr;
    }
    if (!host || !*host) host = kRecordHostDefault;
    snprintf(state->record_page_url, sizeof state->record_page_url, "http://%s/id.html", host);

    const char* address = getenv(kRecordUrlVariable);
    if (!address || !*address) return;
    const size_t length = strlen(address);
    if (length >= sizeof state->record_page_url) {
        printf("%s of %zu characters is too long (at most %zu), using %s\n", kRecordUrlVariable, length,
               sizeof state->record_page_url - 1, state->record_page_url);
        npStatusPost(state, "%s refused: too long", kRecordUrlVariable);
    } else if (!npRecordAddressValid(address)) {
        printf("%s is not an http:// or https:// address with a valid host, using %s\n", kRecordUrlVariable,
               state->record_page_url);
        npStatusPost(state, "%s refused: not http:// or https:// with a valid host", kRecordUrlVariable);
    } else {
        memcpy(state->record_page_url, address, length + 1);
    }
}

}  // namespace

NPstate* npStateGet() { return g_state; }

NPstate* npStateNew() {
    // Zero-filled: the channel store alone is some 33 MB, so the record is
    // never on the stack, and every field starts from a known value.
    auto* state = static_cast<NPstate*>(calloc(1, sizeof(NPstate)));
    if (!state) {
        printf("err 4213 - malloc failed cannot run app \n");
        return nullptr;
    }
    state->hooks.file_command = npCmdFile;
    // The initial scene is built with the modifiers clear.
    state->key_shift = 0;
    state->key_ctrl = 0;
    state->key_alt = 0;

    printf("Starting...\n");
    if (!npSceneInit(state)) {
        free(state);
        return nullptr;
    }
    npStateDefaults(state);
    state->move_speed = 0.2f;
    state->move_speed_shift = 2.0f;

    g_state = state;
    return state;
}

void npStateFree(NPstate* state) {
    if (!state) return;
    npNodeStoreFree(state);
    npNodesUpdateFree(state);
    npDrawBoundsFree(state);
    npParallelCrewFree(state->frame_crew);
    delete state->scene_key;
    if (g_state == state) g_state = nullptr;
    free(state);
}

void npStateDefaults(NPstate* state) {
    npKeyMapInit(state);

    state->normalize_state = 2;
    state->shader_mode = 1;
    state->alpha_mode = 1;

    state->texture_last = 0;

    state->pick_pass = 0;
    state->press_root_index = kNProotFirstPin;
    state->picked_id = 0;

    state->width = 0;
    state->height = 0;
    state->pixel_depth = 0;
    state->refresh_rate = 0.0f;
    state->full_screen = 0;
    state->stereo_3d = 0;
    state->stereo_request = 0;
    state->window_id = 0;

    state->spare_toggle_a = 0;
    state->spare_toggle_b = 1;
    state->background_white = 0;
    state->background_color = {0.0f, 0.0f, 0.0f, 0.0f};

    state->axis_x = 1;
    state->axis_y = 1;
    state->axis_z = 1;

    state->argc = 0;
    state->argv = nullptr;

    memset(state->channel_store, 0, sizeof state->channel_store);
    state->channel_count = 30;
    state->channel_sample = 0;
    state->channel_sample_count = 0;

    recordPageDefault(state);
    state->draw_detail = npDrawDetailFromEnvironment();
    state->screenshot_request = 0;
}

NPstate* npInputStateInit(NPstate* state) {
    // The whole mouse group, whatever fields it holds, lies between its first
    // field and the display settings.
    constexpr size_t first = offsetof(NPstate, mouse_mode);
    constexpr size_t end = offsetof(NPstate, normalize_state);
    memset(reinterpret_cast<char*>(state) + first, 0, end - first);
    return state;
}

void npCommandLineRun(NPstate* state) {
    if (state->command_line_done) return;
    state->command_line_done = 1;
    if (state->argc < 2 || !state->argv) return;

    for (int i = 1; i < state->argc; ++i) {
        const char* arg = state->argv[i];
        if (!arg) continue;
        printf("%s\n", arg);
        const bool address = npRecordAddressMeant(arg);
        printf("flag: %d \n", address ? 1 : 0);
        if (!address) {
            npFileLoad(state, arg);
            continue;
        }
        const size_t length = strlen(arg);
        if (length >= sizeof state->record_page_url) {
            printf("address of %zu characters is too long (at most %zu), keeping %s\n", length,
                   sizeof state->record_page_url - 1, state->record_page_url);
            continue;
        }
        if (!npRecordAddressValid(arg)) {
            printf("address is not http:// or https:// with a valid host, keeping %s\n", state->record_page_url);
            npStatusPost(state, "Record page address refused: not http:// or https:// with a valid host");
            continue;
        }
        memcpy(state->record_page_url, arg, length + 1);
    }
}

void npConsoleInit() {
    // Line-buffered even into a file or a pipe, so every line printed is
    // there after a crash or a kill. The buffer is given explicitly: without
    // one, glibc keeps full buffering on a stream that has been written to.
    static char buffer[BUFSIZ];
    fflush(stdout);
    setvbuf(stdout, buffer, _IOLBF, sizeof buffer);
}
