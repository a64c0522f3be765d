// Pictures of the on-screen text for the README: the sample stations with a
// scene key as a data import would write it (station names, ring colour
// from temperature on the shared sequential scale, size from temperature),
// drawn with labels and legend, or with the help open. Writes one binary
// PPM; tools/overlay_pictures.sh runs it under Xvfb and makes PNGs in docs/.
// Usage (from the build folder): overlay_pictures OUT.ppm WIDTH HEIGHT labels|help
#include <GL/freeglut.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/frame_pipeline.h"
#include "app/gl_scene.h"
#include "app/overlay.h"
#include "app/startup.h"
#include "app/window.h"
#include "io/table_file.h"
#include "scene/color_scale.h"
#include "scene/scene_key.h"

namespace {

constexpr const char* kNPstationNames[16] = {"Tromsø", "Bergen",   "Kraków", "Lund",  "Aarhus", "Malmö",
                                             "Gdańsk", "Oulu",     "Tartu",  "Riga",  "Turku",  "Kaunas",
                                             "Örebro", "Göteborg", "Vaasa",  "Skagen"};

// Ring colours from their temperature (value holds tenths of a degree),
// the way an import colours a numeric column, and the key that says so.
void npKeyedStations(NPstate* state, NPsceneKey* key) {
    double low = 1e9, high = -1e9;
    for (int i = 3; i < state->root_count; ++i) {
        const NPnode* root = state->root_list[i];
        for (int c = 0; c < root->child_count; ++c) {
            const double t = root->child_list_id[c]->value / 10.0;
            low = std::min(low, t), high = std::max(high, t);
        }
    }
    for (int i = 3; i < state->root_count; ++i) {
        NPnode* root = state->root_list[i];
        key->labels[root->record_id] = kNPstationNames[(root->record_id - 101) & 15];
        for (int c = 0; c < root->child_count; ++c) {
            NPnode* ring = root->child_list_id[c];
            const NPrgb8 rgb = npColorScaleSequential((ring->value / 10.0 - low) / (high - low));
            ring->color.r = rgb.r, ring->color.g = rgb.g, ring->color.b = rgb.b;
            ring->channel = {0, 0, 0};  // hold the colours still
        }
    }
    NPkeyRole color;
    color.role = "color", color.column = "temperature (°C)", color.min = low, color.max = high;
    NPkeyRole size = color;
    size.role = "size";
    key->source = "stations.csv";
    key->roles = {color, size};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: overlay_pictures OUT.ppm WIDTH HEIGHT labels|help\n");
        return 2;
    }
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    const bool help = std::strcmp(argv[4], "help") == 0;
    NPstate* state = npStateNew();
    if (!state || width <= 0 || height <= 0) return 1;
    npWindowInit(state);
    static NPglScene gl{};
    npGlInit(&gl);
    glutReshapeWindow(width, height);
    for (int i = 0; i < 20; ++i) glutMainLoopEvent();
    npReshape(width, height);
    npFileLoad(state, "samples/stations.csv");
    NPsceneKey key;
    npKeyedStations(state, &key);
    state->scene_key = &key;
    state->overlay.labels = kNPlabelsTrees;
    state->overlay.help_shown = help;
    state->overlay.key_pressed = 1;
    state->stereo_3d = 0;
    glDrawBuffer(GL_BACK);
    for (int frame = 0; frame < 3; ++frame) {
        npSceneRender(state);
        npOverlayDraw(state, width, height);
    }
    glFinish();
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) return 1;
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    for (int row = height - 1; row >= 0; --row)  // PPM runs top down
        std::fwrite(&rgb[static_cast<size_t>(row) * width * 3], 1, static_cast<size_t>(width) * 3, out);
    std::fclose(out);
    return 0;
}
