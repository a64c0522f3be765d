// Data map: the constant tables that name, order and type the fields of the
// node record and of the camera, grid and pin records.
#pragma once

#include <cstdint>

struct NPmapEntry {
    int32_t element_id;
    int32_t element_type;
    const char* name;
    const char* description;
};

constexpr int kNPtypeMapCount = 18;
constexpr int kNPnodeMapCount = 48;
constexpr int kNPcameraMapCount = 17;
constexpr int kNPgridMapCount = 5;
constexpr int kNPpinMapCount = 12;

extern const NPmapEntry kNPtypeMap[kNPtypeMapCount];
extern const NPmapEntry kNPnodeMap[kNPnodeMapCount];
extern const NPmapEntry kNPcameraMap[kNPcameraMapCount];
extern const NPmapEntry kNPgridMap[kNPgridMapCount];
extern const NPmapEntry kNPpinMap[kNPpinMapCount];
