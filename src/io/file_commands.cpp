// File commands: saving the first state file, the open and save dialogs as
// zenity file selections, loading the channel file, and opening a node's
// record page with xdg-open. Helpers run from an argument vector, never a
// shell, so a path or address is always one argument and nothing more.
#include "io/file_commands.h"

#include <cstring>

#include "io/channel_file.h"
#include "io/file_read.h"
#include "io/record_address.h"
#include "io/table_file.h"
#include "platform/spawn.h"
#include "scene/commands.h"

namespace {

// Runs a zenity file selection; true with the chosen path. A missing zenity,
// a failure and a cancel all come back false.
bool chooseFile(std::string* path) {
    const char* const argv[] = {"zenity", "--file-selection", nullptr};
    std::string output;
    if (npSpawnCapture(argv, &output) != 0) return false;
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    *path = output;
    return !path->empty();
}

// The numbered scene files: shift saves, otherwise the file is loaded.
void sceneFile(NPstate* state, const char* name) {
    if (state->key_shift) {
        npFileSave(state, name);
    } else {
        npFileLoad(state, name);
    }
}

}  // namespace

FILE* npFileOpenDialog() {
    std::string path;
    if (!chooseFile(&path)) {
        std::printf("File Open Dialog cancelled by user\n");
        return nullptr;
    }
    // Only a regular file: a pipe chosen in the dialog would block the window.
    const char* why = nullptr;
    FILE* file = npRegularFileOpen(path.c_str(), &why);
    if (file)
        std::printf("File Open\n");
    else
        std::printf("Failed to open %s: %s\n", path.c_str(), why);
    return file;
}

std::string npFileSaveDialog() {
    std::printf("\nSave File Dialog Function Called\n");
    std::string path;
    if (!chooseFile(&path)) {
        std::printf("\nSave Returned False\n");
        return std::string();
    }
    return path;
}

void npRecordPageOpen(NPstate* state) {
    if (!state->active_node) return;
    const std::string address = npRecordPageAddress(state);
    const char* const argv[] = {"xdg-open", address.c_str(), nullptr};
    if (!npSpawnDetached(argv)) {
        std::printf("Record page not opened: xdg-open could not be started\n");
        npStatusPost(state, "record page not opened: xdg-open could not be started");
    }
}

void npCmdFile(NPstate* state, int code) {
    switch (code) {
        case kNPcmdOpenDialog:
        case kNPcmdOpenDialogAlt:
            // The chosen file is only shown, not read.
            if (FILE* file = npFileOpenDialog()) std::fclose(file);
            break;
        case kNPcmdOpenFile: npFileLoadStream(state, npFileOpenDialog()); break;
        case kNPcmdSaveDialog:
        case kNPcmdSaveDialogAlt: npFileSaveDialog(); break;
        case kNPcmdSaveFile: npFileSave(state, "QUOR0001.CSV"); break;
        case kNPcmdChannelFile: npChannelFileLoad(state); break;
        case kNPcmdRecordPage: npRecordPageOpen(state); break;
        case kNPcmdFile1: sceneFile(state, "QUOR0001.CSV"); break;
        case kNPcmdFile2: sceneFile(state, "QUOR0002.CSV"); break;
        case kNPcmdFile3: sceneFile(state, "QUOR0003.CSV"); break;
        default: break;  // 108 and 109 do nothing
    }
}
