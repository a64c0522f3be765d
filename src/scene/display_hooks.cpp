// Display hooks: the process-wide table the window code fills in.
#include "scene/display_hooks.h"

NPdisplayHooks& npDisplayHooks() {
    static NPdisplayHooks hooks{};
    return hooks;
}
