// Scene key file: the key of an imported scene as JSON beside its node table
// (SCENE.csv and SCENE.key.json), written when the scene is imported or
// saved and read when it is loaded, so labels and legends survive both.
#pragma once

#include <string>
#include <thread>

#include "scene/scene_key.h"
#include "scene/state.h"

// The key file's path for a node table's path: a final ".csv" (any case)
// gives way to ".key.json"; any other name gets ".key.json" added.
std::string npSceneKeyPath(const std::string& table_path);

// The key as JSON text.
std::string npSceneKeyText(const NPsceneKey& key);

// Reads a key from JSON text; false with the reason in `error` when the text
// is not JSON or a field has the wrong type (then `key` is unchanged).
bool npSceneKeyParse(const std::string& text, NPsceneKey* key, std::string* error);

// Writes the key to a temporary file beside `path`, synced; the caller then
// renames it into place with npSceneKeyCommit, so a key is replaced only
// together with its table. Returns the temporary path, or an empty text with
// the reason in `error`.
std::string npSceneKeyStage(const NPsceneKey& key, const std::string& path, std::string* error);
bool npSceneKeyCommit(const std::string& staged, const std::string& path, std::string* error);

// After a node table was loaded from `table_path`: reads the key file beside
// it, if there is one, and makes it the scene's key, printing one line; a
// bad key file is reported and the scene keeps its key. Without a key file
// nothing changes.
void npSceneKeyLoadBeside(NPstate* state, const std::string& table_path);

// The scene's key on its way to the file beside a table being saved: written
// and synced on a thread of its own while the table is synced, named only
// once the table is in place.
struct NPsceneKeySave {
    std::thread thread;
    std::string path;    // the key file; empty when the scene has no key
    std::string staged;  // the synced temporary; empty when it could not be written
    std::string error;   // why not
};

// Starts writing the scene's key, when it has one, for the table being saved
// to `table_path`. The key must stay as it is until npSceneKeySaveFinish.
void npSceneKeySaveStart(const NPstate* state, const std::string& table_path, NPsceneKeySave* save);

// Waits for the key. When the table was stored, puts the key in place beside
// it, printing one line; false when it could not be written (the previous
// key file is then left as it was). When the table was not stored, removes
// the temporary and returns false. True when the scene has no key.
bool npSceneKeySaveFinish(NPstate* state, NPsceneKeySave* save, bool table_stored);
