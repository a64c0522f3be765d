// File commands: state files, open and save dialogs, the channel file and
// the record web page.
#pragma once

#include "app/state.h"

// File command codes 1 to 7 and 107 to 109.
void npCmdFile(int code, NPstate* state);
