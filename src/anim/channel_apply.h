// Channel-driven attributes: position, scale and colour taken from the
// channel store at the playback position.
#pragma once

#include "scene/state.h"

void npChannelApply(NPstate* state, NPnode* node);
