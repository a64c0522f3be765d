// On-screen text, display-free parts: the help rows against the live key map,
// the feature keys F1 to F4 (Esc closing the help without its full-screen
// toggle), the status line and its fading message, UTF-8 decoding, the label
// layout, the legend layout and its numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "app/feature_keys.h"
#include "app/help_rows.h"
#include "core/state_fixture.h"
#include "input/keymap.h"
#include "input/mouse.h"
#include "overlay/label_layout.h"
#include "overlay/legend_layout.h"
#include "overlay/legend_number.h"
#include "overlay/status_text.h"
#include "overlay/utf8.h"
#include "scene/commands.h"
#include "scene/hooks.h"
#include "scene/scene_key.h"

namespace {

// The keys of a help row, split where they are joined ("Delete / Backspace").
std::vector<std::string> rowKeys(const NPhelpRow& row) {
    // Each pass cuts at the next " / " and drops its three characters: "Delete / Backspace" gives
    // "Delete", and "Backspace" comes from the push after the loop. A row with one key never
    // enters the loop and comes back as that one name.
    std::vector<std::string> keys;
    std::string rest = row.keys;
    for (size_t at; (at = rest.find(" / ")) != std::string::npos; rest = rest.substr(at + 3))
        keys.push_back(rest.substr(0, at));
    keys.push_back(rest);
    return keys;
}

// The hook's lambda captures nothing, so it counts in a global. SetUp puts it back to zero, so no
// test sees the toggles of the one before.
int g_full_screen_toggles = 0;

// Sends keys through the handlers and watches what they print, which state fields they change and
// how often full screen is asked for. The hook is replaced, so a toggle is counted instead of
// carried out.
class OverlayKeysTest : public NPstateTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp returns only from that function. The macro makes this
        // one return too, before the state is used below.
        ASSERT_NO_FATAL_FAILURE(NPstateTest::SetUp());
        g_full_screen_toggles = 0;
        state->hooks.full_screen_toggle = [](NPstate*) { ++g_full_screen_toggles; };
    }
    // A key as the window callbacks hand it on: feature keys first.
    std::string press(int key, int kind, int modifiers = 0) {
        // Returns what the press and its release print together, so an expected "" means that both
        // were silent.
        return npCaptureStdout([&] {
            // The key map sees a key only when npFeatureKeyEvent returns false; otherwise one
            // press could act twice.
            if (!npFeatureKeyEvent(state, modifiers, key, kind)) npKeyEvent(state, modifiers, key, kind);
            // Ordinary and special keys have release kinds of their own, so the release must match
            // the kind of the press.
            const int up = kind == kNPkeyDown ? kNPkeyUp : kNPspecialUp;
            if (!npFeatureKeyEvent(state, modifiers, key, up)) npKeyEvent(state, modifiers, key, up);
        });
    }
};

}  // namespace

// --- Help rows -------------------------------------------------------------

TEST_F(OverlayKeysTest, HelpListsEveryBoundKeyOnceAndNothingUnbound) {
    const std::vector<NPhelpRow> rows = npHelpRows(state);
    // A multiset keeps repeats: a key listed in two rows differs from its single entry among the
    // bound keys, which a set would hide.
    std::multiset<std::string> listed;
    for (const NPhelpRow& row : rows) {
        if (row.section != NPhelpSection::kKeys) continue;
        EXPECT_FALSE(row.what.empty()) << row.keys;
        // With position 0 rfind can match only at the start, so a text fails when it begins with
        // "command ", not when it has the word further on.
        EXPECT_EQ(row.what.rfind("command ", 0), std::string::npos) << row.keys << " has no words";
        for (const std::string& key : rowKeys(row)) listed.insert(key);
    }
    std::multiset<std::string> bound;
    for (int index = 0; index < kNPkeyMapSize; ++index)
        if (state->key_map[kNPkeyRowPress][index] != 0) bound.insert(npKeyIndexName(index));
    // Equality covers both directions: a bound key without a help row, and a help row for a key
    // that is not bound.
    EXPECT_EQ(listed, bound);

    // A binding changed in the map shows in the help at once: the help reads
    // the map, not a copy of it.
    state->key_map[kNPkeyRowPress][9] = kNPcmdFreeze;  // V, free by default
    // The new key has to join the row of its command as "F / V". The last row with this text
    // decides, so a separate "V" row after the "F" row would fail as well.
    bool found = false;
    for (const NPhelpRow& row : npHelpRows(state))
        if (row.section == NPhelpSection::kKeys && row.what == "freeze or unfreeze") found = row.keys == "F / V";
    EXPECT_TRUE(found);
}

TEST_F(OverlayKeysTest, HelpListsTheFeatureKeysAndEveryDragMode) {
    const std::vector<NPhelpRow> rows = npHelpRows(state);
    std::vector<std::string> features, mouse;
    for (const NPhelpRow& row : rows) {
        if (row.section == NPhelpSection::kFeatureKeys) features.push_back(row.keys);
        if (row.section == NPhelpSection::kMouse) mouse.push_back(row.keys + ": " + row.what);
    }
    std::vector<std::string> table;
    for (const NPfeatureKey& key : npFeatureKeys()) table.push_back(key.name);
    EXPECT_EQ(features, table);
    // The comparison above would still hold if a key were missing from the table itself, because
    // the help would lack it too. So these four are looked up by name.
    for (const char* name : {"F1", "F2", "F3", "F4"})
        EXPECT_NE(std::find(features.begin(), features.end(), name), features.end()) << name;
    // Both the words and the order of the mouse rows are fixed here; a changed or added row needs
    // a change in this list.
    const std::vector<std::string> expected = {
        "Click: pick; a right click adds or removes",  "Left drag on node: move the node",
        "Right drag on node: lift, or resize a child", "Both drag on node: move the node",
        "Left drag in space: look around, or orbit",   "Right drag in space: fly",
        "Both drag in space: turn and zoom",           "Middle click: pick and aim the orbit",
    };
    EXPECT_EQ(mouse, expected);
}

TEST(HelpGrid, RowsFillColumnsThatFitTheWindow) {
    struct Case {
        int rows, width, height;
        float line;
        int columns, per_column;
    };
    // In the first case 480 / 12 is 40 lines, of which a column uses 36, so 64 rows need 2
    // columns. In the last the window is lower than one line: a column still gets 1 row, and 10
    // rows take 10 columns.
    for (const Case& c :
         {Case{64, 640, 480, 12, 2, 36}, Case{64, 1920, 1080, 25, 2, 39}, Case{10, 100, 10, 12, 10, 1}}) {
        const NPhelpGrid grid = npHelpGrid(c.rows, c.width, c.height, c.line);
        EXPECT_EQ(grid.columns, c.columns) << c.width << "x" << c.height;
        EXPECT_EQ(grid.rows_per_column, c.per_column) << c.width << "x" << c.height;
        // The grid may have places to spare, as 2 * 36 = 72 for 64 rows, but it must not lose a
        // row.
        EXPECT_GE(grid.columns * grid.rows_per_column, c.rows);
    }
}

// --- Feature keys ----------------------------------------------------------

TEST_F(OverlayKeysTest, FunctionKeysToggleThePartsAndEscClosesTheHelpOnly) {
    EXPECT_EQ(press(kNPkeyF1, kNPspecialDown), "");
    EXPECT_TRUE(state->overlay.help_shown);
    // Esc with the help open closes it and nothing else.
    EXPECT_EQ(press(27, kNPkeyDown), "");
    EXPECT_FALSE(state->overlay.help_shown);
    // press sends the release too, so zero here also means that the Esc release, which arrives
    // with the help already closed, does not toggle full screen.
    EXPECT_EQ(g_full_screen_toggles, 0);
    // With the help closed Esc is the full-screen key, as always.
    press(27, kNPkeyDown);
    EXPECT_EQ(g_full_screen_toggles, 1);
    press(kNPkeyF1, kNPspecialDown);
    press(kNPkeyF1, kNPspecialDown);
    EXPECT_FALSE(state->overlay.help_shown);

    press(kNPkeyF2, kNPspecialDown);
    EXPECT_TRUE(state->overlay.status_hidden);
    // F4 reports in two places: a line on standard output, and the same words without the line end
    // as the status message.
    EXPECT_EQ(press(kNPkeyF4, kNPspecialDown), "legend: off\n");
    EXPECT_STREQ(state->status.text, "legend: off");

    // The steps build on each other, so their order matters. From off, F3 goes to trees, then
    // trees and rings, then off again. Shift walks the same ring backwards: from off to trees and
    // rings, then to trees.
    const std::vector<std::pair<int, std::string>> steps = {{0, "labels: trees\n"},
                                                            {0, "labels: trees and rings\n"},
                                                            {0, "labels: off\n"},
                                                            {kNPmodShift, "labels: trees and rings\n"},
                                                            {kNPmodShift, "labels: trees\n"}};
    for (const auto& [modifiers, line] : steps) EXPECT_EQ(press(kNPkeyF3, kNPspecialDown, modifiers), line);
    EXPECT_EQ(state->overlay.labels, kNPlabelsTrees);
}

TEST_F(OverlayKeysTest, HintShowsUntilTheFirstKeyOfAnyKind) {
    // No key has been pressed and no message posted yet, so the hint stands in the message's
    // place.
    EXPECT_EQ(npStatusMessage(state, npStatusClockMs()).text, "F1: keys");
    press('m', kNPkeyDown);  // a key-map key
    EXPECT_TRUE(state->overlay.key_pressed);
    EXPECT_EQ(npStatusMessage(state, npStatusClockMs()).text, "");
}

// --- Status line -----------------------------------------------------------

TEST_F(OverlayKeysTest, StatusLineFollowsTheActiveNode) {
    // A frame rate of 0 shows as "-", and a real one is rounded, as 59.6 becomes 60 below. The
    // last argument is the selected count, which the line takes from its caller.
    EXPECT_EQ(npStatusLineText(state, 0, 0), "camera 2 | camera tree | 0 selected | axes XYZ | mouse: - | - fps");
    press('n', kNPkeyDown);
    // The ids are read back from the state instead of written as numbers, so the expected lines do
    // not depend on how many nodes exist at the start.
    const int first = state->active_node->id;
    press('n', kNPkeyDown);
    const int second = state->active_node->id;
    EXPECT_EQ(npStatusLineText(state, 59.6f, 0),
              "pin " + std::to_string(second) + " | tree 2 of 2 | 0 selected | axes XYZ | mouse: - | 60 fps");
    // Tab leaves tree 2 of 2 for tree 1 of 2, which makes the pin from the first 'n' active again.
    press('\t', kNPkeyDown);
    EXPECT_EQ(npStatusLineText(state, 60, 0),
              "pin " + std::to_string(first) + " | tree 1 of 2 | 0 selected | axes XYZ | mouse: - | 60 fps");
    press(' ', kNPkeyDown);
    press('x', kNPkeyDown);
    EXPECT_EQ(npSelectedCount(state), 1);
    // The mode is set by hand, without playing a drag, because the line only has to show what the
    // state holds.
    state->mouse_mode = kNPmouseLook;
    EXPECT_EQ(npStatusLineText(state, 60, npSelectedCount(state)),
              "pin " + std::to_string(first) + " | tree 1 of 2 | 1 selected | axes XY | mouse: look | 60 fps");
    // Going back to the camera changes only the node and tree parts of the line; the selection,
    // the axes and the mouse mode stay.
    press('c', kNPkeyDown);
    EXPECT_EQ(npStatusLineText(state, 60, 1), "camera 2 | camera tree | 1 selected | axes XY | mouse: look | 60 fps");

    // Names come from the scene key, else the record id.
    NPsceneKey key;
    key.labels[7] = "Oslo";
    NPnode* pin = state->root_list[3];
    pin->record_id = 7;
    EXPECT_EQ(npNodeLabel(state, pin), "record 7");
    state->scene_key = &key;
    EXPECT_EQ(npNodeLabel(state, pin), "Oslo");
    // The key has no label for 8, so the name falls back to the record number. An id of 0 stands
    // for no record and gives an empty name.
    pin->record_id = 8;
    EXPECT_EQ(npNodeLabel(state, pin), "record 8");
    pin->record_id = 0;
    EXPECT_EQ(npNodeLabel(state, pin), "");
    // The key is a local of this test while the state lives on until the fixture is torn down, so
    // the pointer must be cleared before the key goes.
    state->scene_key = nullptr;
}

TEST_F(OverlayKeysTest, MessageHoldsThenFadesThenGoes) {
    // With no key pressed yet, the hint could show once the message is gone, and the last case
    // expects an empty text.
    state->overlay.key_pressed = 1;
    npStatusPost(state, "saved %s, %d nodes", "QUOR0001.CSV", 23);
    // Ages are added to the posting time and handed in as the clock, so the test neither waits nor
    // depends on its own speed.
    const int64_t t = state->status.posted_ms;
    struct Case {
        int64_t age;
        const char* text;
        float alpha;
    };
    // The message holds at full strength up to 4000 ms and fades over the next 1000. At 4500 half
    // of the fade is left, (5000 - 4500) / 1000 = 0.5, and at 5000 the text goes too.
    for (const Case& c :
         {Case{0, "saved QUOR0001.CSV, 23 nodes", 1.0f}, Case{4000, "saved QUOR0001.CSV, 23 nodes", 1.0f},
          Case{4500, "saved QUOR0001.CSV, 23 nodes", 0.5f}, Case{5000, "", 0.0f}}) {
        const NPstatusMessage message = npStatusMessage(state, t + c.age);
        EXPECT_EQ(message.text, c.text) << c.age;
        EXPECT_NEAR(message.alpha, c.alpha, 1e-6) << c.age;
    }
}

// --- UTF-8 -----------------------------------------------------------------

TEST(Utf8, DecodesValidTextAndReplacesEveryBadByte) {
    constexpr char32_t X = kNPutf8Invalid;
    // Each byte outside a valid character gives one X, and decoding goes on with the next byte, so
    // a good 'z' after a broken start survives. In the valid cases c3 b8 carries the bits 0x03 and
    // 0x38, and 0x03 * 64 + 0x38 = 0xF8. That literal is split in two because a hex escape would
    // otherwise swallow the letters "be" as further digits.
    const std::vector<std::pair<std::string, std::vector<char32_t>>> cases = {
        {"Oslo", {'O', 's', 'l', 'o'}},
        {"K\xc3\xb8"
         "benhavn",
         {'K', 0xF8, 'b', 'e', 'n', 'h', 'a', 'v', 'n'}},
        {"\xe6\x9d\xb1\xe4\xba\xac", {0x6771, 0x4EAC}},
        {"\xf0\x9f\x8c\x8d", {0x1F30D}},
        {"a\xffz", {'a', X, 'z'}},           // a byte that never starts a character
        {"\xc3", {X}},                       // cut off at the end
        {"\xc0\xaf", {X, X}},                // overlong
        {"\xed\xa0\x80", {X, X, X}},         // a surrogate
        {"\xe6\x9dz", {X, X, 'z'}},          // cut off mid-text
        {"\xf4\x90\x80\x80", {X, X, X, X}},  // past U+10FFFF
    };
    for (const auto& [text, codes] : cases) EXPECT_EQ(npUtf8Decode(text), codes) << text;
}

// --- Label layout ----------------------------------------------------------

namespace {

// Takes the top left corner and a size, and stores both corners. The key comes back with a placed
// label and tells which candidate it was.
NPlabelCandidate box(float x, float y, float depth, int key, float w = 60, float h = 14) {
    return {{x, y, x + w, y + h}, depth, key};
}

}  // namespace

TEST(LabelLayout, KeptLabelsNeverOverlapAndStayWithinTheCap) {
    // The seed is fixed so that a failure can be repeated. The checks below are rules that hold
    // for any boxes, not exact positions.
    std::mt19937 random(20261222);
    // The ranges reach past the 640 by 480 window on each side and behind the eye (depth below 0),
    // so candidates that must be dropped are in the mix.
    std::uniform_real_distribution<float> x(-50, 690), y(-20, 500), depth(-5, 400), w(20, 120);
    std::vector<NPlabelCandidate> candidates;
    // The key is the candidate's index, which lets the checks below find its depth again through
    // candidates[key].
    for (int i = 0; i < 3000; ++i) candidates.push_back(box(x(random), y(random), depth(random), i, w(random)));
    for (const int cap : {kNPlabelMax, 40}) {
        const auto placed = npLabelLayout(candidates, 640, 480, cap);
        // An empty result would pass the loops without checking a thing, and front() and back()
        // below need an element.
        ASSERT_FALSE(placed.empty());
        EXPECT_LE(static_cast<int>(placed.size()), cap);
        for (size_t a = 0; a < placed.size(); ++a) {
            const NPlabelBox& p = placed[a].box;
            EXPECT_GT(candidates[placed[a].key].depth, 0.0f);
            // A label only has to touch the window's inside; one cut off by an edge may stay.
            EXPECT_TRUE(p.x1 > 0 && p.y1 > 0 && p.x0 < 640 && p.y0 < 480);
            for (size_t b = a + 1; b < placed.size(); ++b) {
                const NPlabelBox& q = placed[b].box;
                // Two boxes overlap only if their spans cross on both axes. The comparisons are
                // strict, so boxes that share an edge pass.
                ASSERT_FALSE(p.x0 < q.x1 && q.x0 < p.x1 && p.y0 < q.y1 && q.y0 < p.y1)
                    << "labels " << placed[a].key << " and " << placed[b].key << " overlap";
            }
            if (a > 0) {
                EXPECT_LE(placed[a].alpha, placed[a - 1].alpha);  // nearest first, fading
            }
        }
        // The fade runs over the labels that were placed: the nearest is opaque and the farthest
        // has exactly kNPlabelFarAlpha, whichever cap applies.
        EXPECT_FLOAT_EQ(placed.front().alpha, 1.0f);
        EXPECT_FLOAT_EQ(placed.back().alpha, kNPlabelFarAlpha);
    }
}

TEST(LabelLayout, NearerWinsWhateverTheOrderAndTouchingIsNoOverlap) {
    // Box 1 spans x 100 to 160, box 2 120 to 180 and box 3 160 to 220. Boxes 1 and 3 only share
    // the edge at 160, so it is box 2, nearest at depth 10, that keeps both out.
    const std::vector<NPlabelCandidate> a = {box(100, 100, 50, 1), box(120, 105, 10, 2), box(160, 105, 30, 3)};
    auto placed = npLabelLayout(a, 640, 480);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].key, 2);  // 1 and 3 both overlap the nearer 2
    std::vector<NPlabelCandidate> b(a.rbegin(), a.rend());
    placed = npLabelLayout(b, 640, 480);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].key, 2);
    // Boxes that share an edge both stay; behind the eye or off screen never.
    placed = npLabelLayout({box(0, 0, 5, 1), box(60, 0, 6, 2), box(200, 200, -1, 3), box(700, 10, 1, 4)}, 640, 480);
    // Box 1 ends at x = 60, where box 2 begins, so both stay. Box 3 has depth -1, and box 4 starts
    // at 700, right of the 640 wide window.
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].key, 1);
    EXPECT_EQ(placed[1].key, 2);
}

// --- Legend layout ---------------------------------------------------------

namespace {

// Stands in for the font: 7 units for each character, so the layout can be tested without a
// display.
float fixedWidth(std::string_view text) { return 7.0f * static_cast<float>(text.size()); }

// The numeric flag keeps its default, which the colour bar tests rely on; a text column has to
// clear it, as the region test does.
NPkeyRole role(const char* name, const char* column, double min, double max, NPscale scale = NPscale::kLinear) {
    NPkeyRole r;
    r.role = name, r.column = column, r.min = min, r.max = max, r.scale = scale;
    return r;
}

std::vector<std::string> texts(const std::vector<NPlegendItem>& items) {
    std::vector<std::string> out;
    for (const NPlegendItem& item : items)
        if (item.kind == NPlegendItem::kText) out.push_back(item.text);
    return out;
}

}  // namespace

TEST(LegendLayout, NumericColourBarUsesTheNodesScaleAndShowsRangeAndScale) {
    NPsceneKey key;
    // The middle number of a log scale is the geometric mean: the square root of 1 * 1000 is
    // 31.62, where a linear scale would show about 500.
    key.roles = {role("color", "rain", 1, 1000, NPscale::kLog), role("size", "temperature", -5, 30)};
    const auto items = npLegendLayout(key, 640, 480, 14, fixedWidth);
    EXPECT_EQ(texts(items), (std::vector<std::string>{"colour: rain, log scale", "1", "31.62", "1000",
                                                      "size: temperature -5 to 30"}));
    int step = 0;
    // Item 0 is the panel behind the legend. The loop starts after it so that its fill is not
    // taken for a step of the bar.
    for (size_t i = 1; i < items.size(); ++i) {
        if (items[i].kind != NPlegendItem::kFill) continue;
        // Each step takes the colour at its middle: step 0 is sampled at 0.5 / kNPlegendBarSteps,
        // not at 0.
        const NPrgb8 want = npColorScaleSequential((step + 0.5) / kNPlegendBarSteps);
        EXPECT_EQ(items[i].color.r, want.r);
        EXPECT_EQ(items[i].color.g, want.g);
        EXPECT_EQ(items[i].color.b, want.b);
        ++step;
    }
    EXPECT_EQ(step, kNPlegendBarSteps);
    // Everything inside the window, under the panel (the first item).
    const NPlegendItem& panel = items.front();
    EXPECT_LE(panel.x1, 640);
    EXPECT_LE(panel.y1, 480);
    for (const NPlegendItem& item : items) {
        EXPECT_GE(item.x0, panel.x0);
        EXPECT_GE(item.y0, panel.y0);
    }
    // A log range that reaches 0 cannot be drawn as a log: it is drawn linear.
    key.roles[0].min = 0;
    EXPECT_EQ(texts(npLegendLayout(key, 640, 480, 14, fixedWidth))[0], "colour: rain, linear");
    // The value half way must follow the same fallback as the title: linear from 0 to 1000 gives
    // 500.
    EXPECT_DOUBLE_EQ(npLegendValueAt(key.roles[0], 0.5), 500.0);
}

TEST(LegendLayout, TextColumnGetsOneSwatchPerCategoryInItsColour) {
    NPsceneKey key;
    NPkeyRole region = role("color", "region", 0, 0);
    region.numeric = false;
    // Three categories more than there are swatches, so the legend has to cut the list and say how
    // many it left out.
    for (int i = 0; i < kNPlegendSwatchMax + 3; ++i) {
        const NPrgb8 c = npColorScaleCategory(i);
        region.categories.push_back({"region " + std::to_string(i), c.r, c.g, c.b});
    }
    key.roles = {region};
    const auto items = npLegendLayout(key, 640, 480, 14, fixedWidth);
    const auto words = texts(items);
    // One line for each swatch, plus the title and the closing "and 3 more".
    ASSERT_EQ(words.size(), static_cast<size_t>(kNPlegendSwatchMax + 2));
    EXPECT_EQ(words.front(), "colour: region");
    EXPECT_EQ(words.back(), "and 3 more");
    int swatch = 0;
    for (size_t i = 1; i < items.size(); ++i) {
        if (items[i].kind != NPlegendItem::kFill) continue;
        const NPrgb8 want = npColorScaleCategory(swatch++);
        EXPECT_EQ(items[i].color.r, want.r);
        EXPECT_EQ(items[i].color.g, want.g);
        EXPECT_EQ(items[i].color.b, want.b);
    }
    EXPECT_EQ(swatch, kNPlegendSwatchMax);
    // A key with neither a colour nor a size role has no legend.
    key.roles = {role("tree", "station", 0, 0)};
    // The result is wholly empty, without even the panel item.
    EXPECT_TRUE(npLegendLayout(key, 640, 480, 14, fixedWidth).empty());
}

// --- Legend numbers --------------------------------------------------------

TEST(LegendNumber, ReadsWellAtEveryMagnitude) {
    // Up to 9999 the cases show four digits, above that three and a suffix. The band is chosen
    // after rounding: 9999.7 becomes 10k, and 999999 becomes 1M instead of 1000k. Trailing zeros
    // go, so 8.90M is 8.9M. Past the T band and for very small values an exponent without padding
    // takes over.
    const std::vector<std::pair<double, std::string>> cases = {
        {0, "0"},
        {-5, "-5"},
        {31.6227766, "31.62"},
        {1000, "1000"},
        {9999, "9999"},
        {9999.7, "10k"},  // rounding carries into the next band
        {60011, "60k"},
        {123456, "123k"},
        {999999, "1M"},
        {8895787, "8.9M"},
        {1318683096, "1.32B"},
        {-2.5e12, "-2.5T"},
        {2.5e15, "2.5e15"},
        {0.0125, "0.0125"},
        {0.001, "0.001"},
        {-1.2345e-5, "-1.23e-5"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(npLegendNumber(value), text) << value;
}

// Regression: the Gapminder population (60,011 to 1,318,683,096, log scale)
// printed as "6.001e+04", "8.896e+06" and "1.319e+09", and the three numbers
// under the colour bar ran into each other.
TEST(LegendLayout, RangeNumbersNeverOverlapWhateverTheRangeAndWindow) {
    struct Range {
        double min, max;
        NPscale scale;
    };
    // Besides long numbers the list holds a range that runs downwards (-1.2345e-5 to -9.8765e-5),
    // a log range over 24 decades and one whose two ends are equal.
    const std::vector<Range> ranges = {
        {60011, 1318683096, NPscale::kLog},
        {0, 250, NPscale::kLinear},
        {-1.2345e-5, -9.8765e-5, NPscale::kLinear},
        {-2.5e18, 7.25e18, NPscale::kLinear},
        {-123456789, -0.000123, NPscale::kLinear},
        {1e-9, 1e15, NPscale::kLog},
        {5, 5, NPscale::kLinear},
    };
    for (const Range& range : ranges)
        for (const int width : {120, 640, 3840})
            for (const float line : {12.0f, 26.0f}) {
                // Proportional text: about 0.62 of a line per character, wider for digits and signs.
                const auto text_width = [&](std::string_view text) {
                    return 0.62f * line * static_cast<float>(text.size());
                };
                NPsceneKey key;
                key.roles = {role("color", "pop", range.min, range.max, range.scale)};
                const auto items = npLegendLayout(key, width, 480, line, text_width);
                // The bar's steps, then the three numbers of the row under it.
                float bar_x0 = 1e9f, bar_x1 = -1e9f;
                std::vector<const NPlegendItem*> numbers;
                // Item 0 is the panel and item 1 the title, so a text counts as a number only from
                // index 2 on. The key has just a colour role, so no size line follows to be
                // counted as a fourth.
                for (size_t i = 1; i < items.size(); ++i) {
                    if (items[i].kind == NPlegendItem::kFill) {
                        bar_x0 = std::min(bar_x0, items[i].x0), bar_x1 = std::max(bar_x1, items[i].x1);
                    } else if (i > 1) {
                        numbers.push_back(&items[i]);
                    }
                }
                const std::string where = npLegendNumber(range.min) + " to " + npLegendNumber(range.max) +
                                          " at width " + std::to_string(width) + ", line " + std::to_string(line);
                ASSERT_EQ(numbers.size(), 3u) << where;
                // As drawn: at whole pixels, each as wide as its text.
                float previous_end = -1e9f;
                for (const NPlegendItem* number : numbers) {
                    // Rounding can move a number by up to half a pixel either way, so two that
                    // just clear each other before it may touch when drawn. The check therefore
                    // uses the rounded position.
                    const float x0 = std::round(number->x0), x1 = x0 + text_width(number->text);
                    EXPECT_GT(x0, previous_end) << "'" << number->text << "' overlaps the number before it, " << where;
                    EXPECT_GE(x0, std::floor(bar_x0)) << where;
                    // The extra pixel on the right leaves room for the start having been rounded
                    // up.
                    EXPECT_LE(x1, std::ceil(bar_x1) + 1.0f) << where;
                    previous_end = x1;
                }
                EXPECT_GE(items.front().x1, bar_x1) << "the panel must hold the bar, " << where;
            }
}
