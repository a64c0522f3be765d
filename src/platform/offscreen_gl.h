// Off-screen GL: a drawing context with no window and no display server, for
// rendering pictures and films in batch. It is an EGL context on Mesa's
// surfaceless platform with a framebuffer object of the picture's size, so
// the program's own GL calls (through the same GL library as the window)
// draw into it unchanged.
#pragma once

#include <string>

struct NPoffscreen;

// Creates the context and a colour (8 bits a channel) and depth (24 bits)
// framebuffer of width x height, both current. None, with `error` set to one
// line without a newline, when EGL or its surfaceless platform is missing,
// no context can be made, the size is below 1 or past the renderer's limit
// (`error` names the limit), or the framebuffer cannot be allocated.
NPoffscreen* npOffscreenNew(int width, int height, std::string* error);

// Releases the framebuffer and the context; none is accepted.
void npOffscreenFree(NPoffscreen* offscreen);

// The largest width and height the renderer accepts (renderbuffer and
// viewport limits, the smaller of the two).
int npOffscreenSizeMax(const NPoffscreen* offscreen);
