// Screenshots: the key's request, the name and folder, and writing the
// picture with its console line and status message. Display-free; the
// read-back is in screenshot_gl.cpp.
#include "app/screenshot.h"

#include <cstdio>
#include <cstdlib>

void npScreenshotRequest(NPstate* state, bool) { state->screenshot_request = 1; }

std::string npScreenshotStem(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stem[64];
    std::strftime(stem, sizeof stem, "quor-%Y%m%d-%H%M%S", &local);
    return stem;
}

std::string npScreenshotFolder() {
    const char* folder = std::getenv(kNPscreenshotFolderVariable);
    return folder && *folder ? folder : ".";
}

bool npScreenshotSave(NPstate* state, const NPpicture& picture) {
    std::string path, error;
    if (!npPngWriteNew(npScreenshotFolder(), npScreenshotStem(std::time(nullptr)), picture, &path, &error)) {
        std::printf("Screenshot not written: %s\n", error.c_str());
        npStatusPost(state, "Screenshot not written: %s", error.c_str());
        return false;
    }
    std::printf("Screenshot written: %s (%dx%d)\n", path.c_str(), picture.width, picture.height);
    const size_t slash = path.rfind('/');
    npStatusPost(state, "Screenshot %s", path.c_str() + (slash == std::string::npos ? 0 : slash + 1));
    return true;
}
