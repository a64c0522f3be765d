// Change marks checked against the tree signature: every writer of placing
// or sizing values, run on a scene of a few pin trees, makes the bounds
// measure again exactly the trees whose signature it changed (a tree it
// changed and left unmeasured would keep a stale sphere and be culled while
// in view; a tree measured for nothing costs time). Also the first draw's
// measure and a child whose parent link is gone.
//
// Sections: the fixture, the writers, the tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "anim/node_update.h"
#include "core/scene_fixture.h"
#include "io/data_import.h"
#include "io/table_reader.h"
#include "io/table_writer.h"
#include "io/text_buffer.h"
#include "render/draw_bounds.h"
#include "scene/commands.h"
#include "scene/geometry_ids.h"
#include "scene/node_store.h"

namespace {

// ---------------------------------------------------------------------------
// The fixture
// ---------------------------------------------------------------------------

// The scene's pin trees by their place: their roots and each root's first
// child.
struct NPmarkScene {
    NPnode* root[4];
    NPnode* child[4];
};

using Write = void (*)(NPstate* state, const NPmarkScene& scene);

struct NPwriterCase {
    const char* name;
    Write prepare;  // the case's own set-up, before the bounds are first made; may be none
    Write write;    // the writer under test
    bool changes;   // whether it changes any tree at all
};

void PrintTo(const NPwriterCase& c, std::ostream* out) { *out << c.name; }

// Four pin trees: a plain one, one whose root is a cube with a child on a
// face, one with a chain of three, and one with a camera in it (a table can
// put one there). The camera tree is active, as at the start.
class ChangeMarksTest : public NPsceneTest, public ::testing::WithParamInterface<NPwriterCase> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(NPsceneTest::SetUp());
        pinTree();
        NPnode* cube = pin();
        cube->topo = kNPtopoCube;
        pin(cube)->facet = 1;
        NPnode* chain = pin();
        pin(pin(chain));
        quietNode(pin(), kNPnodeCamera);
        npNodeActivate(state, camera());
        for (int k = 0; k < 4; ++k) {
            scene.root[k] = state->root_list[kNProotFirstPin + k];
            scene.child[k] = scene.root[k]->child_list_id[0];
        }
        frames(1);  // new nodes settle (the cube's child moves onto its face)
    }

    std::map<int, uint64_t> signatures() const {
        std::map<int, uint64_t> by_root;
        for (int i = kNProotFirstPin; i < state->root_count; ++i)
            by_root[state->root_list[i]->id] = npTreeSignature(state->root_list[i]);
        return by_root;
    }

    NPmarkScene scene{};
};

// ---------------------------------------------------------------------------
// The writers
// ---------------------------------------------------------------------------

// Runs `code` on the node as the active node of its tree.
void commandOn(NPstate* state, NPnode* node, int code) {
    npNodeActivate(state, node);
    npCommand(state, code);
}

void channelSample(NPstate* state, int channel, float value) {
    state->channel_sample_count = 10;
    state->channel_sample = 1;
    state->channel_store[channel * kNPchannelSampleMax + 1] = value;
}

// A drag of `node` with the mouse moving by `delta` a frame.
void drag(NPstate* state, NPnode* node, int mode, NPfloatXY delta) {
    npNodeActivate(state, node);
    state->active_camera->proximity.x = 40.0f;
    state->mouse_mode = mode;
    state->mouse_delta_avg = delta;
    npNodesUpdate(state);
}

const NPwriterCase kWriters[] = {
    {"StillFrame", nullptr, [](NPstate* state, const NPmarkScene&) { npNodesUpdate(state); }, false},
    {"RootMoveRate",
     [](NPstate*, const NPmarkScene& s) {
         s.root[0]->translate_rate = {0.5f, 0, 0};
     },
     [](NPstate* state, const NPmarkScene&) { npNodesUpdate(state); }, true},
    {"DeepChildTurnRate",
     [](NPstate*, const NPmarkScene& s) {
         s.child[2]->child_list_id[0]->rotate_rate = {0, 3, 0};
     },
     [](NPstate* state, const NPmarkScene&) { npNodesUpdate(state); }, true},
    {"GrowthRate",
     [](NPstate*, const NPmarkScene& s) {
         s.child[0]->scale_rate = {0.1f, 0.1f, 0.1f};
     },
     [](NPstate* state, const NPmarkScene&) { npNodesUpdate(state); }, true},
    {"RateHeldAtItsLimit",
     [](NPstate*, const NPmarkScene& s) {
         s.root[0]->trigger_hi = {1, 0, 0};
         s.root[0]->limit_hi = s.root[0]->translate;
         s.root[0]->translate_rate = {1, 0, 0};
     },
     [](NPstate* state, const NPmarkScene&) { npNodesUpdate(state); }, false},
    {"FrozenNodesRate",
     [](NPstate*, const NPmarkScene& s) {
         s.root[0]->freeze = 1;
         s.root[0]->translate_rate = {1, 0, 0};
     },
     [](NPstate* state, const NPmarkScene&) { npNodesUpdate(state); }, false},
    {"ChildCrossesItsCubesFace",
     [](NPstate*, const NPmarkScene& s) {
         s.child[1]->translate = {179.5f, 0, 0};
         s.child[1]->translate_rate = {1, 0, 0};
     },
     [](NPstate* state, const NPmarkScene&) { npNodesUpdate(state); }, true},
    {"CameraInAPinTreeTurns",
     [](NPstate*, const NPmarkScene& s) {
         s.child[3]->rotate_rate = {0, 2, 0};
     },
     [](NPstate* state, const NPmarkScene&) { npNodesUpdate(state); }, true},
    {"PositionAndSizeChannels",
     [](NPstate* state, const NPmarkScene& s) {
         channelSample(state, 5, 7.0f);
         channelSample(state, 9, 2.0f);
         s.child[0]->channel = {5, 0, 0};
         s.child[2]->channel = {0, 9, 0};
     },
     [](NPstate* state, const NPmarkScene&) { npNodesUpdate(state); }, true},
    {"ChannelHoldingItsValue",
     [](NPstate* state, const NPmarkScene& s) {
         channelSample(state, 9, 1.0f);  // the scale the node has
         s.child[2]->channel = {0, 9, 0};
     },
     [](NPstate* state, const NPmarkScene&) { npNodesUpdate(state); }, false},
    {"ColourChannel",
     [](NPstate* state, const NPmarkScene& s) {
         channelSample(state, 4, 100.0f);
         s.child[0]->channel = {0, 0, 4};
     },
     [](NPstate* state, const NPmarkScene&) { npNodesUpdate(state); }, false},
    {"MouseDragsARoot", nullptr,
     [](NPstate* state, const NPmarkScene& s) {
         drag(state, s.root[2], kNPmouseDragMove, {3.0f, 2.0f});
     },
     true},
    {"MouseDragReshapesAChild", nullptr,
     [](NPstate* state, const NPmarkScene& s) {
         drag(state, s.child[0], kNPmouseDragLift, {3.0f, 2.0f});
     },
     true},
    {"StillMouseOverADraggedNode", nullptr,
     [](NPstate* state, const NPmarkScene& s) {
         drag(state, s.child[0], kNPmouseDragMove, {0.0f, 0.0f});
     },
     false},
    {"TopologyKey", nullptr, [](NPstate* state, const NPmarkScene& s) { commandOn(state, s.child[0], kNPcmdTopo); },
     true},
    {"GeometryKey", nullptr, [](NPstate* state, const NPmarkScene& s) { commandOn(state, s.root[2], kNPcmdGeometry); },
     true},
    {"FacetKey", nullptr,
     [](NPstate* state, const NPmarkScene& s) {
         state->key_shift = 1;
         commandOn(state, s.child[1], kNPcmdTopo);
         state->key_shift = 0;
     },
     true},
    {"RatioKey", nullptr, [](NPstate* state, const NPmarkScene& s) { commandOn(state, s.child[0], kNPcmdRatio); },
     true},
    {"RatioKeyAtItsLargest", [](NPstate*, const NPmarkScene& s) { s.child[0]->ratio = 1.0f; },
     [](NPstate* state, const NPmarkScene& s) { commandOn(state, s.child[0], kNPcmdRatio); }, false},
    {"ColourAndHideKeys", nullptr,
     [](NPstate* state, const NPmarkScene& s) {
         commandOn(state, s.child[0], kNPcmdColorNext);
         commandOn(state, s.child[0], kNPcmdHide);
     },
     false},
    {"MoveKeyHeldForAFrame", nullptr,
     [](NPstate* state, const NPmarkScene& s) {
         commandOn(state, s.root[1], kNPcmdMoveXPos);
         npNodesUpdate(state);
     },
     true},
    {"NewChild", nullptr,
     [](NPstate* state, const NPmarkScene& s) {
         state->key_shift = 1;
         commandOn(state, s.root[2], kNPcmdNodeNew);
         state->key_shift = 0;
     },
     true},
    {"NewTree", nullptr, [](NPstate* state, const NPmarkScene& s) { commandOn(state, s.root[0], kNPcmdNodeNew); },
     true},
    {"DeletedChild", nullptr,
     [](NPstate* state, const NPmarkScene& s) { commandOn(state, s.child[2], kNPcmdNodeDelete); }, true},
    {"DeletedTree", nullptr,
     [](NPstate* state, const NPmarkScene& s) { commandOn(state, s.root[0], kNPcmdNodeDelete); }, false},
    // Once every id has been handed out, the new child takes the deleted
    // one's id, and the tree's links are as they were.
    {"ChildDeletedAndOneMadeInItsPlace", nullptr,
     [](NPstate* state, const NPmarkScene& s) {
         const int id = s.child[0]->id;
         state->last_id = kNPnodeMax - 1;
         state->id_reuse_next = id;
         npNodeDelete(state, s.child[0]);
         NPnode* made = npNodeNew(state, s.root[0], kNPnodePin);
         ASSERT_EQ(made->id, id);
         made->translate.x = 20.0f;
     },
     true},
    {"SampleKeys", nullptr,
     [](NPstate* state, const NPmarkScene&) {
         npCommand(state, kNPcmdSampleChain);
         npCommand(state, kNPcmdSampleSpin);
     },
     true},
    {"NodeTableLoaded", nullptr,
     [](NPstate* state, const NPmarkScene&) {
         NPtextBuffer text{};
         npMapWrite(state, &text);
         npMapRead(state, text.data, text.length);
         npTextBufferFree(&text);
     },
     true},
    {"DataTableImported", nullptr,
     [](NPstate* state, const NPmarkScene&) {
         const std::string csv = "name,x,y,size\na,1,2,3\nb,4,5,6\n";
         npDataImportText(state, "marks.csv", csv.data(), csv.size());
     },
     true},
};

// ---------------------------------------------------------------------------
// The tests
// ---------------------------------------------------------------------------

TEST_P(ChangeMarksTest, WriterMarksExactlyTheTreesWhoseSignatureItChanges) {
    const NPwriterCase& c = GetParam();
    npCaptureStdout([&] {
        if (c.prepare != nullptr) c.prepare(state, scene);
        npDrawBoundsUpdate(state);
    });
    const std::map<int, uint64_t> before = signatures();
    std::vector<int> measured;
    npCaptureStdout([&] {
        c.write(state, scene);
        measured = npDrawBoundsUpdate(state);
    });
    std::sort(measured.begin(), measured.end());
    std::vector<int> changed;
    for (const auto& [id, signature] : signatures()) {
        const auto was = before.find(id);
        if (was == before.end() || was->second != signature) changed.push_back(id);
    }
    EXPECT_EQ(measured, changed);
    EXPECT_EQ(!changed.empty(), c.changes) << "the case does not test what it says";
}

INSTANTIATE_TEST_SUITE_P(Writers, ChangeMarksTest, ::testing::ValuesIn(kWriters),
                         [](const ::testing::TestParamInfo<NPwriterCase>& info) { return info.param.name; });

// The first draw measures every tree; the next, with nothing written,
// measures none and reads no node.
using ChangeMarksFirstTest = ChangeMarksTest;
TEST_F(ChangeMarksFirstTest, FirstUpdateMeasuresEveryTreeAndTheNextNone) {
    std::vector<int> first = npDrawBoundsUpdate(state);
    std::sort(first.begin(), first.end());
    std::vector<int> roots;
    for (const NPnode* root : scene.root) roots.push_back(root->id);
    EXPECT_EQ(first, roots);
    EXPECT_TRUE(npDrawBoundsUpdate(state).empty());
}

// A child whose parent link is gone is not drawn, nor anything below it:
// the bounds leave it and its subtree out, and keep the children after it.
TEST_F(ChangeMarksFirstTest, BoundsLeaveOutAChildWhoseParentLinkIsGone) {
    NPnode* root = scene.root[0];
    NPnode* cut = pin(root);
    NPnode* far = pin(cut);
    NPnode* kept = pin(root);
    far->translate = {0, 0, 0};
    far->scale = {1000, 1000, 1000};
    cut->parent_id = nullptr;
    npDrawBoundsUpdate(state);
    const NPnodeBounds& tree = npNodeBoundsOf(state, root);
    EXPECT_EQ(tree.descendants, 2);  // the first child and `kept`
    EXPECT_LT(tree.tree.r, 100.0f);
    EXPECT_GT(npNodeBoundsOf(state, kept).own.r, 0.0f);
    cut->parent_id = root;  // so the store can release it
}

}  // namespace
