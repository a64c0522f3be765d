// Program entry: the start-up sequence, then the window toolkit's main loop.
#include <GL/freeglut.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/import_main.h"
#include "app/options.h"
#include "app/render_main.h"
#include "app/startup.h"
#include "app/stereo_path.h"
#include "app/window.h"
#include "platform/console_log.h"

namespace {

constexpr const char* kNPusage =
    "Usage: quor [--help | --version] [--] [TABLE.CSV | http(s)://ADDRESS]...\n"
    "  Opens the Quor window. Each TABLE.CSV (a node table: an absolute path,\n"
    "  or a path from the current folder or else from the program's folder) is\n"
    "  loaded on the first frame; an http:// or https:// address replaces the\n"
    "  record page address ({id} in it takes the record id).\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n"
    "  --         end of options: every later argument is a table or address\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && strcmp(argv[1], "import") == 0) return npImportMain(argc - 1, argv + 1, NPimportEnd::kProcessExit);
    if (argc > 1 && strcmp(argv[1], "render") == 0) return npRenderMain(argc - 1, argv + 1);
    // The window's options and operands; a subcommand, dispatched before
    // this, reads its own.
    std::vector<char*> operands;
    if (const int status = npOptionsParse(argc, argv, kNPusage, &operands, stdout, stderr); status >= 0) return status;

    npConsoleLogStart();
    npConsoleInit();
    NPstate* state = npStateNew();
    if (!state) return 1;
    state->argc = static_cast<int>(operands.size()) - 1;
    state->argv = operands.data();
    npInputStateInit(state);
    npWindowInit(state);

    // The stereo path replaces the plain callbacks before the first frame;
    // a failure of the stereo library ends the run with its status, the
    // reason in its log.
    if (const int status = npStereoStartup(); status != 0) return status;

    glutMainLoop();
    npStateFree(state);
    return 0;
}
