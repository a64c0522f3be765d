// Scene key file: the key as JSON (nlohmann-json, used without exceptions:
// parse errors come back as a discarded value, every field's type is checked
// before it is read, and text that is not UTF-8 is written with
// replacements), staged beside its table and renamed into place.
#include "io/scene_key_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

namespace {

using json = nlohmann::json;

// A missing field counts as success and leaves `*out` untouched, so the caller's default stands.
// Only a field that is present with another type fails.
bool stringField(const json& object, const char* name, std::string* out, std::string* error) {
    const auto it = object.find(name);
    if (it == object.end()) return true;
    if (!it->is_string()) {
        *error = std::string("\"") + name + "\" is not a text";
        return false;
    }
    *out = it->get<std::string>();
    return true;
}

// Fills `role` as it goes, so a false return can leave it half filled; npSceneKeyParse passes a
// local and drops it then. `error` must be empty on entry, because the category check below reads
// it.
bool roleFrom(const json& entry, NPkeyRole* role, std::string* error) {
    if (!entry.is_object()) {
        *error = "a role is not an object";
        return false;
    }
    if (!stringField(entry, "role", &role->role, error) || !stringField(entry, "column", &role->column, error))
        return false;
    if (const auto it = entry.find("numeric"); it != entry.end()) {
        if (!it->is_boolean()) return (*error = "\"numeric\" is not true or false", false);
        role->numeric = it->get<bool>();
    }
    // Whole numbers are accepted too and converted to double. A bound that is absent keeps the
    // value `role` came with.
    for (const char* name : {"min", "max"}) {
        const auto it = entry.find(name);
        if (it == entry.end()) continue;
        if (!it->is_number()) return (*error = std::string("\"") + name + "\" is not a number", false);
        (std::strcmp(name, "min") == 0 ? role->min : role->max) = it->get<double>();
    }
    // Preset so that a role without a scale is read as linear; any other word than the two is
    // refused rather than guessed at.
    std::string scale = "linear";
    if (!stringField(entry, "scale", &scale, error)) return false;
    if (scale != "linear" && scale != "log") return (*error = "\"scale\" is neither linear nor log", false);
    role->scale = scale == "log" ? NPscale::kLog : NPscale::kLinear;
    if (const auto it = entry.find("categories"); it != entry.end()) {
        if (!it->is_array()) return (*error = "\"categories\" is not a list", false);
        for (const json& c : *it) {
            NPkeyCategory category;
            if (!c.is_object() || !stringField(c, "name", &category.name, error)) {
                // An empty error means the entry was no object; otherwise stringField has already
                // given its reason, which must not be overwritten.
                if (error->empty()) *error = "a category is not an object";
                return false;
            }
            const auto rgb = c.find("color");
            // The size is checked before indexing, since reading past the end of a const json
            // array is undefined.
            if (rgb == c.end() || !rgb->is_array() || rgb->size() != 3)
                return (*error = "a category colour is not [r, g, b]", false);
            uint8_t* parts[3] = {&category.r, &category.g, &category.b};
            for (size_t i = 0; i < 3; ++i) {
                const json& v = (*rgb)[i];
                // The range is checked before narrowing to a byte, where 256 would turn into 0. A
                // fraction such as 127.5, or even 255.0, is refused because it is not stored as an
                // integer.
                if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 255)
                    return (*error = "a category colour is not [r, g, b]", false);
                *parts[i] = static_cast<uint8_t>(v.get<int64_t>());
            }
            role->categories.push_back(std::move(category));
        }
    }
    return true;
}

// "out/a.csv" gives "out", "a.csv" gives "." and "/a.csv" gives "/", so the result can always take
// "/" and a name after it.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// write may take only part of the text, so the loop goes on from where it stopped, and a call
// interrupted by a signal is repeated.
bool writeAll(int fd, const std::string& text) {
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t written = write(fd, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

// "out/Scene.CSV" gives "out/Scene.key.json" and "scene.txt" gives "scene.txt.key.json". A path
// that is nothing but ".csv" is too short to be cut and becomes ".csv.key.json".
std::string npSceneKeyPath(const std::string& table_path) {
    std::string path = table_path;
    if (path.size() > 4) {
        std::string tail = path.substr(path.size() - 4);
        // The cast matters for bytes above 127: tolower is undefined for negative values other
        // than EOF.
        for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (tail == ".csv") path.resize(path.size() - 4);
    }
    return path + ".key.json";
}

std::string npSceneKeyText(const NPsceneKey& key) {
    json roles = json::array();
    for (const NPkeyRole& role : key.roles) {
        json entry = {{"role", role.role},       {"column", role.column},
                      {"numeric", role.numeric}, {"min", role.min},
                      {"max", role.max},         {"scale", role.scale == NPscale::kLog ? "log" : "linear"}};
        // An empty list is left out; roleFrom reads a missing one as no categories.
        if (!role.categories.empty()) {
            json categories = json::array();
            for (const NPkeyCategory& c : role.categories)
                categories.push_back({{"name", c.name}, {"color", {c.r, c.g, c.b}}});
            entry["categories"] = std::move(categories);
        }
        roles.push_back(std::move(entry));
    }
    // Labels in record id order, so the same scene writes the same bytes.
    std::vector<std::pair<int, const std::string*>> ordered;
    ordered.reserve(key.labels.size());
    // Pointers spare copying the texts and stay good because `key` is not changed here.
    for (const auto& [id, text] : key.labels) ordered.emplace_back(id, &text);
    std::sort(ordered.begin(), ordered.end());
    json labels = json::object();
    // The json object keeps its names in text order, so "10" stands before "2" in the file.
    for (const auto& [id, text] : ordered) labels[std::to_string(id)] = *text;
    const json document = {{"source", key.source}, {"command", key.command},    {"record_url", key.record_url},
                           {"ground", key.ground}, {"roles", std::move(roles)}, {"labels", std::move(labels)}};
    return document.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
}

// Everything is gathered in a local key and moved to `*key` only after the last check, which is
// what keeps the caller's key whole on failure. Missing fields are no error, so "{}" reads as a
// default key.
bool npSceneKeyParse(const std::string& text, NPsceneKey* key, std::string* error) {
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        *error = "not a JSON object";
        return false;
    }
    NPsceneKey read;
    // roleFrom takes a non-empty error as a reason already given, so an old message must not
    // linger.
    error->clear();
    if (!stringField(document, "source", &read.source, error) ||
        !stringField(document, "command", &read.command, error) ||
        !stringField(document, "record_url", &read.record_url, error) ||
        !stringField(document, "ground", &read.ground, error))
        return false;
    if (const auto it = document.find("roles"); it != document.end()) {
        if (!it->is_array()) return (*error = "\"roles\" is not a list", false);
        for (const json& entry : *it) {
            NPkeyRole role;
            if (!roleFrom(entry, &role, error)) return false;
            read.roles.push_back(std::move(role));
        }
    }
    if (const auto it = document.find("labels"); it != document.end()) {
        if (!it->is_object()) return (*error = "\"labels\" is not an object", false);
        for (const auto& [name, value] : it->items()) {
            int id = 0;
            // The whole name must be one number that fits an int: "12" passes, while "12a", "+12",
            // an empty name and 99999999999 fail. "007" and "7" both mean id 7, and the later one,
            // "7", wins.
            const auto parsed = std::from_chars(name.data(), name.data() + name.size(), id);
            if (parsed.ec != std::errc() || parsed.ptr != name.data() + name.size() || !value.is_string()) {
                *error = "label \"" + name + "\" is not a record id with a text";
                return false;
            }
            read.labels[id] = value.get<std::string>();
        }
    }
    *key = std::move(read);
    return true;
}

std::string npSceneKeyStage(const NPsceneKey& key, const std::string& path, std::string* error) {
    // The text first, so running out of memory leaves no file behind.
    const std::string text = npSceneKeyText(key);
    const size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // For "out/a.key.json" the pattern is "out/.a.key.json.XXXXXX". Staying in the same folder
    // keeps the later rename on one file system, and mkostemp writes the name it chose back into
    // `temp`.
    std::string temp = folderOf(path) + "/." + base + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = path + " cannot be written: " + std::strerror(errno);
        return std::string();
    }
    // The umask can only be read by setting it, hence the second call to restore it. mkostemp
    // creates the file with mode 0600; a mask of 022 makes it 0644 below.
    const mode_t mask = umask(0);
    umask(mask);
    // The sync comes before the path is returned, so npSceneKeyCommit never names a file whose
    // bytes are not yet on the disk.
    const bool stored = fchmod(fd, 0666 & ~mask) == 0 && writeAll(fd, text) && fsync(fd) == 0;
    const int saved_errno = errno;
    // close stands first so that it runs even when storing failed; it may change errno, so the
    // earlier reason was kept.
    if (close(fd) != 0 || !stored) {
        *error = path + " cannot be written: " + std::strerror(stored ? errno : saved_errno);
        unlink(temp.c_str());
        return std::string();
    }
    return temp;
}

// The staged name is gone after either result, renamed or removed, so it must not be used again.
bool npSceneKeyCommit(const std::string& staged, const std::string& path, std::string* error) {
    if (rename(staged.c_str(), path.c_str()) != 0) {
        *error = path + " cannot be written: " + std::strerror(errno);
        unlink(staged.c_str());
        return false;
    }
    return true;
}

void npSceneKeyLoadBeside(NPstate* state, const std::string& table_path) {
    const std::string path = npSceneKeyPath(table_path);
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::ostringstream text;
    text << in.rdbuf();
    NPsceneKey key;
    std::string error;
    if (!npSceneKeyParse(text.str(), &key, &error)) {
        std::printf("Scene key %s not read: %s\n", path.c_str(), error.c_str());
        npStatusPost(state, "Scene key not read: %s", error.c_str());
        return;
    }
    std::printf("Scene key: %s (%zu labels)\n", path.c_str(), key.labels.size());
    // The state owns its key, and the old one goes only after the new one was read. A running
    // npSceneKeySaveStart thread still reads the old key, so this must not happen before
    // npSceneKeySaveFinish.
    delete state->scene_key;
    state->scene_key = new NPsceneKey(std::move(key));
}

// Without a key, `save->path` stays empty, which is how npSceneKeySaveFinish knows there is
// nothing to do. Otherwise the thread writes through `save`, so the struct must neither move nor
// be read until the join, and must not be destroyed before it.
void npSceneKeySaveStart(const NPstate* state, const std::string& table_path, NPsceneKeySave* save) {
    if (!state->scene_key) return;
    save->path = npSceneKeyPath(table_path);
    auto stage = [save, key = state->scene_key] {
        // An exception leaving a thread's function would end the process, so running out of memory
        // is turned into an error text.
        try {
            save->staged = npSceneKeyStage(*key, save->path, &save->error);
        } catch (const std::bad_alloc&) {
            save->error = "out of memory";
        }
    };
    // When no thread can be started the key is staged right here; `save->thread` then stays
    // unjoinable, which npSceneKeySaveFinish allows for.
    try {
        save->thread = std::thread(stage);
    } catch (const std::system_error&) {
        stage();
    }
}

bool npSceneKeySaveFinish(NPstate* state, NPsceneKeySave* save, bool table_stored) {
    // The join comes first because the thread may still be writing `staged` and `error`.
    if (save->thread.joinable()) save->thread.join();
    if (save->path.empty()) return true;
    if (!table_stored) {
        if (!save->staged.empty()) unlink(save->staged.c_str());
        return false;
    }
    // An empty `staged` skips the commit and so keeps the reason staging gave; otherwise
    // npSceneKeyCommit supplies one and removes the temporary itself.
    if (save->staged.empty() || !npSceneKeyCommit(save->staged, save->path, &save->error)) {
        std::printf("Scene key not saved: %s\n", save->error.c_str());
        npStatusPost(state, "Scene key not saved: %s", save->error.c_str());
        return false;
    }
    std::printf("Scene key: %s\n", save->path.c_str());
    return true;
}
