// Help rows: words for every command the key map can bind and for every drag
// mode, joined with the live key map, the feature keys and the drag table.
#include "app/help_rows.h"

#include <algorithm>

#include "app/feature_keys.h"
#include "input/keymap.h"
#include "input/mouse.h"
#include "scene/commands.h"

namespace {

// Turns the live key map, the feature keys and the drag table into the rows of the help overlay,
// and works out the columns they are laid in. npHelpRows appends three groups to one vector in a
// fixed order: keys, feature keys, mouse. The tables here hold only the words for commands and
// drags; which of them get a row is asked of the state and of npDragModeFor on every call, so a
// changed binding shows the next time the rows are built. A command without words still gets a
// row, but a drag mode without words gets none.
struct NPcommandWords {
    int code;
    const char* what;
    const char* shift;  // none: shift changes nothing
};

// Short enough for a line of the help at 640 x 480.
constexpr NPcommandWords kNPcommandWords[] = {
    {kNPcmdMoveXNeg, "move left (-x)", "faster"},
    {kNPcmdMoveXPos, "move right (+x)", "faster"},
    {kNPcmdMoveYPos, "move forward (+y)", "faster"},
    {kNPcmdMoveYNeg, "move back (-y)", "faster"},
    {kNPcmdMoveZPos, "move up (+z)", "faster"},
    {kNPcmdMoveZNeg, "move down (-z)", "faster"},
    {kNPcmdTurnYNeg, "turn left", "faster"},
    {kNPcmdTurnYPos, "turn right", "faster"},
    {kNPcmdTurnXPos, "tilt up", "faster"},
    {kNPcmdTurnXNeg, "tilt down", "faster"},
    {kNPcmdScale, "grow while held", "shrink"},
    {kNPcmdAxes, "step the enabled axes", nullptr},
    {kNPcmdCameraSelect, "camera tree; again: next", "reset view"},
    {kNPcmdGridSelect, "grid tree; again: next grid", nullptr},
    {kNPcmdPinNext, "next pin tree or sibling", "previous"},
    {kNPcmdChildParent, "down to the child", "to the parent"},
    {kNPcmdNodeNew, "new tree, pin, camera, grid", "child"},
    {kNPcmdNodeDelete, "delete node and subtree", nullptr},
    {kNPcmdSelectToggle, "select or deselect", nullptr},
    {kNPcmdSelectAll, "select all, or none", nullptr},
    {kNPcmdDeselectAll, "clear the selection", nullptr},
    {kNPcmdFreeze, "freeze or unfreeze", nullptr},
    {kNPcmdHide, "hide or show the shape", nullptr},
    {kNPcmdColorNext, "next palette colour", nullptr},
    {kNPcmdColorPrev, "previous palette colour", nullptr},
    {kNPcmdAlphaUp, "more opaque", nullptr},
    {kNPcmdAlphaDown, "more transparent", nullptr},
    {kNPcmdAlphaMode, "step the blend mode", nullptr},
    {kNPcmdBackground, "black or white background", nullptr},
    {kNPcmdGeometry, "next shape", "previous"},
    {kNPcmdTopo, "next topology", "next cube face"},
    {kNPcmdRatio, "thicker ring", "thinner"},
    {kNPcmdSegments, "one more grid cell", "one fewer"},
    {kNPcmdTexture, "next texture", "previous"},
    {kNPcmdChannelNext, "bind the next channel", nullptr},
    {kNPcmdChannelPrev, "bind the previous channel", nullptr},
    {kNPcmdLimitHigh, "set the upper limit", "remove"},
    {kNPcmdLimitLow, "set the lower limit", "remove"},
    {kNPcmdFile1, "load QUOR0001.CSV", "save"},
    {kNPcmdFile2, "load QUOR0002.CSV", "save"},
    {kNPcmdFile3, "load QUOR0003.CSV", "save"},
    {kNPcmdSaveFile, "save QUOR0001.CSV", nullptr},
    {kNPcmdOpenFile, "open a node table", nullptr},
    {kNPcmdChannelFile, "play TNG00001.CSV", nullptr},
    {kNPcmdRecordPage, "open the record page", nullptr},
    {kNPcmdSampleChain, "add a sample chain", nullptr},
    {kNPcmdSampleArray, "add a 6 x 6 array", nullptr},
    {kNPcmdSampleSpin, "add five turning trees", nullptr},
    {kNPcmdFullScreen, "full screen on or off", nullptr},
    {kNPcmdStereoRequest, "stereo display request", nullptr},
    {kNPcmdSpareToggleA, "spare toggle (no effect)", nullptr},
};

// Codes a key may be bound to that no handler acts on.
constexpr const char* kNPnoEffect = "nothing";

// A linear search; the result points into the constant table, so it stays valid for good. Null
// means the code has no words, and the caller has to test for it.
const NPcommandWords* npWordsFor(int code) {
    for (const NPcommandWords& words : kNPcommandWords) {
        if (words.code == code) return &words;
    }
    return nullptr;
}

// NP_COMMAND_LIST expands to one case label per command, so a command added to that list is known
// here without an edit. Two commands with the same value would not compile.
bool npCommandKnown(int code) {
    switch (code) {
#define NP_COMMAND_CASE(name, value) case value:
        NP_COMMAND_LIST(NP_COMMAND_CASE)
#undef NP_COMMAND_CASE
        return true;
        default: return false;
    }
}

// Merges keys bound to the same command into one row. codes runs parallel to the rows appended
// here: codes[i] belongs to (*rows)[first + i], so an entry must be pushed to both or to neither.
void npKeyRows(const NPstate* state, std::vector<NPhelpRow>* rows) {
    const size_t first = rows->size();
    std::vector<uint32_t> codes;  // the press command of each key row
    for (int index = 0; index < kNPkeyMapSize; ++index) {
        const uint32_t code = state->key_map[kNPkeyRowPress][index];
        const char* name = npKeyIndexName(index);
        // Code 0 is an unbound key, and an index with an empty name has nothing to show in the
        // keys column.
        if (code == 0 || name[0] == '\0') continue;
        size_t at = 0;
        while (at < codes.size() && codes[at] != code) ++at;
        // The command already has a row, so only the key's name joins it: "Delete" becomes "Delete
        // / Backspace". The words were set by the first key.
        if (at < codes.size()) {
            (*rows)[first + at].keys += std::string(" / ") + name;
            continue;
        }
        codes.push_back(code);
        const NPcommandWords* words = npWordsFor(static_cast<int>(code));
        NPhelpRow row{NPhelpSection::kKeys, name, "", ""};
        if (words) {
            row.what = words->what;
            if (words->shift) row.shift = words->shift;
        } else {
            // Without words, a code in the command list is shown by its number, and a code outside
            // the list as having no effect.
            row.what = npCommandKnown(static_cast<int>(code)) ? "command " + std::to_string(code) : kNPnoEffect;
        }
        rows->push_back(row);
    }
}

void npFeatureRows(std::vector<NPhelpRow>* rows) {
    // what_shift may be null, and a std::string must not be built from null, so an empty string
    // takes its place.
    for (const NPfeatureKey& key : npFeatureKeys())
        rows->push_back({NPhelpSection::kFeatureKeys, key.name, key.what, key.what_shift ? key.what_shift : ""});
}

struct NPdragWords {
    int mode;
    const char* what;
};
constexpr NPdragWords kNPdragWords[] = {
    {kNPmouseNone, "pick and aim the orbit"},
    {kNPmouseLook, "look around, or orbit"},
    {kNPmouseFly, "fly"},
    {kNPmouseZoom, "turn and zoom"},
    {kNPmouseDragMove, "move the node"},
    {kNPmouseDragLift, "lift, or resize a child"},
};

struct NPbuttons {
    const char* name;
    bool left, right;
};
constexpr NPbuttons kNPbuttons[] = {
    {"Left drag", true, false},
    {"Right drag", false, true},
    {"Both drag", true, true},
};

void npMouseRows(std::vector<NPhelpRow>* rows) {
    rows->push_back({NPhelpSection::kMouse, "Click", "pick; a right click adds or removes", ""});
    // Two targets by three button sets give six combinations, those on a node first. Each asks
    // npDragModeFor for its mode, so the help follows the rule the function holds.
    for (const bool picked : {true, false}) {
        for (const NPbuttons& buttons : kNPbuttons) {
            const int mode = npDragModeFor(picked, buttons.left, buttons.right);
            for (const NPdragWords& words : kNPdragWords) {
                // The words are found by mode, not by position, so the order of kNPdragWords is
                // free. A mode listed twice there would give two rows.
                if (words.mode != mode) continue;
                rows->push_back({NPhelpSection::kMouse, std::string(buttons.name) + (picked ? " on node" : " in space"),
                                 words.what, ""});
            }
        }
    }
    // The middle click borrows the words of the mode npDragModeFor returns for no picked node and
    // neither button down.
    for (const NPdragWords& words : kNPdragWords) {
        if (words.mode == npDragModeFor(false, false, false))
            rows->push_back({NPhelpSection::kMouse, "Middle click", words.what, ""});
    }
}

}  // namespace

std::vector<NPhelpRow> npHelpRows(const NPstate* state) {
    std::vector<NPhelpRow> rows;
    npKeyRows(state, &rows);
    npFeatureRows(&rows);
    npMouseRows(&rows);
    return rows;
}

// For 60 rows at 640 x 480 with a line height of 16, the margin is 16 and 480 - 32 - 32 = 416 is
// usable: 26 rows per column, 3 columns, each 608 / 3 or about 202.7 wide. line_height must be
// above zero, since it divides.
NPhelpGrid npHelpGrid(int row_count, int width, int height, float line_height) {
    const float margin = kNPhelpMarginLines * line_height;
    // The title takes two lines: itself and a gap.
    const float usable = static_cast<float>(height) - 2 * margin - 2 * line_height;
    // A window too short for one line would give zero or less here; at least 1 keeps the division
    // on the next line valid.
    const int per_column = std::max(1, static_cast<int>(usable / line_height));
    // Rounds up, so a partly filled last column counts: (60 + 25) / 26 = 3. No rows would give 0,
    // which is raised to 1 because the width is divided by it.
    const int columns = std::max(1, (row_count + per_column - 1) / per_column);
    return {columns, per_column, (static_cast<float>(width) - 2 * margin) / static_cast<float>(columns)};
}
