// Scene key file: the key of an imported scene as JSON beside its node table
// (SCENE.csv and SCENE.key.json), written when the scene is imported or
// saved and read when it is loaded, so labels and legends survive both.
#pragma once

#include <string>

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

// After the scene was saved to `table_path`: writes the scene's key beside
// it, when the scene has one, printing one line. False when it has one and it
// could not be written (the previous key file is then left as it was).
bool npSceneKeySaveBeside(NPstate* state, const std::string& table_path);
