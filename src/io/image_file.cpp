// Image files: the texture maps and the logo are opened like every other
// file the program reads, only when they are regular files.
#include "io/image_file.h"

#include "io/file_read.h"

FILE* npImageFileOpen(const char* path) { return npRegularFileOpen(path); }
