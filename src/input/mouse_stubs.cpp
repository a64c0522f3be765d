// TEMPORARY link stubs until the mouse code lands; delete this file then.
#include "input/mouse.h"

void npMouseButton(int, int, int, int) {}
void npMouseMotion(int, int) {}
void npNodeActivate(NPstate*, NPnode*) {}
void npCameraOrbitSet(NPstate*) {}
void npCameraSteer(NPnode*, NPstate*) {}
void npCameraOrbit(NPnode*, NPstate*) {}
void npNodeDrag(NPnode*, NPstate*) {}
