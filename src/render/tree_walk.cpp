// Tree walk: the shared stack of the pin and grid walks. It is process-wide
// scratch so that a frame's draw allocates nothing once the stack has grown;
// that is safe because one walk runs at a time, on the one GUI thread.
#include "render/tree_walk.h"

std::vector<NPdrawFrame>& npDrawStack() {
    static std::vector<NPdrawFrame> stack;
    return stack;
}
