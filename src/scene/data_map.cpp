// Data map: the five constant tables that name, order and type the fields of
// the node record and of the camera, grid and pin records. The node table
// header is generated from kNPnodeMap, so its order is the file's column order.
#include "scene/data_map.h"

// Element type codes used by the maps. 8 (one-byte flag) and 15 (node
// reference) have no entry of their own in kNPtypeMap.
namespace {
// Carried by color_fade, hide, freeze and the grid's overlay. It differs from code 9, the
// "boolean" row of kNPtypeMap, and from the node's selected field, which is typed as a full int.
constexpr int32_t kFlag = 8;
// Codes 13 and 14 are the plain C int and float rows of kNPtypeMap. The GLint and GLfloat rows
// have codes of their own, 30 and 31, which no field table here uses.
constexpr int32_t kInt = 13;
constexpr int32_t kFloat = 14;
// Marks parent_id and child_list_id. Despite its name, child_list_id is no number: the tree walks
// index it as an array of child node pointers, so its raw value means nothing outside the running
// process.
constexpr int32_t kRef = 15;
// Three flags, one for each axis. Code 17 is the neighbouring type with an added angle, so the two
// must not be swapped.
constexpr int32_t kBoolXYZ = 16;
constexpr int32_t kIntXYZ = 18;
constexpr int32_t kFloatXYZ = 21;
// Four floats, the fourth an angle; only the pin's rotate_tex uses it.
constexpr int32_t kFloatXYZA = 22;
// Also four floats, but the fourth is a scaler and not an angle, hence a code apart from 22. Only
// the node's rotate_vec uses it.
constexpr int32_t kFloatXYZS = 23;
constexpr int32_t kUbyteRGBA = 25;
}  // namespace

// Rows are not sorted by code, so a type has to be found by comparing codes and not by indexing:
// code 13 sits at index 6. A search for 8 or 15 finds no row, and a caller has to deal with those
// two itself. Type codes stay below 32, where the field ids begin, so the two kinds of number
// never collide. In this and the other tables, a count larger than the rows given compiles and
// leaves zeroed entries at the end, so change the count together with the rows.
const NPmapEntry kNPtypeMap[kNPtypeMapCount] = {
    {28, 28, "GLboolean", "openGL boolean"},
    {29, 29, "GLubyte", "openGL ubyte"},
    {30, 30, "GLint", "openGL int"},
    {31, 31, "GLfloat", "openGL float"},
    {9, 9, "boolean", "C boolean"},
    {10, 10, "ubyte", "C ubyte"},
    {13, 13, "int", "C int"},
    {14, 14, "float", "openGL float"},
    {22, 22, "NPfloatXYZA", "openGL float x,y,z,angle"},
    {23, 23, "NPfloatXYZS", "openGL x,y,z,scaler"},
    {27, 27, "NPfloatRGBA", "openGL float r,g,b,a"},
    {26, 26, "NPfloatRGB", "openGL float r,g,b"},
    {18, 18, "NPintXYZ", "C int x,y,z"},
    {25, 25, "NPubyteRGBA", "openGL ubyte r,g,b,a"},
    {17, 17, "NPboolXYZS", "openGL boolean angle,x,y,z"},
    {16, 16, "NPboolXYZ", "openGL boolean x,y,z"},
    {20, 20, "NPfloatXY", "openGL float x,y"},
    {21, 21, "NPfloatXYZ", "openGL float x,y,z"},
};

// Ids run without a gap from 32 to 78, then jump to 110 for size. Index = id - 32 therefore holds
// for every row but the last: ratio, id 58, is at index 26, while size is at index 47 and not 78.
// Moving or inserting a row shifts the file's columns after it.
const NPmapEntry kNPnodeMap[kNPnodeMapCount] = {
    {32, kInt, "id", "node ID"},
    {33, kInt, "type", "node type"},
    {34, kInt, "data", "node type specific data"},
    {35, kInt, "selected", "node currently selected"},
    {36, kRef, "parent_id", "parent node in a data tree"},
    {37, kInt, "branch_level", "branch depth on tree, 0 is root node"},
    {38, kRef, "child_list_id", "list ID of attached child nodes"},
    {39, kInt, "child_index", "specifies the current child"},
    {40, kInt, "child_count", "current number of children"},
    {41, kIntXYZ, "channel", "channel to use for x,y,z points"},
    {42, kIntXYZ, "channel_index", "last updated channel index"},
    {43, kIntXYZ, "average", "averaging type applied to data"},
    {44, kIntXYZ, "interval", "the interval to be averaged"},
    {45, kFloatXYZS, "rotate_vec", "rotation unit vector"},
    {46, kFloatXYZ, "scale", "scale node XYZ"},
    {47, kFloatXYZ, "translate", "position relative to parent node"},
    {48, kFloatXYZ, "origin", "origin relative to parent origin"},
    {49, kFloatXYZ, "rotate_rate", "angular velocity"},
    {50, kFloatXYZ, "rotate", "orienation such as heading, tilt, roll"},
    {51, kFloatXYZ, "scale_rate", "scale rate"},
    {52, kFloatXYZ, "translate_rate", "velocity vector"},
    {53, kFloatXYZ, "translate_vec", "user defined vector"},
    {54, kInt, "shader", "wire, flat, gouraud, phong"},
    {55, kInt, "geometry", "cube, sphere, pin, FFT mesh, etc"},
    {56, kFloat, "line_width", "draws lines, zero for off"},
    {57, kFloat, "point_size", "draws dots, zero for off"},
    {58, kFloat, "ratio", "geometry ratio, ie torus inner radius"},
    {59, kInt, "color_index", "specifies the color from the palette"},
    {60, kUbyteRGBA, "color", "color assigned to new data"},
    {61, kFlag, "color_fade", "fades older data points using alpha channel"},
    {62, kInt, "texture_id", "GL texture ID"},
    {63, kFlag, "hide", "hide the node, data stays active"},
    {64, kFlag, "freeze", "freezes data and physics updates"},
    {65, kInt, "topo", "topography, cube, sphere, torus, etc"},
    {66, kInt, "facet", "topo face number"},
    {67, kBoolXYZ, "auto_zoom", "scales node to fit screen"},
    {68, kBoolXYZ, "trigger_hi", "trigger if limit hit"},
    {69, kBoolXYZ, "trigger_lo", "triggers are multipurpose"},
    {70, kFloatXYZ, "limit_hi", "trigger if value exceeded"},
    {71, kFloatXYZ, "limit_lo", "trigger if less then value"},
    {72, kFloatXYZ, "proximity", "distance used for collision detection"},
    {73, kBoolXYZ, "proximity_mode", "used for collision engine"},
    {74, kIntXYZ, "segments", "grid segment count"},
    {75, kInt, "value", "user defined value"},
    {76, kInt, "format_id", "translates values, used for labels"},
    {77, kInt, "table_id", "location of the records source table"},
    {78, kInt, "record_id", "record ID in the source table"},
    {110, kInt, "size", "node size in bytes"},
};

// The kind maps give each field the type code of its stored form: integers
// 13, floats 14, the grid's cell lengths as their map type 18.
const NPmapEntry kNPcameraMap[kNPcameraMapCount] = {
    {32, kInt, "id", "node ID"},
    {33, kInt, "type", "node type"},
    {79, kInt, "format", "320p, 480i, 720p, 4K full app"},
    {80, kInt, "interlaced", "interlaced field order"},
    {81, kInt, "stereo", "stereoscopic 3D"},
    {82, kFloat, "aspect_ratio", "1.0, 1.333, 1.777, 1.85, 2.25... "},
    {83, kFloat, "fps", "15, 24, 29.97, 30, 59.94, 60, 119.88"},
    {84, kInt, "color_space", "8, 12bit, YUV, RGBA, XYZ, CMYK..."},
    {85, kInt, "width", "res in pixels"},
    {86, kInt, "height", "res in pixels"},
    {87, kFloat, "fov", "FOV 35mm, 70mm..."},
    {88, kFloat, "clip_near", "camera near clipping plane"},
    {89, kFloat, "clip_far", "camera far clipping plane"},
    {90, kFloat, "aperture", "F stop"},
    {91, kFloat, "exposure", "in seconds"},
    {92, kInt, "sensor_type", "3CCD, Debayer pattern..."},
    {110, kInt, "size", "data size in bytes"},
};

// Ids 32, 33, 74 and 110 are the node table's own, with the same names and types; only 93 is new
// here. A field shared between tables keeps one id, so an id means the same field in each of them.
const NPmapEntry kNPgridMap[kNPgridMapCount] = {
    {32, kInt, "id", "node ID"},
    {33, kInt, "type", "node type"},
    {74, kIntXYZ, "segments", "number of grid segments"},
    {93, kFlag, "overlay", "overlays relative to screen coord"},
    {110, kInt, "size", "node size in bytes"},
};

// New ids continue from the grid's 93: the node table holds 32 to 78, the camera adds 79 to 92,
// the grid 93 and the pin 94 to 102. A new field needs an id outside these runs and other than
// 110, which closes each of the four field tables as size.
const NPmapEntry kNPpinMap[kNPpinMapCount] = {
    {32, kInt, "id", "node ID"},
    {33, kInt, "type", "node type"},
    {94, kFloat, "inner_radius", "inner radius of the toroid"},
    {95, kFloat, "outer_radius", "outer radius of the toroid"},
    {96, kInt, "radius_ratio_index", "sorts pre-loaded GPU toriods"},
    {97, kInt, "screen_size_index", "same as above for detail level"},
    {98, kInt, "slices", "calculated from radiusRatioIndex"},
    {99, kInt, "stacks", "and from the screenSizeIndex"},
    {100, kFloatXYZ, "translate_tex", "offsets texture origin"},
    {101, kFloatXYZ, "scale_tex", "scales the texture"},
    {102, kFloatXYZA, "rotate_tex", "orientation of the texture map"},
    {110, kInt, "size", "node size in bytes"},
};
