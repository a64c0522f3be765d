// `quor render`: the batch counterpart of the window. It sets up the same
// record and GL state the window's start-up does, on an off-screen context
// instead of a window, loads the scene and channels, runs the frames, and
// writes what each frame drew: draw the eye(s), read back, compose, write.
//
// Sections: inputs, drawing a frame, output, the command.
#include "app/render_main.h"

#include <GL/gl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/frame.h"
#include "app/frame_pipeline.h"
#include "app/gl_scene.h"
#include "app/overlay.h"
#include "app/render_options.h"
#include "app/render_progress.h"
#include "app/startup.h"
#include "app/stereo_frame.h"
#include "app/stereo_path.h"
#include "io/channel_file.h"
#include "io/file_path.h"
#include "io/file_read.h"
#include "io/film_writer.h"
#include "io/picture.h"
#include "io/table_file.h"
#include "io/text_buffer.h"
#include "io/textures.h"
#include "platform/offscreen_gl.h"
#include "render/display_lists.h"
#include "render/frame_capture_gl.h"
#include "scene/commands.h"
#include "stereo/head_tracking.h"

namespace {

constexpr int kNPexitFailed = 1;
constexpr int kNPexitUsage = 2;

int failLine(const std::string& line, int status = kNPexitFailed) {
    std::fprintf(stderr, "quor render: %s\n", line.c_str());
    return status;
}

// --- Inputs ----------------------------------------------------------------

// A file named on the command line, found as the window finds its tables:
// an absolute path as given, a relative one from the working folder, else
// from the program's folder.
FILE* inputOpen(const std::string& name, std::string* error) {
    const NPfileLookup lookup = npFileLookup(name.c_str());
    // Only a regular file: a pipe would block the render for good.
    const char* why = nullptr;
    FILE* file = npRegularFileOpen(lookup.path.c_str(), &why);
    if (!file) *error = "cannot open '" + name + "': " + why + " (looked for " + lookup.tried + ")";
    return file;
}

bool channelsLoad(NPstate* state, FILE* file, std::string* error) {
    NPtextBuffer buffer{};
    if (!npFileReadWhole(file, npFileNameOf(file).c_str(), kNPchannelFileLimit, &buffer)) {
        *error = "cannot read the channel file";
        return false;
    }
    std::fclose(file);
    npChannelParse(state, buffer.data, static_cast<long>(buffer.length));
    npTextBufferFree(&buffer);
    return true;
}

// The scene's cameras in the order of a walk of the camera tree: the root
// camera 0, its four presets 1 to 4, then any the scene added.
NPnode* cameraFind(NPstate* state, int wanted, int* count) {
    NPnode* found = nullptr;
    *count = 0;
    NPnode* stack[kNPnodeChildMax * 8];
    int depth = 0;
    if (state->root_count > 1) stack[depth++] = state->root_list[1];
    while (depth > 0) {
        NPnode* node = stack[--depth];
        if (node->type == kNPnodeCamera && (*count)++ == wanted) found = node;
        for (int i = node->child_count - 1; i >= 0 && depth < static_cast<int>(sizeof stack / sizeof *stack); --i)
            stack[depth++] = node->child_list_id[i];
    }
    return found;
}

// --- Drawing a frame -------------------------------------------------------

struct NPrenderer {
    NPstate* state;
    NPheadTracking* head;  // the stereo objects, for the eyes; none for mono
    int width, height;     // one eye's picture, or the stereo mode's frame
    NPrenderEye eye;
    bool stereo;  // the frame of the view's stereo mode, as the window composes it
};

// One frame as the window draws it for a screenshot, read back into `out`:
// mono is the plain path's frame (one update step, the overlay but the
// help); the eyes are the stereo path's frame (the idle's update, then each
// eye's pass with its own update and overlay), of which the wanted eyes are
// read back and composed; a stereo mode's frame is the window's frame.
bool frameDraw(const NPrenderer& r, NPpicture* out) {
    if (r.stereo) {
        npHeadPoseUpdate(r.head->stereo);
        glMatrixMode(GL_MODELVIEW);
        npStereoCameraView(r.state);
        npStereoFrameDraw(r.head);
        return npFrameRead(GL_COLOR_ATTACHMENT0, r.width, r.height, out);
    }
    if (r.eye == kNPrenderMono) {
        npSceneRender(r.state);
        npOverlayDrawParts(r.state, r.width, r.height, kNPoverlayNoHelp);
        return npFrameRead(GL_COLOR_ATTACHMENT0, r.width, r.height, out);
    }
    NPpicture eyes[2];
    npHeadPoseUpdate(r.head->stereo);
    glMatrixMode(GL_MODELVIEW);
    npStereoCameraView(r.state);
    for (int eye = 0; eye < 2; ++eye) {
        npEyeSetup(r.head->stereo, eye);
        npStereoEyePass(r.head);
        npEyeClear(r.head->stereo);
        const bool wanted = r.eye == kNPrenderBoth || (eye == 0) == (r.eye == kNPrenderLeft);
        if (wanted && !npFrameRead(GL_COLOR_ATTACHMENT0, r.width, r.height, &eyes[eye])) return false;
    }
    if (r.eye == kNPrenderBoth)
        *out = npPictureCompose(eyes, 2);
    else
        *out = std::move(eyes[r.eye == kNPrenderLeft ? 0 : 1]);
    return !out->rgb.empty();
}

// --- Output ------------------------------------------------------------------

int stillWrite(const NPrenderer& r, const NPrenderOptions& options) {
    for (int i = 0; i < options.frames; ++i) npFrameUpdate(r.state);
    NPpicture picture;
    if (!frameDraw(r, &picture)) return failLine("no memory to read the picture back");
    std::string error;
    if (!npPngWrite(options.output, picture, &error)) return failLine(error);
    std::printf("Wrote %s (%dx%d)\n", options.output.c_str(), picture.width, picture.height);
    return 0;
}

int filmWrite(const NPrenderer& r, const NPrenderOptions& options) {
    const int width = r.eye == kNPrenderBoth ? 2 * r.width : r.width;
    const bool movie = !options.movie.empty();
    std::string error;
    NPfilm film;
    if (movie && !npFilmStart(&film, options.movie, width, r.height, options.fps, &error)) return failLine(error);
    if (!movie && mkdir(options.png_dir.c_str(), 0777) != 0 && errno != EEXIST)
        return failLine("cannot make the folder '" + options.png_dir + "': " + std::strerror(errno));

    NPprogress progress = npProgressStart(options.frames, isatty(STDERR_FILENO) == 1);
    NPpicture frame;
    for (int i = 0; i < options.frames; ++i) {
        bool ok = frameDraw(r, &frame);
        if (!ok) error = "no memory to read a frame back";
        if (ok && movie) ok = npFilmFrame(&film, frame, &error);
        if (ok && !movie) {
            char name[32];
            std::snprintf(name, sizeof name, "/frame-%06d.png", i + 1);
            ok = npPngWrite(options.png_dir + name, frame, &error);
        }
        if (!ok) {
            npProgressEnd(&progress);
            if (movie) npFilmAbandon(&film);
            return failLine(error);
        }
        npProgressStep(&progress, i + 1);
    }
    npProgressEnd(&progress);
    if (movie && !npFilmFinish(&film, &error)) return failLine(error);
    std::printf("Wrote %d frames of %dx%d to %s\n", options.frames, width, r.height,
                movie ? options.movie.c_str() : options.png_dir.c_str());
    return 0;
}

// Everything after the context exists; the caller releases it.
int renderRun(NPstate* state, const NPrenderOptions& options, FILE* scene, FILE* channels) {
    npDisplayListsBuild();
    npTexturesLoad(state);
    NPglScene gl_scene{};
    npGlInit(&gl_scene);

    // The window goes on without a table that does not load; a batch
    // picture of nothing would hide the fault.
    state->load_count = -1;
    npFileLoadStream(state, scene);
    std::string error;
    if (state->load_count <= 0) return failLine("no scene: nothing in '" + options.scene + "' loads as a node table");
    if (channels && !channelsLoad(state, channels, &error)) return failLine(error);
    if (options.background_white != (state->background_white != 0)) npCommand(state, kNPcmdBackground);
    if (options.camera >= 0) {
        int count = 0;
        NPnode* camera = cameraFind(state, options.camera, &count);
        if (!camera)
            return failLine("no camera " + std::to_string(options.camera) + ": the scene has " + std::to_string(count) +
                            " (0 to " + std::to_string(count - 1) + ")");
        state->active_camera = camera;
    }

    // Labels and the legend show as they would in the window; the help
    // never does in a picture, and the status line is left out because its
    // frame rate would differ from run to run.
    state->overlay.help_shown = 0;
    state->overlay.status_hidden = 1;

    NPrenderer r{state, nullptr, options.width, options.height, options.eye, options.stereo_set};
    if (options.eye == kNPrenderMono && !options.stereo_set) {
        npProjectionSet(state, options.width, options.height);
    } else {
        r.head = npHeadTrackingGet();
        if (!npStereoInit(r.head) || !npStereoContextNew(r.head))
            return failLine("the stereo eyes could not be set up");
        r.head->scene = &gl_scene;
        // The eyes are drawn one by one at the picture's size, or composed
        // in the mode asked for, whatever mode QUOR_STEREO_MODE gives the window.
        r.head->view.mode = options.stereo_set ? options.stereo : kNPstereoMono;
        if (options.separation >= 0.0f) {
            const float top = npStereoScaleMax(r.head->view.display);
            if (options.separation > top + 1e-4f) {
                char line[96];
                std::snprintf(line, sizeof line, "bad value '%g' for --separation: from 0 to %.2f for this display",
                              options.separation, top);
                return failLine(line, kNPexitUsage);
            }
            r.head->view.separation_scale = options.separation;
        }
        npStereoReshape(options.width, options.height);
    }
    // The start-up leaves the logo texture bound and texturing on, which
    // tints untextured shapes until the first grid drawn turns texturing
    // off: only the window's very first frame shows it. One pass that
    // advances nothing puts GL where every later window frame starts.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    npCameraView(state, 1.0f);
    npScenePass(state);

    const bool film = !options.movie.empty() || !options.png_dir.empty();
    return film ? filmWrite(r, options) : stillWrite(r, options);
}

}  // namespace

// --- The command ---------------------------------------------------------------

int npRenderMain(int argc, char** argv) {
    NPrenderOptions options;
    std::string error;
    if (!npRenderOptionsParse(argc, argv, &options, &error)) return failLine(error, kNPexitUsage);
    if (options.help) {
        std::fputs(kNPrenderUsage, stdout);
        return 0;
    }
    FILE* scene = inputOpen(options.scene, &error);
    if (!scene) return failLine("no scene: " + error);
    FILE* channels = nullptr;
    if (!options.channels.empty() && !(channels = inputOpen(options.channels, &error))) {
        std::fclose(scene);
        return failLine("no channels: " + error);
    }

    npConsoleInit();
    NPstate* state = npStateNew();
    if (!state) return failLine("no memory for the scene");
    npInputStateInit(state);
    NPoffscreen* offscreen = npOffscreenNew(options.width, options.height, &error);
    int status = kNPexitFailed;
    if (!offscreen) {
        std::fclose(scene);
        if (channels) std::fclose(channels);
        status = failLine(error);
    } else {
        status = renderRun(state, options, scene, channels);
    }
    npStereoRelease();
    npOffscreenFree(offscreen);
    npStateFree(state);
    return status;
}
