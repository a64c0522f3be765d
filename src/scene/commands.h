// Command set: every command code with its name, and the dispatcher that
// routes a code to its handler or, for node-level codes, over the selection.
#pragma once

#include "scene/state.h"

// One list for every named code, so the dispatcher, key map and tests agree.
#define NP_COMMAND_LIST(X)      \
    X(kNPcmdOpenDialog, 1)      \
    X(kNPcmdOpenFile, 2)        \
    X(kNPcmdSaveDialog, 3)      \
    X(kNPcmdSaveFile, 4)        \
    X(kNPcmdSaveDialogAlt, 5)   \
    X(kNPcmdChannelFile, 6)     \
    X(kNPcmdOpenDialogAlt, 7)   \
    X(kNPcmdRecordPage, 107)    \
    X(kNPcmdSpareToggleA, 4242) \
    X(kNPcmdNodeNew, 4244)      \
    X(kNPcmdNodeDelete, 4245)   \
    X(kNPcmdPinNext, 4246)      \
    X(kNPcmdChildParent, 4248)  \
    X(kNPcmdGridSelect, 4250)   \
    X(kNPcmdCameraSelect, 4251) \
    X(kNPcmdSelectToggle, 4252) \
    X(kNPcmdSelectAll, 4253)    \
    X(kNPcmdSpareClear, 4254)   \
    X(kNPcmdDeselectAll, 4255)  \
    X(kNPcmdSelect, 4256)       \
    X(kNPcmdDeselect, 4257)     \
    X(kNPcmdFile1, 4258)        \
    X(kNPcmdFile2, 4259)        \
    X(kNPcmdFile3, 4260)        \
    X(kNPcmdSampleChain, 4261)  \
    X(kNPcmdSampleArray, 4262)  \
    X(kNPcmdSampleSpin, 4263)   \
    X(kNPcmdSampleTree, 4264)   \
    X(kNPcmdAxes, 4269)         \
    X(kNPcmdMoveXPos, 4270)     \
    X(kNPcmdMoveXPosStop, 4271) \
    X(kNPcmdMoveXNeg, 4272)     \
    X(kNPcmdMoveXNegStop, 4273) \
    X(kNPcmdMoveYPos, 4274)     \
    X(kNPcmdMoveYPosStop, 4275) \
    X(kNPcmdMoveYNeg, 4276)     \
    X(kNPcmdMoveYNegStop, 4277) \
    X(kNPcmdMoveZPos, 4278)     \
    X(kNPcmdMoveZPosStop, 4279) \
    X(kNPcmdMoveZNeg, 4280)     \
    X(kNPcmdMoveZNegStop, 4281) \
    X(kNPcmdTurnYNeg, 4282)     \
    X(kNPcmdTurnYNegStop, 4283) \
    X(kNPcmdTurnYPos, 4284)     \
    X(kNPcmdTurnYPosStop, 4285) \
    X(kNPcmdTurnXPos, 4286)     \
    X(kNPcmdTurnXPosStop, 4287) \
    X(kNPcmdTurnXNeg, 4288)     \
    X(kNPcmdTurnXNegStop, 4289) \
    X(kNPcmdTurnZNeg, 4290)     \
    X(kNPcmdTurnZNegStop, 4291) \
    X(kNPcmdTurnZPos, 4292)     \
    X(kNPcmdTurnZPosStop, 4293) \
    X(kNPcmdScale, 4294)        \
    X(kNPcmdScaleStop, 4295)    \
    X(kNPcmdSpareToggleB, 4296) \
    X(kNPcmdBackground, 4297)   \
    X(kNPcmdChannelPrev, 4299)  \
    X(kNPcmdChannelNext, 4300)  \
    X(kNPcmdNormalize, 4301)    \
    X(kNPcmdShaderMode, 4302)   \
    X(kNPcmdAlphaMode, 4303)    \
    X(kNPcmdColorPrev, 4304)    \
    X(kNPcmdColorNext, 4307)    \
    X(kNPcmdAlphaUp, 4309)      \
    X(kNPcmdAlphaDown, 4310)    \
    X(kNPcmdTexture, 4315)      \
    X(kNPcmdFreeze, 4316)       \
    X(kNPcmdHide, 4317)         \
    X(kNPcmdLimitsClear, 4318)  \
    X(kNPcmdPointSize, 4321)    \
    X(kNPcmdLineWidth, 4322)    \
    X(kNPcmdSegments, 4323)     \
    X(kNPcmdShader, 4324)       \
    X(kNPcmdGeometry, 4325)     \
    X(kNPcmdTopo, 4326)         \
    X(kNPcmdLimitLow, 4328)     \
    X(kNPcmdLimitHigh, 4329)    \
    X(kNPcmdFullScreen, 4330)   \
    X(kNPcmdRatio, 4331)        \
    X(kNPcmdStereoRequest, 4332)

enum NPcommandCode : int {
#define NP_COMMAND_ENUM(name, code) name = code,
    NP_COMMAND_LIST(NP_COMMAND_ENUM)
#undef NP_COMMAND_ENUM
};

// The one entry point for every command; unknown codes do nothing, and so
// do the file codes while no file hook is installed.
void npCommand(NPstate* state, int code);

// Applies a node-level command to the selected nodes of the tree under node,
// children before their parent.
void npCommandTree(NPstate* state, int code, NPnode* node);

// Runs the node-level handler of code on active_node.
void npCommandNode(NPstate* state, int code);

// Handlers.
void npCmdNode(NPstate* state, int code);
void npCmdSample(NPstate* state, int code);
void npCmdDisplay(NPstate* state, int code);
void npCmdProperty(NPstate* state, int code);
void npCmdMove(NPstate* state, int code);

// The two channel commands (4299, 4300) on one node; called by npCmdProperty.
void npCmdChannel(NPstate* state, NPnode* node, int code);
