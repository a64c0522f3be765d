// Program entry: the start-up sequence, then the window toolkit's main loop.
#include "app/state.h"

int main(int argc, char** argv) {
    npConsoleInit();
    NPstate* state = npStateNew();
    if (!state) return 1;
    state->argc = argc;
    state->argv = argv;
    npInputStateInit(state);
    return 0;
}
