// Image files: opening the texture maps and the logo for reading without
// ever blocking, so a pipe or device placed under an image's name is skipped
// instead of hanging the start-up.
#pragma once

#include <cstdio>

// Opens `path` for reading as raw bytes when it is a regular file; none for
// anything else (missing, a folder, a pipe, a device) or when it cannot be read.
FILE* npImageFileOpen(const char* path);
