// Program entry: the start-up sequence, then the window toolkit's main loop.
#include <GL/freeglut.h>

#include <cstdio>
#include <cstring>

#include "app/render_main.h"
#include "app/state.h"
#include "app/window.h"
#include "stereo/head_tracking.h"

namespace {

constexpr const char* kNPusage =
    "Usage: quor [--help | --version] [TABLE.CSV | http://ADDRESS]...\n"
    "  Opens the Quor window. Each TABLE.CSV (a node table, found in the\n"
    "  program's folder) is loaded on the first frame; an argument starting\n"
    "  with http replaces the record page address.\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n";

// True when the first argument asked for help or the version (then printed).
bool infoArgument(int argc, char** argv) {
    if (argc < 2) return false;
    if (strcmp(argv[1], "--help") == 0) {
        fputs(kNPusage, stdout);
        return true;
    }
    if (strcmp(argv[1], "--version") == 0) {
        printf("quor %s\n", QUOR_VERSION);
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && strcmp(argv[1], "render") == 0) return npRenderMain(argc - 1, argv + 1);
    if (infoArgument(argc, argv)) return 0;

    npConsoleInit();
    NPstate* state = npStateNew();
    if (!state) return 1;
    state->argc = argc;
    state->argv = argv;
    npInputStateInit(state);
    npWindowInit(state);

    // Start-up steps 5 to 12: the stereo path is live from the first frame;
    // a failure of the stereo library ends the run with its status, the
    // reason in its log.
    if (const int status = npStereoStartup(); status != 0) return status;

    glutMainLoop();
    npStateFree(state);
    return 0;
}
