// Texture library: decodes the numbered maps with SOIL's decoder and uploads
// them as mipmapped textures, after checking each image's size from its header.
// The texture names it made are kept per GL context, process-wide as the
// contexts themselves are (see contextTextures).
#include "io/textures.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <SOIL/SOIL.h>
#include <SOIL/stb_image_aug.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "io/image_file.h"
#include "io/image_size.h"
#include "scene/scene_key.h"

namespace {

constexpr unsigned int kNPtextureFlags =
    SOIL_FLAG_MIPMAPS | SOIL_FLAG_INVERT_Y | SOIL_FLAG_NTSC_SAFE_RGB | SOIL_FLAG_COMPRESS_TO_DXT;

// The names this loader created in one GL context.
struct NPtextureSet {
    GLXContext context;
    std::vector<GLuint> names;
};

// A reload in a context that already holds our textures replaces them under
// the same names, so nodes keep pointing at the same maps and toggling full
// screen back and forth does not pile up copies (GL does not hand out a
// deleted name again at once, so deleting and creating would shift names).
std::vector<GLuint>& contextTextures() {
    static std::vector<NPtextureSet> sets;
    const GLXContext context = glXGetCurrentContext();
    for (NPtextureSet& set : sets)
        if (set.context == context) return set.names;
    sets.push_back({context, {}});
    return sets.back().names;
}

// Decodes and uploads one open image into `reuse` (or a new name when it is
// SOIL_CREATE_NEW_ID); 0 when it cannot be decoded or created.
unsigned int textureCreate(FILE* file, unsigned int reuse) {
    int width = 0;
    int height = 0;
    int channels = 0;
    // Channel request 0: decode into the channel count the file holds.
    unsigned char* pixels = stbi_load_from_file(file, &width, &height, &channels, 0);
    if (!pixels) return 0;
    const unsigned int name =
        SOIL_create_OGL_texture(pixels, width, height, channels, reuse, kNPtextureFlags);
    SOIL_free_image_data(pixels);
    return name;
}

}  // namespace

void npTexturesLoad(NPstate* state, int64_t budget) {
    printf("\nSearching For Textures\n");

    std::vector<GLuint>& loaded = contextTextures();
    const std::vector<GLuint> previous = std::move(loaded);
    loaded.clear();

    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    int64_t budget_left = budget;

    for (int n = 1; n <= kNPtextureMax; ++n) {
        char path[32];
        snprintf(path, sizeof path, "quormaps/map%05d.jpg", n);
        FILE* file = npImageFileOpen(path);
        if (!file) continue;  // a gap does not end the search

        // The bundled decoder trusts the header: a huge or odd frame makes it
        // allocate gigabytes or write past its buffer, so look first.
        NPimageSize size{};
        if (!npImageSizeRead(file, &size)) {
            fclose(file);
            continue;
        }
        const int64_t bytes = int64_t{size.width} * size.height * size.channels;
        if (size.width > max_size || size.height > max_size) {
            printf("Skipped texture %s: %dx%d is larger than %d pixels a side\n", path, size.width,
                   size.height, max_size);
            fclose(file);
            continue;
        }
        if (bytes > budget_left) {
            printf("Skipped texture %s: %dx%d is over the texture memory budget\n", path, size.width,
                   size.height);
            fclose(file);
            continue;
        }

        const size_t reused = loaded.size();
        const unsigned int name =
            textureCreate(file, reused < previous.size() ? previous[reused] : GLuint{SOIL_CREATE_NEW_ID});
        fclose(file);
        if (name == 0) continue;
        budget_left -= bytes;
        loaded.push_back(name);
        state->texture_last = static_cast<int>(name);
        printf("Loaded textureID: %d\n", state->texture_last);
    }

    // Names of maps no longer in the folder.
    if (previous.size() > loaded.size())
        glDeleteTextures(static_cast<GLsizei>(previous.size() - loaded.size()), previous.data() + loaded.size());

    printf(state->texture_last != 0 ? "Done Loading Textures\n\n" : "Could Not Find Textures\n\n");
}

unsigned int npTextureGround(NPstate* state) {
    if (!state->scene_key || state->scene_key->ground.empty()) return 0;
    const std::string& path = state->scene_key->ground;
    struct Ground {
        GLXContext context;
        std::string path;
        unsigned int name;  // 0: tried and failed
    };
    static std::vector<Ground> loaded;
    static std::set<std::string> reported;
    const GLXContext context = glXGetCurrentContext();
    for (const Ground& ground : loaded)
        if (ground.context == context && ground.path == path) return ground.name;

    unsigned int name = 0;
    const char* problem = "cannot be read";
    if (FILE* file = npImageFileOpen(path.c_str())) {
        NPimageSize size{};
        GLint max_size = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
        if (!npImageSizeRead(file, &size)) {
            problem = "is not an image the texture library reads";
        } else if (size.width > max_size || size.height > max_size) {
            problem = "is larger than the display's largest texture";
        } else {
            name = textureCreate(file, SOIL_CREATE_NEW_ID);
        }
        fclose(file);
    }
    loaded.push_back({context, path, name});
    if (name == 0 && reported.insert(path).second) {
        printf("Ground image %s %s: the map shows the default ground\n", path.c_str(), problem);
        npStatusPost(state, "Ground image missing: default ground");
    }
    return name;
}
