// Off-screen GL: EGL on the surfaceless platform, a compatibility-profile
// context (the drawing is fixed-function) and one framebuffer object.
//
// EGL rather than OSMesa: OSMesa is a GL library of its own that exports
// every gl* symbol itself, so one program linking it beside the window's GL
// would call one or the other by link order; EGL contexts are served by the
// same GL dispatch as the window's GLX context.
#include "platform/offscreen_gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>

// Builds a GL context that draws into renderbuffers instead of a window, and keeps in one record
// what must be released later. npOffscreenNew fills the record in order: display, context, size
// limit, framebuffer. A field still at zero or EGL_NO_* means its step was not reached, so a
// failure at any step can go through fail to npOffscreenFree, which undoes only what was made. On
// success the context stays current on the calling thread with the framebuffer bound, so plain GL
// calls land in it.
struct NPoffscreen {
    EGLDisplay display;
    EGLContext context;
    GLuint framebuffer;
    GLuint colour;
    GLuint depth;
    int size_max;
};

namespace {

// Framebuffer objects are past GL 1.1, so they are looked up at run time.
struct NPframebufferCalls {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;
};

template <typename Fn>
bool lookUp(const char* name, Fn* fn) {
    *fn = reinterpret_cast<Fn>(eglGetProcAddress(name));
    return *fn != nullptr;
}

// Stops at the first name not found, which leaves the later pointers null, so the table is usable
// only after true.
bool framebufferCalls(NPframebufferCalls* gl) {
    return lookUp("glGenFramebuffers", &gl->genFramebuffers) && lookUp("glBindFramebuffer", &gl->bindFramebuffer) &&
           lookUp("glDeleteFramebuffers", &gl->deleteFramebuffers) &&
           lookUp("glGenRenderbuffers", &gl->genRenderbuffers) && lookUp("glBindRenderbuffer", &gl->bindRenderbuffer) &&
           lookUp("glDeleteRenderbuffers", &gl->deleteRenderbuffers) &&
           lookUp("glRenderbufferStorage", &gl->renderbufferStorage) &&
           lookUp("glFramebufferRenderbuffer", &gl->framebufferRenderbuffer) &&
           lookUp("glCheckFramebufferStatus", &gl->checkFramebufferStatus);
}

EGLDisplay surfacelessDisplay() {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // An EGL library without this extension takes the same failure path as one without the
    // platform: no display.
    if (!getPlatformDisplay) return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

EGLContext contextNew(EGLDisplay display) {
    // Both attributes replace EGL defaults, which ask for window surfaces and OpenGL ES.
    const EGLint config_wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // eglChooseConfig can succeed with no match, so the count is checked as well.
    if (!eglChooseConfig(display, config_wanted, &config, 1, &configs) || configs < 1) return EGL_NO_CONTEXT;
    const EGLint context_wanted[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                     EGL_NONE};
    return eglCreateContext(display, config, EGL_NO_CONTEXT, context_wanted);
}

// Copies the message, which may sit in the caller's local buffer, and takes over the half-built
// record; the null result is what npOffscreenNew returns.
NPoffscreen* fail(std::string* error, const char* message, NPoffscreen* offscreen) {
    *error = message;
    npOffscreenFree(offscreen);
    return nullptr;
}

}  // namespace

NPoffscreen* npOffscreenNew(int width, int height, std::string* error) {
    auto* offscreen = new NPoffscreen{EGL_NO_DISPLAY, EGL_NO_CONTEXT, 0, 0, 0, 0};
    offscreen->display = surfacelessDisplay();
    if (offscreen->display == EGL_NO_DISPLAY || !eglInitialize(offscreen->display, nullptr, nullptr)) {
        return fail(error, "no off-screen GL: EGL's surfaceless platform is not available (Mesa's EGL)", offscreen);
    }
    // The order matters: eglCreateContext makes a context for the bound API, which is OpenGL ES
    // unless changed. The context is stored before eglMakeCurrent is tried, so a failure there
    // still gets it destroyed.
    if (!eglBindAPI(EGL_OPENGL_API) || (offscreen->context = contextNew(offscreen->display)) == EGL_NO_CONTEXT ||
        !eglMakeCurrent(offscreen->display, EGL_NO_SURFACE, EGL_NO_SURFACE, offscreen->context)) {
        return fail(error, "no off-screen GL: EGL could not make a desktop GL context", offscreen);
    }
    NPframebufferCalls gl{};
    if (!framebufferCalls(&gl)) {
        return fail(error, "no off-screen GL: the renderer has no framebuffer objects", offscreen);
    }

    GLint renderbuffer_max = 0;
    GLint viewport_max[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer_max);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport_max);
    // With a renderbuffer limit of 8192 and viewport limits of 16384 x 16384 this is 8192, and a
    // width of 8193 is refused before anything is allocated.
    offscreen->size_max = std::min({renderbuffer_max, viewport_max[0], viewport_max[1]});
    if (width < 1 || height < 1 || width > offscreen->size_max || height > offscreen->size_max) {
        char line[160];
        std::snprintf(line, sizeof line, "size %dx%d is past this renderer's limit of %dx%d", width, height,
                      offscreen->size_max, offscreen->size_max);
        return fail(error, line, offscreen);
    }

    // Drains errors left by earlier calls, so that the check after the allocation sees only its
    // own.
    while (glGetError() != GL_NO_ERROR) {
    }
    gl.genFramebuffers(1, &offscreen->framebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, offscreen->framebuffer);
    gl.genRenderbuffers(1, &offscreen->colour);
    gl.bindRenderbuffer(GL_RENDERBUFFER, offscreen->colour);
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, offscreen->colour);
    gl.genRenderbuffers(1, &offscreen->depth);
    gl.bindRenderbuffer(GL_RENDERBUFFER, offscreen->depth);
    // Depth and stencil share one packed renderbuffer, hence the combined attachment point below.
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, offscreen->depth);
    // Failed storage shows up as a GL error, an unusable combination of attachments as an
    // incomplete status; either one ends here.
    if (glGetError() != GL_NO_ERROR || gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        char line[160];
        std::snprintf(line, sizeof line, "no memory for a %dx%d picture in the renderer", width, height);
        return fail(error, line, offscreen);
    }
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // A context first made current without a surface has no window size to take its viewport from,
    // so it is set here.
    glViewport(0, 0, width, height);
    return offscreen;
}

void npOffscreenFree(NPoffscreen* offscreen) {
    if (!offscreen) return;
    if (offscreen->context != EGL_NO_CONTEXT) {
        NPframebufferCalls gl{};
        // The framebuffer name is still 0 when creation failed before the objects were made; GL is
        // then left alone, since the context may not be current. Otherwise the context must be
        // current on this thread, as the deletes act on the current one.
        if (offscreen->framebuffer && framebufferCalls(&gl)) {
            gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
            gl.deleteRenderbuffers(1, &offscreen->colour);
            gl.deleteRenderbuffers(1, &offscreen->depth);
            gl.deleteFramebuffers(1, &offscreen->framebuffer);
        }
        // Detached first, because eglDestroyContext puts off destroying a context that is still
        // current.
        eglMakeCurrent(offscreen->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(offscreen->display, offscreen->context);
    }
    if (offscreen->display != EGL_NO_DISPLAY) eglTerminate(offscreen->display);
    delete offscreen;
}

int npOffscreenSizeMax(const NPoffscreen* offscreen) { return offscreen->size_max; }
