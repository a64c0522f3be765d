// Draw view: what one scene draw knows about its view for culling and
// detail, handed down the pin walks. A walk given none draws everything in
// full, as the scene draw does with culling and detail both off.
#pragma once

#include "scene/draw_detail.h"
#include "scene/view_volume.h"

struct NPdrawView {
    NPviewVolume volume;  // of the projection and view the draw runs under
    NPdrawDetail settings;
};
