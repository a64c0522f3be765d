// Scene key: what an imported scene's values mean. It names the data table
// the scene was made from, the import command line that reproduces the
// mapping, each role's column with its range and scale, the category colours
// of text columns and the label of every record id. The key file beside a
// scene (SCENE.csv and SCENE.key.json) holds it; a scene without one has none.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

enum class NPscale : int { kLinear = 0, kLog = 1 };

struct NPkeyCategory {
    std::string name;
    uint8_t r = 0, g = 0, b = 0;
};

// One mapped role: "tree", "ring", "size", "color", "thickness", "label",
// "id", "lat", "lon", "x" or "y".
struct NPkeyRole {
    std::string role;
    std::string column;           // the column's header
    bool numeric = true;          // false: a text column, drawn by category
    double min = 0.0, max = 0.0;  // the data range the scale spans
    NPscale scale = NPscale::kLinear;
    std::vector<NPkeyCategory> categories;  // text colour roles, first-seen order
};

struct NPsceneKey {
    std::string source;      // the data table's file name
    std::string command;     // the `quor import` line that reproduces the mapping
    std::string record_url;  // record page template with {id}; empty for the default page
    std::string ground;      // image under a lat/lon map frame (equirectangular); empty: the default ground
    std::vector<NPkeyRole> roles;
    std::unordered_map<int, std::string> labels;  // record_id -> label
};

// The role of that name, or none.
inline const NPkeyRole* npSceneKeyRole(const NPsceneKey& key, std::string_view role) {
    for (const NPkeyRole& entry : key.roles) {
        if (entry.role == role) return &entry;
    }
    return nullptr;
}
