// Texture library: decodes the numbered maps with SOIL's decoder and uploads
// them as mipmapped textures, after checking each image's size and what making
// it into a texture costs from its header, once per GL context. Which
// contexts hold them is kept process-wide, as the contexts themselves are
// (see contextRecord).
#include "io/textures.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <SOIL/SOIL.h>
#include <SOIL/stb_image_aug.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "io/image_file.h"
#include "io/image_size.h"
#include "io/texture_budget.h"
#include "scene/scene_key.h"

namespace {

constexpr unsigned int kNPtextureFlags =
    SOIL_FLAG_MIPMAPS | SOIL_FLAG_INVERT_Y | SOIL_FLAG_NTSC_SAFE_RGB | SOIL_FLAG_COMPRESS_TO_DXT;

// The first texture this loader made in each GL context, 0 for none.
struct NPtextureContext {
    GLXContext context;
    GLuint first;
};

// The record of the current context. A context's address can be handed out
// again once it is destroyed: a recorded first texture that is no texture
// here shows that, and the record is started again.
NPtextureContext& contextRecord(bool* loaded) {
    static std::vector<NPtextureContext> records;
    const GLXContext context = glXGetCurrentContext();
    for (NPtextureContext& record : records) {
        if (record.context != context) continue;
        *loaded = record.first != 0 && glIsTexture(record.first);
        if (!*loaded) record.first = 0;
        return record;
    }
    records.push_back({context, 0});
    *loaded = false;
    return records.back();
}

// Whether SOIL will compress: it asks for the same extension.
bool dxtOffered() {
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions && std::strstr(extensions, "GL_EXT_texture_compression_s3tc");
}

// Decodes and uploads one open image under a new name; 0 when it cannot be
// decoded or created.
unsigned int textureCreate(FILE* file) {
    int width = 0;
    int height = 0;
    int channels = 0;
    // Channel request 0: decode into the channel count the file holds.
    unsigned char* pixels = stbi_load_from_file(file, &width, &height, &channels, 0);
    if (!pixels) return 0;
    const unsigned int name =
        SOIL_create_OGL_texture(pixels, width, height, channels, SOIL_CREATE_NEW_ID, kNPtextureFlags);
    SOIL_free_image_data(pixels);
    return name;
}

}  // namespace

void npTexturesLoad(NPstate* state, int64_t budget) {
    bool loaded = false;
    NPtextureContext& record = contextRecord(&loaded);
    if (loaded) return;  // the same context still holds them
    printf("\nSearching For Textures\n");

    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    const bool dxt = dxtOffered();
    int64_t kept = 0;  // what the textures made so far keep in the GL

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
        if (size.width > max_size || size.height > max_size) {
            printf("Skipped texture %s: %dx%d is larger than %d pixels a side\n", path, size.width, size.height,
                   max_size);
            fclose(file);
            continue;
        }
        const NPtextureCost cost = npTextureCost(size.width, size.height, size.channels, dxt);
        if (kept + cost.peak > budget) {
            printf("Skipped texture %s: %dx%d is over the texture memory budget\n", path, size.width, size.height);
            fclose(file);
            continue;
        }

        const unsigned int name = textureCreate(file);
        fclose(file);
        if (name == 0) continue;
        kept += cost.kept;
        if (record.first == 0) record.first = name;
        state->texture_last = static_cast<int>(name);
        printf("Loaded textureID: %d\n", state->texture_last);
    }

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
        } else if (npTextureCost(size.width, size.height, size.channels, dxtOffered()).peak > kNPtextureBudgetBytes) {
            // Refused from the header, so a huge ground map is never decoded.
            problem = "is over the texture memory budget";
        } else {
            name = textureCreate(file);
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
