// Where a named table is read from: the current folder's entry is checked
// with stat, which never opens it (so a FIFO there cannot block the search).
#include "io/file_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

#include "scene/status.h"

namespace {

// The current folder with a closing '/', or empty when it cannot be named
// (removed, or too long); then a relative path stays relative.
std::string currentFolder() {
    char folder[PATH_MAX];
    if (!getcwd(folder, sizeof folder)) return std::string();
    std::string text(folder);
    if (text.back() != '/') text += '/';
    return text;
}

}  // namespace

NPfileLookup npFileLookup(const char* name) {
    const std::string program = npAppDirectoryGet();
    if (name[0] == '/') return {name, name};
    struct stat info {};
    const std::string here = currentFolder() + name;
    if (stat(name, &info) == 0) return {here, here};
    const std::string beside = program + name;
    return {beside, here + ", then " + beside};
}

void npFileLookupReport(NPstate* state, const char* name, const NPfileLookup& lookup) {
    std::printf("Cannot open %s (looked for %s)\n", name, lookup.tried.c_str());
    npStatusPost(state, "Cannot open %s", name);
}

std::string npAppDirectoryGet() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    std::string folder = length > 0 && length < static_cast<ssize_t>(sizeof path)
                             ? std::string(path, static_cast<size_t>(length))
                             : std::string();
    const size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? std::string("./") : folder.substr(0, slash + 1);
    std::printf("CWD Path: %s\n", folder.c_str());
    return folder;
}
