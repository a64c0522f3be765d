// Culling and detail benchmark: frames per second of big scenes on the
// plain path (npSceneRender and a swap) and on the start-up stereo path
// (the stereo idle and display callbacks, with their 16 ms pause), from the
// home camera and from an overview that shows the whole field, each with
// culling and detail on, with culling alone (exact full detail), and with
// both off, side by side in the same run. The scenes are the 262,143-node
// table of table_io_bench and a 50,000-node one built the same way.
// Run it from the build folder (the textures are found there), pinned to a
// core, under a display or a private Xvfb:
//   cd build && taskset -c 2 ../tools/with_display.sh ./bench/cull_bench [runs] [nodes] [row]
// (runs: frames per median, 5; nodes: one scene size alone; row: one row
// alone, VIEW:PATH:VARIANT with home or overview, plain or start-up, and
// the variant's number 0 to 2, e.g. home:plain:1, for a quick profile;
// the row then also counts what one frame of it sends the GL).
#define GL_GLEXT_PROTOTYPES
#include <GL/freeglut.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/frame_pipeline.h"
#include "app/startup.h"
#include "app/stereo_path.h"
#include "app/window.h"
#include "bench_support.h"
#include "big_scene.h"
#include "render/draw_bounds.h"
#include "stereo/head_tracking.h"

namespace {

struct NPvariant {
    const char* name;
    int cull;
    int detail;
};
constexpr NPvariant kNPvariants[] = {
    {"culling and detail", 1, 1},
    {"culling alone", 1, 0},
    {"both off", 0, 0},
};

// The one row asked for, or every row when none is.
struct NProwFilter {
    std::string view, path;
    int variant = -1;
    bool any = true;

    bool wants(const char* v, const char* p) const { return any || (view == v && path == p); }
};

// Parses VIEW:PATH:VARIANT; false when it is not of that form.
bool rowFilterParse(const char* text, NProwFilter* filter) {
    const std::string row = text;
    const size_t a = row.find(':'), b = a == std::string::npos ? a : row.find(':', a + 1);
    if (b == std::string::npos) return false;
    filter->view = row.substr(0, a);
    filter->path = row.substr(a + 1, b - a - 1);
    const std::string variant = row.substr(b + 1);
    if (variant.size() != 1 || variant[0] < '0' || variant[0] >= char('0' + std::size(kNPvariants))) return false;
    filter->variant = variant[0] - '0';
    filter->any = false;
    return (filter->view == "home" || filter->view == "overview") &&
           (filter->path == "plain" || filter->path == "start-up");
}

struct NPcameraPose {
    NPfloatXYZ translate;
    NPfloatXYZ rotate;
};

void plainProjection(NPstate* state) {
    const NPcamera* camera = npCameraData(state->root_list[1]);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(0, 0, kNPwindowWidth, kNPwindowHeight);
    gluPerspective(camera->fov, double(kNPwindowWidth) / kNPwindowHeight, camera->clip_near, camera->clip_far);
    glMatrixMode(GL_MODELVIEW);
}

void plainFrame(NPstate* state) {
    npSceneRender(state);
    glutSwapBuffers();
}

void stereoFrame() {
    npStereoIdle();
    npStereoDisplay();
}

// Median milliseconds of a frame of each variant: `runs` rounds that time
// one frame of every variant in turn, so a change in the machine's load
// touches all variants alike. Each timed frame follows an untimed one of
// the same variant, so it does not pay for the caches the one before it
// (of another variant) filled.
// Only variant `only` is timed when it is not -1 (the others read 0).
template <typename Frame>
std::vector<double> roundsMedianMs(NPstate* state, int runs, int only, Frame frame) {
    std::vector<std::vector<double>> ms(std::size(kNPvariants), std::vector<double>{0.0});
    for (size_t v = 0; v < std::size(kNPvariants); ++v)
        if (only < 0 || int(v) == only) ms[v].clear();
    for (int r = 0; r < runs; ++r)
        for (size_t v = 0; v < std::size(kNPvariants); ++v) {
            if (only >= 0 && int(v) != only) continue;
            state->draw_detail.cull = kNPvariants[v].cull;
            state->draw_detail.detail = kNPvariants[v].detail;
            frame();
            glFinish();
            const auto start = std::chrono::steady_clock::now();
            frame();
            glFinish();
            ms[v].push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    std::vector<double> medians;
    for (auto& m : ms) {
        std::sort(m.begin(), m.end());
        medians.push_back(m[m.size() / 2]);
    }
    return medians;
}

// Prints what one frame sends the GL: vertices and primitives submitted,
// vertex shader runs (a vertex shared within a draw is shaded once) and the
// primitives that leave clipping and culling. Prints nothing when the GL
// has no pipeline statistics.
template <typename Frame>
void frameCountsPrint(Frame frame) {
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (extensions == nullptr || std::strstr(extensions, "GL_ARB_pipeline_statistics_query") == nullptr) return;
    const struct {
        GLenum target;
        const char* name;
    } counts[] = {
        {GL_VERTICES_SUBMITTED_ARB, "vertices submitted"},
        {GL_VERTEX_SHADER_INVOCATIONS_ARB, "vertices shaded"},
        {GL_PRIMITIVES_SUBMITTED_ARB, "primitives submitted"},
        {GL_CLIPPING_OUTPUT_PRIMITIVES_ARB, "primitives after clipping"},
    };
    // One query at a time: a GL may count only one of a kind per frame.
    std::printf("  one frame:");
    for (const auto& count : counts) {
        GLuint query = 0;
        glGenQueries(1, &query);
        glBeginQuery(count.target, query);
        frame();
        glEndQuery(count.target);
        GLuint64 value = 0;
        glGetQueryObjectui64v(query, GL_QUERY_RESULT, &value);
        glDeleteQueries(1, &query);
        std::printf(" %s %llu%s", count.name, static_cast<unsigned long long>(value),
                    &count == &counts[std::size(counts) - 1] ? "\n" : ",");
    }
}

// Trees wholly outside the view under the current matrices.
int treesOutside(NPstate* state) {
    float projection[16], modelview[16];
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    npCameraView(state, 1.0f);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    const NPviewVolume volume = npViewVolume(projection, modelview, kNPwindowHeight);
    npDrawBoundsUpdate(state);
    int outside = 0;
    for (int i = kNProotFirstPin; i < state->root_count; ++i)
        outside += npSphereOutside(volume, npNodeBoundsOf(state, state->root_list[i]).tree);
    return outside;
}

// Over the field's centre, looking down at 25 degrees from the vertical,
// far enough back for the whole field to fit the view.
NPcameraPose overviewPose(const NPstate* state, float fov_degrees) {
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (int i = kNProotFirstPin; i < state->root_count; ++i) {
        const NPfloatXYZ& t = state->root_list[i]->translate;
        lo[0] = std::min(lo[0], t.x), hi[0] = std::max(hi[0], t.x);
        lo[1] = std::min(lo[1], t.y), hi[1] = std::max(hi[1], t.y);
    }
    const float cx = (lo[0] + hi[0]) / 2, cy = (lo[1] + hi[1]) / 2;
    const float half = std::max(hi[0] - lo[0], hi[1] - lo[1]) / 2 + 40.0f;
    const float back = 1.3f * half / std::tan(fov_degrees / 2 / 57.29578f);
    const float tilt = 25.0f / 57.29578f;
    return {{cx, cy - back * std::sin(tilt), back * std::cos(tilt)}, {25.0f, 0.0f, 0.0f}};
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int only_nodes = argc > 2 ? std::atoi(argv[2]) : 0;
    NProwFilter row;
    if (argc > 3 && !rowFilterParse(argv[3], &row)) {
        std::fprintf(stderr, "cull_bench: row '%s' is not VIEW:PATH:VARIANT (e.g. home:plain:1)\n", argv[3]);
        return 2;
    }
    NPstate* state = nullptr;
    npBenchQuietly([&] { state = npStateNew(); });
    if (state == nullptr) return 1;
    npBenchQuietly([&] {
        npWindowInit(state);
        npStereoStartup();
    });
    NPnode* camera = state->root_list[1];
    const NPcameraPose home = {camera->translate, camera->rotate};
    std::printf("cull_bench: %dx%d window, %s, median of %d frames\n", kNPwindowWidth, kNPwindowHeight,
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), runs);

    int built = 0;
    for (const int nodes : {50000, kNPnodeMax - 1}) {
        if (only_nodes != 0 && nodes != only_nodes) continue;
        npBenchQuietly([&] { npBigSceneBuild(state, nodes); });
        built = state->node_count;
        npBigSceneStillCamera(state);
        NPcamera* lens = npCameraData(camera);
        const NPcameraPose overview = overviewPose(state, lens->fov);
        // The overview stands far back: the far plane must reach the field.
        lens->clip_far = 20000.0f;

        const struct {
            const char* name;
            const char* word;  // its name in a row filter
            NPcameraPose pose;
        } views[] = {{"home camera", "home", home}, {"overview", "overview", overview}};
        for (const auto& view : views) {
            if (!row.wants(view.word, "plain") && !row.wants(view.word, "start-up")) continue;
            camera->translate = view.pose.translate;
            camera->rotate = view.pose.rotate;
            plainProjection(state);
            npSceneRender(state);
            std::printf("\n%d nodes, %d trees, %s: %d trees outside the view\n", built,
                        state->root_count - kNProotFirstPin, view.name, treesOutside(state));
            for (const bool stereo : {false, true}) {
                if (!row.wants(view.word, stereo ? "start-up" : "plain")) continue;
                if (stereo)
                    npStereoReshape(kNPwindowWidth, kNPwindowHeight);
                else
                    plainProjection(state);
                const std::vector<double> ms =
                    stereo ? roundsMedianMs(state, runs, row.variant, stereoFrame)
                           : roundsMedianMs(state, runs, row.variant, [&] { plainFrame(state); });
                for (int v = 0; v < 3; ++v) {
                    if (row.variant >= 0 && v != row.variant) continue;
                    std::printf("  %-12s %-20s %9.1f ms %7.2f fps", stereo ? "start-up" : "plain", kNPvariants[v].name,
                                ms[v], 1000.0 / ms[v]);
                    // One row alone has no "both off" beside it.
                    if (row.any) std::printf("  (%.1f x both off)", ms[2] / ms[v]);
                    std::printf("\n");
                }
                if (!row.any) {
                    auto counted = [&] {
                        if (stereo)
                            stereoFrame();
                        else
                            plainFrame(state);
                        glFinish();
                    };
                    frameCountsPrint(counted);
                }
            }
            camera->translate = home.translate;
            camera->rotate = home.rotate;
        }
    }
    return 0;
}
