// GL scene set-up: material, logo texture and the per-pass state of every
// drawing pass (plain frame, stereo eye and picking).
#include "app/gl_scene.h"

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "io/image_file.h"

namespace {

constexpr long kNPbmpHeaderSize = 54;

uint32_t readU32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint16_t readU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

struct NPfileCloser {
    void operator()(FILE* file) const { fclose(file); }
};
using NPfile = std::unique_ptr<FILE, NPfileCloser>;

// Bytes the file really holds, or -1.
long fileLength(FILE* file) {
    if (fseek(file, 0, SEEK_END) != 0) return -1;
    const long length = ftell(file);
    if (fseek(file, 0, SEEK_SET) != 0) return -1;
    return length;
}

std::string programDirectory() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.parent_path().string();
}

constexpr GLfloat kNPwhite[] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr GLfloat kNPblack[] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr GLfloat kNPlight0Position[] = {-1500.0f, 1200.0f, -1800.0f, 1.0f};
constexpr GLfloat kNPlight1Position[] = {1500.0f, -1200.0f, 1800.0f, 1.0f};

void lightSet(GLenum light, const GLfloat* position) {
    glLightfv(light, GL_POSITION, position);
    glLightfv(light, GL_SPECULAR, kNPwhite);
    glLightfv(light, GL_DIFFUSE, kNPwhite);
    glLightfv(light, GL_AMBIENT, kNPblack);
}

}  // namespace

bool npLogoLoad(const char* path) {
    NPfile file(npImageFileOpen(path));
    if (!file) return false;

    const long length = fileLength(file.get());
    unsigned char header[kNPbmpHeaderSize];
    if (length < kNPbmpHeaderSize || fread(header, 1, sizeof header, file.get()) != sizeof header) return false;

    const uint32_t file_size = readU32(header + 2);
    const uint32_t pixel_offset = readU32(header + 10);
    const int32_t width = static_cast<int32_t>(readU32(header + 18));
    const int32_t height = static_cast<int32_t>(readU32(header + 22));
    if (header[0] != 'B' || header[1] != 'M') return false;
    if (pixel_offset != kNPbmpHeaderSize) return false;
    if (readU16(header + 26) != 1) return false;
    if (readU16(header + 28) != 24) return false;

    // Sizes in 64 bits, so no crafted width or height can wrap the check.
    // A top-down bitmap (negative height) fails here too.
    if (width <= 0 || height <= 0) return false;
    const int64_t row_size = (static_cast<int64_t>(width) * 3 + 3) & ~int64_t{3};
    const int64_t pixel_bytes = row_size * height;
    if (pixel_bytes + kNPbmpHeaderSize != static_cast<int64_t>(file_size)) return false;
    // The header may claim more than the file holds; GL must never read past
    // what was read.
    if (static_cast<int64_t>(length) < static_cast<int64_t>(file_size)) return false;

    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    if (width > max_size || height > max_size) return false;

    std::unique_ptr<unsigned char[]> pixels(new (std::nothrow) unsigned char[pixel_bytes]);
    if (!pixels) return false;
    if (fread(pixels.get(), 1, static_cast<size_t>(pixel_bytes), file.get()) != static_cast<size_t>(pixel_bytes))
        return false;
    file.reset();

    // The rows are padded to 4 bytes; nothing else may change what GL reads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, width, height, 0, GL_BGR, GL_UNSIGNED_BYTE, pixels.get());
    return true;
}

void npGlInit(NPglScene* scene) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glMaterialfv(GL_FRONT, GL_AMBIENT, kNPwhite);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, kNPwhite);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);

    glGenTextures(1, &scene->logo_texture);
    glBindTexture(GL_TEXTURE_2D, scene->logo_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    // Beside the working directory's copy, the parent's and the program's own
    // folder, so the program finds its logo however it was started.
    const std::string parent = std::string("../") + kNPlogoFile;
    const std::string beside_program = programDirectory() + "/" + kNPlogoFile;
    if (!npLogoLoad(kNPlogoFile) && !npLogoLoad(parent.c_str())) npLogoLoad(beside_program.c_str());

    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
}

void npGlFrameState(NPstate* state) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);

    if (state->pick_pass) {
        // Every pixel must read back exactly the id colour it was drawn in:
        // no lighting, blending, dithering, multisampling or texture may
        // change it.
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glDisable(GL_DITHER);
        glDisable(GL_MULTISAMPLE);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_FOG);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    } else {
        glEnable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glEnable(GL_DITHER);
        glEnable(GL_MULTISAMPLE);
        glClearColor(state->background_color.r, state->background_color.g, state->background_color.b, 1.0f);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    switch (state->alpha_mode) {
        case 0: glDisable(GL_BLEND); break;
        case 2: glBlendFunc(GL_SRC_ALPHA, GL_DST_COLOR); break;
        case 3: glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_ALPHA); break;
        default: glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
    }

    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    // Given under the camera view, so the lights stay fixed in the scene.
    lightSet(GL_LIGHT0, kNPlight0Position);
    lightSet(GL_LIGHT1, kNPlight1Position);
}

void npGlShadeState(NPstate* state) {
    glEnable(GL_CULL_FACE);
    glShadeModel(state->shader_mode == 1 ? GL_SMOOTH : GL_FLAT);

    switch (state->normalize_state) {
        case 1:
            // One pass without, then on from the next pass.
            glDisable(GL_NORMALIZE);
            state->normalize_state = 2;
            break;
        case 2: glEnable(GL_NORMALIZE); break;
        default: glDisable(GL_NORMALIZE); break;
    }
}
