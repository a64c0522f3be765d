// Data import: a data table made into pin trees of the scene by a mapping.
// Long tables give one tree per distinct value of the tree column (one per
// row without it) and one ring per row, in ring-column order; wide tables
// (--rings) give one tree per row and one ring per listed column. Positions
// come from lat/lon on the earth map frame, from x/y fitted to the grid, or
// from the program's own pin placement.
#pragma once

#include <string>
#include <vector>

#include "io/data_mapping.h"
#include "scene/scene_key.h"
#include "scene/state.h"

// The earth under a lat/lon frame: Debian's xplanet-images, 2048 x 1024,
// equirectangular (longitude -180 to 180 left to right, latitude 90 to -90
// top to bottom).
constexpr const char* kNPearthImage = "/usr/share/xplanet/images/earth.jpg";

// Cells of the lat/lon frame: the main grid becomes 12 x 6 cells of 30
// degrees, 360 units wide and 180 deep, longitude along x, latitude along y.
constexpr int kNPgeoCellsX = 12, kNPgeoCellsY = 6;

// Imports the table into the scene. Everything that can refuse the import
// (a missing column, roles that do not go together, more trees or nodes than
// the store has room for) is checked before the first node is made: then it
// returns false with one line in `error` and the scene is as it was. On
// success `key` describes the mapping and `notes` holds one line for each
// kind of value read as missing and for rows left out of full trees; the
// table's text and cells are released before the first node is made (its
// names, source and notes stay), so the table and the new nodes never take
// memory at once.
bool npDataImport(NPstate* state, NPdataTable* table, const NPdataMapping& mapping, const std::string& output,
                  NPsceneKey* key, std::vector<std::string>* notes, std::string* error);

// True when the text's first line is not a node table's header (a data
// table): node tables begin with "id,type," or, in the old layout, a line break.
bool npDataTableIs(const char* text, size_t length);

// Imports a data table read by the program (its command line, the open
// dialog) with the automatic mapping, printing the mapping as the command
// line that reproduces it, every note and, on failure, the one error line;
// the key becomes the scene's. `path` is where the table was read from.
bool npDataImportText(NPstate* state, const std::string& path, const char* text, size_t length);
