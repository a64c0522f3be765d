// Safe saving: the bytes of a new file go to an unnamed file in the target's
// folder, which is given a name and renamed over the target only once it is
// complete and synced, so neither a failed write nor a crash leaves a cut
// file or a named temporary behind. Saves go only over regular files the
// user may write; a file size limit ends a save with an error, never the
// process.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

struct NPsaveFile {
    int fd = -1;                           // where the bytes are written
    int folder_fd = -1;                    // the target's folder
    std::string target;                    // the file the name leads to, through symbolic links
    std::string base;                      // the target's name in its folder
    std::string temp;                      // a named temporary in the folder, to remove unless renamed
    bool in_place = false;                 // the folder cannot be written: the target itself is rewritten
    off_t appended = 0;                    // bytes npSaveAppend has written
    struct sigaction file_size_action {};  // SIGXFSZ as it was before the save
};

// Gets ready to save `name` (relative to the working directory; through
// symbolic links, the file they lead to is replaced and the links kept).
// From here until npSaveClose a file size limit makes writes fail with
// EFBIG instead of ending the process, whatever SIGXFSZ was set to. False,
// with `*why` the reason and nothing created or changed, when the target
// exists but is not a regular file (a device, a pipe, a folder), when the
// user may not write it, or when nothing can be created in its folder. A
// writable target in a folder the user may not write is rewritten in place
// (see npSaveWrite). npSaveClose must follow, whatever the result.
bool npSaveOpen(NPsaveFile* save, const char* name, std::string* why);

// Writes all of `data`. In place, the space and the size limit are checked
// before the first byte changes, so only a crash during the write itself can
// leave the old file cut. False, with errno set, on any failure.
bool npSaveWrite(NPsaveFile* save, const char* data, size_t length);

// Writes `data` after what was appended before, into a new file (never one
// rewritten in place, which must be written whole), and starts putting it on
// the disk at once, so the commit's sync waits only for the last bytes.
// False, with errno set, on any failure.
bool npSaveAppend(NPsaveFile* save, const char* data, size_t length);

// Syncs the new file and puts it in place of the target (with the old file's
// permission bits and, where allowed, its owner). False, with errno set and
// the target as it was, when a step fails.
bool npSaveCommit(NPsaveFile* save);

// Closes everything, removes whatever was not put in place and gives SIGXFSZ
// its earlier action back.
void npSaveClose(NPsaveFile* save);
