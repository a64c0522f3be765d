// TEMPORARY link stubs until the persistence code lands; delete this file then.
#include "io/channel_file.h"
#include "io/file_commands.h"
#include "io/table_file.h"

void npFileSave(NPstate*, const char*) {}
void npFileLoad(NPstate*, const char*) {}
void npFileLoadStream(NPstate*, FILE* file) { if (file) fclose(file); }
std::string npAppDirectoryGet() { return "./"; }
void npCmdFile(int, NPstate*) {}
void npChannelFileLoad(NPstate*) {}
void npChannelParse(const char*, long, NPstate*) {}
float npChannelValue(const NPstate*, int, int) { return 0.0f; }
