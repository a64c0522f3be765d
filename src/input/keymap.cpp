// Keyboard map: reduces every key event to a key index that names a key
// position (a shifted character shares its key's index), looks the index up
// in the press or release row of the key map and hands the command on.
#include "input/keymap.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "scene/commands.h"

namespace {

// Lies outside the valid indices, which start at 0, so "no key" can't be confused with index 0,
// the A key.
constexpr int kNPkeyNone = -1;

// Character keys: every character a key produces, with or without shift,
// and that key's index.
struct NPcharKey {
    // One or two characters, the unshifted one first: charKeyName takes the second as a letter's
    // capital.
    std::string_view chars;
    int index;
};
// No character appears twice; if one did, the later entry would win in charIndexTable. Index 10
// belongs to no key here.
constexpr NPcharKey kNPcharKeys[] = {
    {"aA", 0},  {"sS", 1},  {"dD", 2},   {"fF", 3},  {"hH", 4},  {"gG", 5},    {"zZ", 6},  {"xX", 7},    {"cC", 8},
    {"vV", 9},  {"bB", 11}, {"qQ", 12},  {"wW", 13}, {"eE", 14}, {"rR", 15},   {"yY", 16}, {"tT", 17},   {"1!", 18},
    {"2@", 19}, {"3#", 20}, {"4$", 21},  {"6^", 22}, {"5%", 23}, {"=+", 24},   {"9(", 25}, {"7&", 26},   {"-_", 27},
    {"8*", 28}, {"0)", 29}, {"]}", 30},  {"oO", 31}, {"uU", 32}, {"[{", 33},   {"iI", 34}, {"pP", 35},   {"\r", 36},
    {"lL", 37}, {"jJ", 38}, {"'\"", 39}, {"kK", 40}, {";:", 41}, {"\\|", 42},  {",<", 43}, {"/?", 44},   {"nN", 45},
    {"mM", 46}, {".>", 47}, {"\t", 48},  {" ", 49},  {"`~", 50}, {"\x7f", 51}, {"\b", 52}, {"\x1b", 53},
};

// Special keys arrive with codes numbered apart from characters, so they need a table of their
// own.
struct NPspecialKeyIndex {
    int key;
    int index;
};
// These indices start at 96, above the last character index, 53, so both kinds of key share one
// map row without clashing. The default bindings cover just the four arrows; the other keys here
// have a name but start with no command.
constexpr NPspecialKeyIndex kNPspecialKeys[] = {
    {kNPkeyF5, 96},         {kNPkeyF6, 97},          {kNPkeyF7, 98},         {kNPkeyF3, 99},
    {kNPkeyF8, 100},        {kNPkeyHome, 115},       {kNPkeyPageUp, 116},    {kNPkeyF4, 118},
    {kNPkeyEnd, 119},       {kNPkeyF2, 120},         {kNPkeyPageDown, 121},  {kNPkeyF1, 122},
    {kNPkeyArrowLeft, 123}, {kNPkeyArrowRight, 124}, {kNPkeyArrowDown, 125}, {kNPkeyArrowUp, 126},
};

// Character code to key index, kNPkeyNone for codes no key position has.
constexpr std::array<int16_t, 256> charIndexTable() {
    std::array<int16_t, 256> table{};
    // Without this fill the unused codes would stay 0 and act as the A key.
    table.fill(kNPkeyNone);
    for (const NPcharKey& key : kNPcharKeys) {
        // Every character of an entry gets the same index: 'a' (97) and 'A' (65) both store 0. The
        // cast keeps the subscript from going negative where char is signed.
        for (char c : key.chars) table[static_cast<unsigned char>(c)] = static_cast<int16_t>(key.index);
    }
    return table;
}
constexpr std::array<int16_t, 256> kNPcharIndex = charIndexTable();

// The default bindings: key index, press command, release command (0 none).
struct NPkeyBinding {
    // Must be below kNPkeyMapSize, since npKeyMapInit writes with it unchecked.
    int index;
    uint32_t press;
    // Set for the movement, turning and scaling keys, whose press starts something that the
    // release has to stop.
    uint32_t release;
};
// Each index is listed once, as a second entry would overwrite the first in npKeyMapInit. Indices
// 51 and 52, Delete and Backspace, share one command on purpose of the table: two keys, one code.
constexpr NPkeyBinding kNPdefaultBindings[] = {
    {0, kNPcmdMoveXNeg, kNPcmdMoveXNegStop},
    {1, kNPcmdMoveYNeg, kNPcmdMoveYNegStop},
    {2, kNPcmdMoveXPos, kNPcmdMoveXPosStop},
    {3, kNPcmdFreeze, 0},
    {4, kNPcmdHide, 0},
    {5, kNPcmdGridSelect, 0},
    {6, kNPcmdScale, kNPcmdScaleStop},
    {7, kNPcmdAxes, 0},
    {8, kNPcmdCameraSelect, 0},
    {11, kNPcmdBackground, 0},
    {12, kNPcmdMoveZNeg, kNPcmdMoveZNegStop},
    {13, kNPcmdMoveYPos, kNPcmdMoveYPosStop},
    {14, kNPcmdMoveZPos, kNPcmdMoveZPosStop},
    {15, kNPcmdRatio, 0},
    {16, kNPcmdSegments, 0},
    {17, kNPcmdTexture, 0},
    {18, kNPcmdFile1, 0},
    {19, kNPcmdFile2, 0},
    {20, kNPcmdFile3, 0},
    {21, kNPcmdSelectAll, 0},
    {22, kNPcmdSampleArray, 0},
    {23, kNPcmdSampleChain, 0},
    {24, kNPcmdColorNext, 0},
    {25, kNPcmdAlphaDown, 0},
    {26, kNPcmdSampleSpin, 0},
    {27, kNPcmdColorPrev, 0},
    {28, kNPcmdAlphaMode, 0},
    {29, kNPcmdAlphaUp, 0},
    {30, kNPcmdLimitHigh, 0},
    {31, kNPcmdGeometry, 0},
    {32, kNPcmdRecordPage, 0},
    {33, kNPcmdLimitLow, 0},
    {34, kNPcmdStereoRequest, 0},
    {35, kNPcmdChannelFile, 0},
    {36, kNPcmdChildParent, 0},
    {37, kNPcmdOpenFile, 0},
    {38, kNPcmdTopo, 0},
    {40, kNPcmdSaveFile, 0},
    {42, 4320, 0},  // a code without a handler: the key does nothing
    {43, kNPcmdChannelPrev, 0},
    {45, kNPcmdNodeNew, 0},
    {46, kNPcmdSpareToggleA, 0},
    {47, kNPcmdChannelNext, 0},
    {48, kNPcmdPinNext, 0},
    {49, kNPcmdSelectToggle, 0},
    {50, kNPcmdDeselectAll, 0},
    {51, kNPcmdNodeDelete, 0},
    {52, kNPcmdNodeDelete, 0},
    {53, kNPcmdFullScreen, 0},
    {123, kNPcmdTurnYNeg, kNPcmdTurnYNegStop},
    {124, kNPcmdTurnYPos, kNPcmdTurnYPosStop},
    {125, kNPcmdTurnXNeg, kNPcmdTurnXNegStop},
    {126, kNPcmdTurnXPos, kNPcmdTurnXPosStop},
};

// Keys missing from the table, such as F9, give kNPkeyNone, and npKeyEvent then drops them.
int specialIndex(int key) {
    for (const NPspecialKeyIndex& special : kNPspecialKeys) {
        if (special.key == key) return special.index;
    }
    return kNPkeyNone;
}

// Names of the keys that produce a control character or a space.
struct NPnamedChar {
    char c;
    const char* name;
};
constexpr NPnamedChar kNPnamedChars[] = {
    {'\r', "Return"}, {'\t', "Tab"}, {' ', "Space"}, {'\x7f', "Delete"}, {'\b', "Backspace"}, {'\x1b', "Esc"},
};

// Builds the display name from a key's characters: "\r" gives "Return", "aA" gives "A" and "1!"
// gives "1 or !". The text must not be empty, because the first character is read unchecked.
std::string charKeyName(std::string_view chars) {
    for (const NPnamedChar& named : kNPnamedChars) {
        if (chars.size() == 1 && chars[0] == named.c) return named.name;
    }
    // A letter is named by its capital; a symbol key by both its characters.
    if (chars.size() == 2 && chars[0] >= 'a' && chars[0] <= 'z') return std::string(1, chars[1]);
    std::string name(1, chars[0]);
    if (chars.size() == 2) name += std::string(" or ") + chars[1];
    return name;
}

// Returns an empty string for a code it doesn't know, which npKeyIndexName hands on as a key
// without a name.
std::string specialKeyName(int key) {
    // The toolkit numbers the function keys 1 to 12.
    if (key >= kNPkeyF1 && key <= kNPkeyF12) return "F" + std::to_string(key);
    switch (key) {
        case kNPkeyHome: return "Home";
        case kNPkeyEnd: return "End";
        case kNPkeyPageUp: return "Page Up";
        case kNPkeyPageDown: return "Page Down";
        case kNPkeyArrowLeft: return "Left arrow";
        case kNPkeyArrowRight: return "Right arrow";
        case kNPkeyArrowUp: return "Up arrow";
        case kNPkeyArrowDown: return "Down arrow";
        default: return std::string();
    }
}

}  // namespace

const char* npKeyIndexName(int key_index) {
    // Built once, on the first call, and not changed afterwards, so the returned pointers stay
    // valid between calls and callers must not free them. Indices that no key uses keep an empty
    // name, the same answer as an index out of range.
    static const std::array<std::string, kNPkeyMapSize> names = [] {
        std::array<std::string, kNPkeyMapSize> table;
        for (const NPcharKey& key : kNPcharKeys) table[key.index] = charKeyName(key.chars);
        for (const NPspecialKeyIndex& key : kNPspecialKeys) table[key.index] = specialKeyName(key.key);
        return table;
    }();
    if (key_index < 0 || key_index >= kNPkeyMapSize) return "";
    return names[key_index].c_str();
}

void npKeyMapInit(NPstate* state) {
    state->key_shift = state->key_ctrl = state->key_alt = 0;
    for (auto& row : state->key_map) {
        // The bindings below fill just some of the entries; the rest must be 0, which npKeyCommand
        // takes as unbound.
        for (uint32_t& entry : row) entry = 0;
    }
    for (const NPkeyBinding& binding : kNPdefaultBindings) {
        state->key_map[kNPkeyRowPress][binding.index] = binding.press;
        state->key_map[kNPkeyRowRelease][binding.index] = binding.release;
    }
}

// The kind must come with the key, because the two numberings overlap: code 8 is Backspace (index
// 52) as a character but F8 (index 100) as a special key.
void npKeyEvent(NPstate* state, int modifiers, int key, int kind) {
    // Each flag means that modifier alone: with two held, all are 0.
    state->key_shift = modifiers == kNPmodShift ? 1 : 0;
    state->key_ctrl = modifiers == kNPmodCtrl ? 1 : 0;
    state->key_alt = modifiers == kNPmodAlt ? 1 : 0;

    int index = kNPkeyNone;
    int row = kNPkeyRowPress;
    switch (kind) {
        case kNPkeyDown:
        case kNPkeyUp:
            // Codes outside 0 to 255 keep kNPkeyNone instead of reading past the table.
            if (key >= 0 && key < static_cast<int>(kNPcharIndex.size())) index = kNPcharIndex[key];
            // Press and release find the same index even if Shift changes in between: 'a' down and
            // 'A' up both give 0, so the stop command still goes out.
            row = kind == kNPkeyDown ? kNPkeyRowPress : kNPkeyRowRelease;
            break;
        case kNPspecialDown:
        case kNPspecialUp:
            index = specialIndex(key);
            row = kind == kNPspecialDown ? kNPkeyRowPress : kNPkeyRowRelease;
            break;
        default: break;
    }
    // The modifier flags are already updated here, so a key without an index, or an unknown kind,
    // still refreshes them.
    if (index == kNPkeyNone) return;
    npKeyCommand(state, row, index);
}

void npKeyCommand(NPstate* state, int row, int key_index) {
    // Checks both subscripts itself, so a caller may pass a row and index that didn't come from
    // npKeyEvent; bad ones are ignored.
    if (row < 0 || row >= kNPkeyMapRows || key_index < 0 || key_index >= kNPkeyMapSize) return;
    const uint32_t code = state->key_map[row][key_index];
    if (code != 0) npCommand(state, static_cast<int>(code));
}
