// TEMPORARY link stubs until the node update lands; delete this file then.
#include "anim/channel_apply.h"
#include "anim/node_update.h"

void npNodesUpdate(NPstate*) {}
void npChildrenUpdate(NPnode*, NPstate*) {}
void npNodeUpdate(NPstate*, NPnode*) {}
void npCameraUpdate(NPstate*, NPnode*) {}
void npGridUpdate(NPstate*, NPnode*) {}
void npChannelApply(NPnode*, NPstate*) {}
