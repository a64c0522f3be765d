// Movement commands: each motion key sets a rate of the node when pressed
// and clears it when released; the per-frame update does the moving.
#include "scene/commands.h"

namespace {

// One start code and the stop code that follows it: the rate component it
// drives and the sign the start gives it. The stop clears the component only
// while it still has that sign, so letting go of one key does not stop a
// motion the opposite key started meanwhile.
struct NPmotion {
    int start;
    NPfloatXYZ NPnode::*rate;
    float NPfloatXYZ::*axis;
    float sign;
};

constexpr NPmotion kNPmotions[] = {
    {kNPcmdMoveXPos, &NPnode::translate_rate, &NPfloatXYZ::x, 1.0f},
    {kNPcmdMoveXNeg, &NPnode::translate_rate, &NPfloatXYZ::x, -1.0f},
    {kNPcmdMoveYPos, &NPnode::translate_rate, &NPfloatXYZ::y, 1.0f},
    {kNPcmdMoveYNeg, &NPnode::translate_rate, &NPfloatXYZ::y, -1.0f},
    {kNPcmdMoveZPos, &NPnode::translate_rate, &NPfloatXYZ::z, 1.0f},
    {kNPcmdMoveZNeg, &NPnode::translate_rate, &NPfloatXYZ::z, -1.0f},
    {kNPcmdTurnYNeg, &NPnode::rotate_rate, &NPfloatXYZ::y, -1.0f},
    {kNPcmdTurnYPos, &NPnode::rotate_rate, &NPfloatXYZ::y, 1.0f},
    {kNPcmdTurnXPos, &NPnode::rotate_rate, &NPfloatXYZ::x, 1.0f},
    {kNPcmdTurnXNeg, &NPnode::rotate_rate, &NPfloatXYZ::x, -1.0f},
    {kNPcmdTurnZNeg, &NPnode::rotate_rate, &NPfloatXYZ::z, -1.0f},
    {kNPcmdTurnZPos, &NPnode::rotate_rate, &NPfloatXYZ::z, 1.0f},
};

constexpr float kNPmoveStepFactor = 0.25f;
constexpr float kNPscaleStep = 0.003f;

void scaleStart(const NPstate* state, NPnode* node) {
    const float step = state->key_shift ? -kNPscaleStep : kNPscaleStep;
    if (state->axis_x) node->scale_rate.x = step;
    if (state->axis_y) node->scale_rate.y = step;
    if (state->axis_z) node->scale_rate.z = step;
}

}  // namespace

void npCmdMove(NPstate* state, int code) {
    NPnode* node = state->active_node;
    if (!node) return;
    if (code == kNPcmdScale) {
        scaleStart(state, node);
        return;
    }
    if (code == kNPcmdScaleStop) {
        node->scale_rate = {0.0f, 0.0f, 0.0f};
        return;
    }
    for (const NPmotion& motion : kNPmotions) {
        float& component = (node->*motion.rate).*motion.axis;
        if (code == motion.start) {
            const float speed = state->key_shift ? state->move_speed_shift : state->move_speed;
            component = motion.sign * (kNPmoveStepFactor * speed);
            return;
        }
        if (code == motion.start + 1) {
            if (component * motion.sign > 0.0f) component = 0.0f;
            return;
        }
    }
}
