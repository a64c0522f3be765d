// Palette: the twenty fixed colours a node's colour index names.
#include "scene/palette.h"

namespace {

struct NPpaletteColor {
    uint8_t r, g, b;
};

// An entry's position is its colour index, so reordering entries changes the colour that an index
// already stored in a node selects.
constexpr NPpaletteColor kNPpalette[kNPpaletteSize] = {
    {50, 101, 101}, {0, 255, 0},     {255, 0, 0},     {0, 0, 255},     {255, 255, 0},   {152, 0, 255},   {255, 168, 0},
    {0, 255, 255},  {255, 0, 255},   {0, 153, 0},     {185, 153, 102}, {255, 180, 255}, {0, 152, 255},   {185, 255, 0},
    {152, 0, 0},    {127, 127, 127}, {127, 127, 255}, {197, 82, 0},    {0, 0, 0},       {255, 255, 255},
};

}  // namespace

void npPaletteLookup(int* index, NPubyteRGBA* color) {
    int wrapped = *index % kNPpaletteSize;
    // The remainder keeps the sign of *index: -1 gives -1 and becomes 19 here, while -20 gives 0
    // and stays. Without this, the lookups below would read before the table.
    if (wrapped < 0) wrapped += kNPpaletteSize;
    *index = wrapped;
    color->r = kNPpalette[wrapped].r;
    color->g = kNPpalette[wrapped].g;
    color->b = kNPpalette[wrapped].b;
}
