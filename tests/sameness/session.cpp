// Recorded session: loads each sample scene, plays its channels and saves it,
// loads a table of orphans (the path given) and saves what it made, then plays a scripted session of key presses, picks, drags and frames over
// the stations scene, and writes everything the program printed followed by
// every table it saved. Run beside the assets (the program's folder) from an
// empty working folder, where the tables are saved; sameness.sh holds the
// output against the recording. Nothing is loaded from the working folder,
// so what earlier runs left in the program's folder cannot change it.
//
// Display-free and deterministic: the same build gives the same bytes, so a
// change of structure that changes a console line or a saved byte shows.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/startup.h"
#include "input/keymap.h"
#include "input/mouse.h"
#include "io/table_file.h"
#include "scene/commands.h"

namespace {

void frames(NPstate* state, int count) {
    for (int i = 0; i < count; ++i) npFrameUpdate(state);
}

void key(NPstate* state, int character, int modifiers = 0) {
    npKeyEvent(state, modifiers, character, kNPkeyDown);
    npKeyEvent(state, modifiers, character, kNPkeyUp);
}

// A motion key held for `count` frames.
void hold(NPstate* state, int character, int count, int modifiers = 0) {
    npKeyEvent(state, modifiers, character, kNPkeyDown);
    frames(state, count);
    npKeyEvent(state, modifiers, character, kNPkeyUp);
}

void special(NPstate* state, int code, int count) {
    npKeyEvent(state, 0, code, kNPspecialDown);
    frames(state, count);
    npKeyEvent(state, 0, code, kNPspecialUp);
}

// A drag in the given mode, as the mouse would leave it: `count` frames of
// motion (dx, dy) a frame, then let go.
void drag(NPstate* state, int mode, float dx, float dy, int count) {
    state->mouse_mode = mode;
    for (int i = 0; i < count; ++i) {
        state->mouse_delta = {dx, dy};
        npFrameUpdate(state);
    }
    state->mouse_mode = kNPmouseNone;
    frames(state, 12);  // the smoothing ring runs out
}

void sampleScene(const char* table, const char* saved) {
    std::printf("=== sample %s\n", table);
    NPstate* state = npStateNew();
    npFileLoad(state, table);
    npFileSave(state, (std::string(saved) + "_loaded.csv").c_str());
    key(state, 'p');
    frames(state, 90);
    npFileSave(state, (std::string(saved) + "_played.csv").c_str());
    npStateFree(state);
}

// A table listed children first, with a row whose parent never comes and two
// rows that name each other: orphans attached, dropped and refused.
void orphanTable(const char* path) {
    std::printf("=== orphans\n");
    NPstate* state = npStateNew();
    npFileLoadStream(state, std::fopen(path, "rb"));
    npFileSave(state, "orphans_loaded.csv");
    npStateFree(state);
}

void scriptedSession() {
    std::printf("=== session\n");
    NPstate* state = npStateNew();
    npFileLoad(state, "samples/stations.csv");
    key(state, 'p');
    frames(state, 10);
    // Flying the camera, then stepping through trees and children.
    hold(state, 'w', 20);
    hold(state, 'd', 5, kNPmodShift);
    special(state, kNPkeyArrowLeft, 8);
    special(state, kNPkeyArrowUp, 4);
    for (int i = 0; i < 3; ++i) key(state, '\t');
    key(state, '\t', kNPmodShift);
    key(state, '\r');
    key(state, '\t');
    key(state, '\r', kNPmodShift);
    // Editing the active node.
    hold(state, 'z', 15);
    hold(state, 'z', 5, kNPmodShift);
    key(state, 'x');
    key(state, '=');
    key(state, '-');
    key(state, '0');
    key(state, '9');
    key(state, '8');
    key(state, 'o');
    key(state, 'j');
    key(state, 'j', kNPmodShift);
    key(state, 'r');
    key(state, 'r', kNPmodShift);
    key(state, 'y');
    key(state, 't');
    key(state, '.');
    key(state, ',');
    key(state, ']');
    key(state, '[');
    key(state, '}');
    key(state, 'h');
    key(state, 'f');
    key(state, 'f');
    frames(state, 5);
    // New nodes, a selection moved together, a deletion.
    key(state, 'n');
    key(state, 'n', kNPmodShift);
    key(state, ' ');
    key(state, '\t');
    key(state, ' ');
    hold(state, 'e', 6);
    key(state, '4');
    hold(state, 'q', 3);
    key(state, '4');
    key(state, '`');
    key(state, '\x7f');
    // Picks and drags: a pin picked and dragged, the camera looking and
    // orbiting, a fly, a zoom.
    const NPnode* pin = state->root_list[state->root_count - 2];
    state->mouse_left = 1;
    npPickSelect(state, pin->id);
    drag(state, kNPmouseDragMove, 3.0f, -2.0f, 10);
    state->mouse_left = 0;
    state->mouse_right = 1;
    npPickSelect(state, pin->child_count > 0 ? pin->child_list_id[0]->id : pin->id);
    drag(state, kNPmouseDragLift, 1.0f, 4.0f, 10);
    state->mouse_right = 0;
    npPickSelect(state, 0);
    drag(state, kNPmouseLook, 6.0f, 2.0f, 10);
    drag(state, kNPmouseFly, 2.0f, -5.0f, 20);
    drag(state, kNPmouseZoom, 0.0f, 8.0f, 10);
    // The other trees, the samples, the display settings.
    key(state, 'c');
    key(state, 'c');
    key(state, 'c', kNPmodShift);
    key(state, 'g');
    key(state, 'g');
    key(state, 'y', kNPmodShift);
    key(state, '5');
    key(state, '7');
    frames(state, 30);
    key(state, 'b');
    key(state, 'b');
    key(state, 'i');
    key(state, 'm');
    frames(state, 2);
    // The state files: K saves the first, shift+2 the second a few frames on.
    key(state, 'k');
    frames(state, 3);
    key(state, '@', kNPmodShift);
    npStateFree(state);
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ORPHAN_TABLE\n", argv[0]);
        return 2;
    }
    npConsoleInit();
    sampleScene("samples/stations.csv", "stations");
    sampleScene("samples/globe.csv", "globe");
    sampleScene("samples/waves.csv", "waves");
    orphanTable(argv[1]);
    scriptedSession();
    // Then every table saved, in name order.
    std::vector<std::filesystem::path> saved;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::current_path()))
        if (entry.is_regular_file()) saved.push_back(entry.path());
    std::sort(saved.begin(), saved.end());
    for (const auto& path : saved) {
        std::printf("=== file %s\n", path.filename().c_str());
        const std::string text = fileText(path);
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    return 0;
}
