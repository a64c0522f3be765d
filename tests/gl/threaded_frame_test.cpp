// Frame work on several threads: the node update and the draw bounds give
// the same result however many threads share them. Each scene of the table
// is built twice, identically; one copy runs its frames on one thread and
// the other on several, and after every frame the two must agree bit for
// bit in every value the update writes, in the change marks (their order
// too), in the console lines and in every node's bounds. Also the crew
// that runs the slices: every task once, in every run.
//
// Sections: the crew, the scenes, the comparison, the tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "anim/node_update.h"
#include "app/startup.h"
#include "core/console_capture.h"
#include "platform/parallel.h"
#include "render/draw_bounds.h"
#include "scene/change_marks.h"
#include "scene/commands.h"
#include "scene/node_store.h"
#include "scene/selection.h"

namespace {

// ---------------------------------------------------------------------------
// The crew
// ---------------------------------------------------------------------------

struct NPtaskCounts {
    std::vector<std::atomic<int>> runs = std::vector<std::atomic<int>>(500);
};

void countTask(void* context, int k) { ++static_cast<NPtaskCounts*>(context)->runs[size_t(k)]; }

// Runs of every size on one crew, back to back, with more threads asked
// than it has and fewer: each task runs once per run, none is left over
// for the next run, and no crew at all runs them on the caller.
TEST(NPparallelCrew, EveryTaskRunsOnceInEveryRun) {
    NPparallelCrew* crew = npParallelCrewNew();
    ASSERT_NE(crew, nullptr);
    for (NPparallelCrew* runner : {crew, static_cast<NPparallelCrew*>(nullptr)}) {
        for (int round = 0; round < 200; ++round) {
            const int count = round % 37 == 0 ? 0 : 1 + round * 7 % 499;
            const int threads = 1 + round % (kNPparallelThreadsMax + 2);
            NPtaskCounts counts;
            npParallelCrewRun(runner, count, threads, countTask, &counts);
            for (int k = 0; k < 500; ++k)
                ASSERT_EQ(counts.runs[size_t(k)].load(), k < count ? 1 : 0) << "round " << round << " task " << k;
        }
    }
    npParallelCrewFree(crew);
    npParallelCrewFree(nullptr);
}

// ---------------------------------------------------------------------------
// The scenes
// ---------------------------------------------------------------------------

// Rates, limits, channels and freezing spread over the nodes by their
// serial number, as a played and edited scene has them.
void dress(NPnode* node, int serial) {
    if (serial % 3 == 0) node->rotate_rate = {0.3f, 1.0f, -0.5f};
    if (serial % 5 == 0) node->translate_rate = {0.7f, -1.3f, 0.01f};
    if (serial % 7 == 0) node->scale_rate = {0.001f, 0.002f, -0.001f};
    if (serial % 11 == 0) node->channel = {1 + serial % 27, serial % 2 ? 0 : 3, serial % 4 ? 0 : 5};
    if (serial % 13 == 0) node->trigger_hi.x = 1, node->limit_hi.x = 20.0f;
    if (serial % 17 == 0) node->freeze = 1;
    if (serial % 19 == 0) node->selected = 1;
}

void channelsFill(NPstate* state) {
    state->channel_sample_count = 50;
    for (int c = 0; c < 30; ++c)
        for (int s = 0; s < 50; ++s)
            state->channel_store[c * kNPchannelSampleMax + s] = static_cast<float>((c * 37 + s * 11) % 300) - 20.0f;
}

// The sample scenes again and again, every node dressed.
void sampleScenes(NPstate* state) {
    const int codes[] = {kNPcmdSampleChain, kNPcmdSampleArray, kNPcmdSampleSpin, kNPcmdSampleTree};
    while (state->node_count < 8000)
        for (int code : codes) npCommand(state, code);
    for (int id = 1, serial = 0; id < kNPnodeMax; ++id)
        if (NPnode* node = state->node_by_id[id]; node && node->parent_id) dress(node, serial++);
    channelsFill(state);
}

// Trees grown in random order (records scattered over memory), some roots
// cubes whose children cross faces and print, and a pin tree active with
// its nodes dragged by a still-moving mouse.
void scatteredTrees(NPstate* state) {
    std::mt19937 random(20261222);
    std::vector<NPnode*> nodes;
    for (int r = 0; r < 300; ++r) {
        NPnode* root = npNodeNew(state, nullptr, kNPnodePin);
        if (r % 4 == 0) root->topo = kNPtopoCube;
        nodes.push_back(root);
    }
    for (int serial = 0; serial < 8000; ++serial) {
        NPnode* parent = nodes[random() % nodes.size()];
        if (parent->child_count >= kNPnodeChildMax) continue;
        NPnode* node = npNodeNew(state, parent, kNPnodePin);
        if (parent->topo == kNPtopoCube) node->translate_rate.x = 90.0f, node->facet = 1;
        dress(node, serial);
        nodes.push_back(node);
    }
    npPinRootActivate(state, kNProotFirstPin + 5);
    state->mouse_mode = kNPmouseDragMove;
    channelsFill(state);
}

// The same, with the active camera in a pin tree: the dragged nodes then
// keep the walk's order.
void cameraInATree(NPstate* state) {
    scatteredTrees(state);
    NPnode* camera = npNodeNew(state, state->root_list[kNProotFirstPin + 7], kNPnodeCamera);
    state->active_camera = camera;
}

struct NPthreadScene {
    const char* name;
    void (*build)(NPstate* state);
};

void PrintTo(const NPthreadScene& scene, std::ostream* out) { *out << scene.name; }

// ---------------------------------------------------------------------------
// The comparison
// ---------------------------------------------------------------------------

// Every value the update writes, node by node in id order, as bits.
std::vector<uint32_t> writtenValues(const NPstate* state) {
    std::vector<uint32_t> words;
    auto add = [&](const void* field, size_t size) {
        const size_t at = words.size();
        words.resize(at + (size + 3) / 4);
        std::memcpy(words.data() + at, field, size);
    };
    for (int id = 1; id < kNPnodeMax; ++id) {
        const NPnode* node = state->node_by_id[id];
        if (!node) continue;
        words.push_back(uint32_t(id));
        add(&node->translate, sizeof node->translate);
        add(&node->rotate, sizeof node->rotate);
        add(&node->scale, sizeof node->scale);
        add(&node->rotate_vec, sizeof node->rotate_vec);
        add(&node->translate_vec, sizeof node->translate_vec);
        add(&node->proximity, sizeof node->proximity);
        add(&node->ratio, sizeof node->ratio);
        add(&node->color, sizeof node->color);
        words.push_back(uint32_t(node->color_index));
        words.push_back(uint32_t(node->facet));
    }
    return words;
}

std::vector<int> marks(const NPstate* state) {
    int count = 0;
    const int* ids = npChangeMarks(state, &count);
    return std::vector<int>(ids, ids + count);
}

std::vector<uint32_t> bounds(const NPstate* state) {
    std::vector<uint32_t> words;
    for (int id = 1; id < kNPnodeMax; ++id) {
        const NPnode* node = state->node_by_id[id];
        if (!node) continue;
        const NPnodeBounds& b = npNodeBoundsOf(state, node);
        const size_t at = words.size();
        words.resize(at + 9);
        std::memcpy(words.data() + at, &b.own, sizeof b.own);
        std::memcpy(words.data() + at + 4, &b.tree, sizeof b.tree);
        words[at + 8] = uint32_t(b.descendants);
    }
    return words;
}

// What an update may write, kept to be put back: the state record, its
// change marks and every node's record. The marks' order follows the order
// the records lie in memory, so it is compared on one state, stepped from
// the same start once serially and once on several threads.
struct NPupdateStart {
    explicit NPupdateStart(const NPstate* state)
        : record(reinterpret_cast<const char*>(state), reinterpret_cast<const char*>(state + 1)),
          marked(state->change_marked, state->change_marked + kNPnodeMax),
          ids(state->change_ids, state->change_ids + state->change_count) {
        for (int id = 1; id < kNPnodeMax; ++id)
            if (const NPnode* node = state->node_by_id[id]) nodes.push_back(*node);
    }
    void restore(NPstate* state) const {
        std::memcpy(static_cast<void*>(state), record.data(), sizeof(NPstate));
        std::copy(marked.begin(), marked.end(), state->change_marked);
        std::copy(ids.begin(), ids.end(), state->change_ids);
        for (const NPnode& node : nodes) *state->node_by_id[node.id] = node;
    }
    std::vector<char> record;
    std::vector<uint8_t> marked;
    std::vector<int> ids;
    std::vector<NPnode> nodes;
};

// Some nodes already marked, as a command marks what it writes before the
// frame: the marks the threads gather must skip them and follow them.
void commandMarks(NPstate* state, int frame) {
    for (int id = 40 + frame; id < 8000; id += 397)
        if (NPnode* node = state->node_by_id[id]) npNodeMarkChanged(state, node);
}

// ---------------------------------------------------------------------------
// The tests
// ---------------------------------------------------------------------------

class NPthreadedFrameTest : public ::testing::TestWithParam<NPthreadScene> {
protected:
    void SetUp() override {
        for (NPstate*& state : states) {
            npCaptureStdout([&] {
                state = npStateNew();
                if (state) GetParam().build(state);
            });
            ASSERT_NE(state, nullptr);
        }
    }
    void TearDown() override {
        for (NPstate* state : states) npStateFree(state);
    }

    NPstate* states[2] = {};  // run on one thread, and on several
};

// Frames of the update and the bounds, the one copy serial and the other on
// four threads, compared after every frame; and each frame of the second
// copy also run serially from the same start, for the marks' order.
TEST_P(NPthreadedFrameTest, SeveralThreadsGiveTheSerialResult) {
    int lines = 0;
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame + 1));
        for (NPstate* state : states) {
            state->mouse_delta_avg = {3.0f * float(frame), -2.0f};
            commandMarks(state, frame);
        }
        const NPupdateStart start(states[1]);
        const std::string serial_lines = npCaptureStdout([&] { npNodesUpdateThreads(states[1], 1); });
        const std::vector<int> serial_marks = marks(states[1]);
        const std::vector<uint32_t> serial_values = writtenValues(states[1]);
        start.restore(states[1]);
        EXPECT_EQ(npCaptureStdout([&] { npNodesUpdateThreads(states[1], 4); }), serial_lines);
        EXPECT_EQ(npCaptureStdout([&] { npNodesUpdateThreads(states[0], 1); }), serial_lines);
        lines += int(std::count(serial_lines.begin(), serial_lines.end(), '\n'));
        EXPECT_GT(serial_marks.size(), 500u);
        ASSERT_EQ(marks(states[1]), serial_marks);
        ASSERT_EQ(writtenValues(states[1]), serial_values);
        ASSERT_EQ(writtenValues(states[0]), serial_values);

        std::vector<int> measured[2] = {npDrawBoundsUpdateThreads(states[0], 1),
                                        npDrawBoundsUpdateThreads(states[1], 4)};
        EXPECT_FALSE(measured[0].empty());
        for (std::vector<int>& trees : measured) std::sort(trees.begin(), trees.end());
        EXPECT_EQ(measured[0], measured[1]);
        ASSERT_EQ(bounds(states[0]), bounds(states[1]));
    }
    // The cubes' children cross faces and print their lines.
    if (std::string(GetParam().name) != "sample_scenes") {
        EXPECT_GT(lines, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, NPthreadedFrameTest,
                         ::testing::Values(NPthreadScene{"sample_scenes", sampleScenes},
                                           NPthreadScene{"scattered_trees", scatteredTrees},
                                           NPthreadScene{"camera_in_a_tree", cameraInATree}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
