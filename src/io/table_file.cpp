// Node table files: saving the scene as a node table without ever putting
// the previous file at risk (through save_file), loading a table from a
// regular file no larger than the largest table the store can hold, and the
// program's directory.
#include "io/table_file.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "io/data_import.h"
#include "io/file_path.h"
#include "io/file_read.h"
#include "io/save_file.h"
#include "io/scene_key_file.h"
#include "io/table_columns.h"
#include "io/table_reader.h"
#include "io/table_stream.h"
#include "io/table_writer.h"
#include "io/text_buffer.h"
#include "scene/status.h"

namespace {

// Bytes of a saved file echoed back on the console.
constexpr int kReadBackMax = 79;

void reportStoreFailure() {
    std::printf("Failed to store file: %s\n", std::strerror(errno));
    std::printf("err 4286 - file close failed, returned: %d\n", -1);
    std::printf("err 4217 - file close failed, return: %d\n", -1);
}

// How writing the table into the save ended: the bytes written, or why not.
struct TableWritten {
    enum { kWritten, kNoMemory, kWriteFailed } end = kWritten;
    size_t length = 0;
    int error = 0;  // errno of a failed write
};

// A target rewritten in place is written whole, once its length is known.
TableWritten tableWriteWhole(NPstate* state, NPsaveFile* save) {
    NPtextBuffer buffer{};
    TableWritten written;
    written.length = npMapWrite(state, &buffer);
    if (written.length == 0) {
        written.end = TableWritten::kNoMemory;
    } else if (!npSaveWrite(save, buffer.data, written.length)) {
        written = {TableWritten::kWriteFailed, 0, errno};
    }
    npTextBufferFree(&buffer);
    return written;
}

// A new file takes each slice as soon as it is formatted, so the disk works
// while the rest of the table is formatted.
TableWritten tableWriteStreamed(NPstate* state, NPsaveFile* save) {
    int error = 0;
    const NPtableStreamResult result =
        npMapWriteStream(state, npTableStreamOptions(), [&](const char* data, size_t length) {
            if (npSaveAppend(save, data, length)) return true;
            error = errno;
            return false;
        });
    switch (result.end) {
        case NPtableStreamEnd::kDone: return {TableWritten::kWritten, result.length, 0};
        case NPtableStreamEnd::kNoMemory: return {TableWritten::kNoMemory, 0, 0};
        case NPtableStreamEnd::kSinkRefused: break;
    }
    return {TableWritten::kWriteFailed, 0, error};
}

// Formats the scene and writes it through the open save, with the console
// lines of each step and the status post of its outcome. True when the table
// was stored.
bool saveTable(NPstate* state, NPsaveFile* save, const char* name) {
    std::printf("Processing...\n");
    const TableWritten written = save->in_place ? tableWriteWhole(state, save) : tableWriteStreamed(state, save);
    if (written.end == TableWritten::kNoMemory) {
        std::printf("4214 error - malloc failed, cannot write file\n");
        npStatusPost(state, "could not save %s: out of memory", name);
        return false;
    }
    std::printf("Writing...\n");
    bool stored = false;
    if (written.end == TableWritten::kWriteFailed) {
        // The target has received nothing: the old file stays as it was.
        std::printf("Failed to write file: %s\n", std::strerror(written.error));
        std::printf("err 4216 - file write failure, zero bytes written\n");
        npStatusPost(state, "could not save %s: %s", name, std::strerror(written.error));
    } else {
        std::printf("Bytes Written: %ld\n", static_cast<long>(written.length));
        char head[kReadBackMax];
        const ssize_t got = pread(save->fd, head, sizeof head, 0);
        if (got <= 0) std::printf("err 4218 - file read failure, returned: %d\n", static_cast<int>(got));
        std::printf("File Contents:\n");
        if (got > 0) std::fwrite(head, 1, static_cast<size_t>(got), stdout);
        std::printf("\n");
        NPsceneKeySave key;
        npSceneKeySaveStart(state, save->target, &key);
        stored = npSaveCommit(save);
        if (!stored) {
            npStatusPost(state, "could not save %s: %s", name, std::strerror(errno));
            reportStoreFailure();
        } else {
            npStatusPost(state, "saved %s, %d nodes", name, state->node_count);
        }
        stored = npSceneKeySaveFinish(state, &key, stored) && stored;
    }
    std::printf("Done\n\n");
    return stored;
}

// Reads an open table file whole, closes it and merges it into the scene: a
// node table with its key file, or a data table through the import (which
// posts its own status). `path` names the file in console lines, `name` on
// the status line.
void loadFromFile(NPstate* state, FILE* file, const std::string& path, const char* zero_bytes_line, const char* name) {
    static const NPfileLimit kTableLimit = {
        kNPtableFileMax, "err 4289 - file too large, not read: %s is larger than the largest node table (%llu bytes)\n",
        "err 4285 - malloc failed, cannot write file"};
    std::printf("Reading File...\n");
    NPtextBuffer buffer{};
    if (!npFileReadWhole(file, path.c_str(), kTableLimit, &buffer)) {
        npStatusPost(state, "could not read %s", name);
        return;
    }
    std::printf("Bytes Read: %ld\n", static_cast<long>(buffer.length));
    const int closed = std::fclose(file);
    if (closed != 0) std::printf("err 4286 - file close failed, returned: %d\n", closed);
    if (buffer.length > 0) {
        std::printf("Loading File\n");
        const bool data_table = npDataTableIs(buffer.data, buffer.length);
        int left_out = 0;
        if (data_table) {
            npDataImportText(state, path, buffer.data, buffer.length);
        } else {
            left_out = npMapRead(state, buffer.data, buffer.length, path.c_str());
            npSceneKeyLoadBeside(state, path);
        }
        std::printf("Done\n\n");
        if (left_out > 0) {
            npStatusPost(state, "loaded %s, %d nodes; %d rows left out: the node store is full", name,
                         state->load_count, left_out);
        } else if (!data_table) {
            npStatusPost(state, "loaded %s, %d nodes", name, state->load_count);
        }
    } else {
        std::printf("%s", zero_bytes_line);
        npStatusPost(state, "%s is empty: nothing loaded", name);
    }
    npTextBufferFree(&buffer);
}

}  // namespace

bool npFileSave(NPstate* state, const char* name) {
    std::printf("\nSave File: %s\n", name);
    NPsaveFile save;
    std::string why;
    bool stored = false;
    if (npSaveOpen(&save, name, &why)) {
        stored = saveTable(state, &save, name);
    } else {
        std::printf("Failed to open/create file: %s\n", why.c_str());
        std::printf("err 4215 - file open failed, cannot write file\n");
        npStatusPost(state, "could not save %s: %s", name, why.c_str());
    }
    npSaveClose(&save);
    return stored;
}

void npFileLoad(NPstate* state, const char* name) {
    const NPfileLookup lookup = npFileLookup(name);
    const std::string& path = lookup.path;
    std::printf("\nOpen File: %s\n", path.c_str());
    const char* why = nullptr;
    FILE* file = npRegularFileOpen(path.c_str(), &why);
    if (!file) {
        std::printf("Failed to open/create file: %s\n", why);
        std::printf("err 4288 - cannot open file \n");
        npFileLookupReport(state, name, lookup);
        return;
    }
    loadFromFile(state, file, path, "err 4287 - zero bytes read\n", name);
}

void npFileLoadStream(NPstate* state, FILE* file) {
    if (!file) {
        std::printf("err 4298 - cannot open file \n");
        npStatusPost(state, "no table opened");
        return;
    }
    loadFromFile(state, file, npFileNameOf(file), "err 4297 - zero bytes read\n", "the chosen table");
}
