// Window lookup by title through Xlib, on a connection of its own so the
// window toolkit's connection is left alone.
#include "stereo/window_lookup.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <vector>

namespace {

// Frames of window managers nest client windows a few levels deep; deeper
// trees are application widgets, not top-level windows.
constexpr int kSearchDepthMax = 4;

bool titleMatches(Display* display, Window window, const char* title) {
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name) return false;
    const bool match = std::strcmp(name, title) == 0;
    XFree(name);
    return match;
}

// A window can vanish between listing and asking for its name; the default
// handler would end the process for that.
int ignoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

unsigned long npWindowFindByTitle(const char* title) {
    if (!title) return 0;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 0;
    const auto previous_handler = XSetErrorHandler(ignoreError);
    struct Pending {
        Window window;
        int depth;
    };
    std::vector<Pending> pending{{DefaultRootWindow(display), 0}};
    Window found = 0;
    while (!pending.empty() && !found) {
        const Pending next = pending.back();
        pending.pop_back();
        if (next.depth > 0 && titleMatches(display, next.window, title)) {
            found = next.window;
            break;
        }
        if (next.depth == kSearchDepthMax) continue;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, next.window, &root, &parent, &children, &count)) continue;
        for (unsigned i = 0; i < count; ++i) pending.push_back({children[i], next.depth + 1});
        if (children) XFree(children);
    }
    XSync(display, False);
    XSetErrorHandler(previous_handler);
    XCloseDisplay(display);
    return found;
}
