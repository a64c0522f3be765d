// Channel-driven attributes: position, scale and colour taken from the
// channel store at the playback position.
#pragma once

#include "scene/state.h"

// Applies the node's bound channels at the playback position (nothing for a
// frozen node) and marks it when its position or size changed.
void npChannelApply(NPstate* state, NPnode* node);

// npChannelApply without the mark: returns whether the position or size
// changed, for a caller that marks (or gathers the mark) itself.
bool npChannelStep(const NPstate* state, NPnode* node);
