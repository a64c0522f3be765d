// Image header reader: width, height and channel count of JPEG, PNG and BMP
// files, read from their headers alone.
#include "io/image_size.h"

#include <cstdint>
#include <cstring>

namespace {

// A short read counts as failure, so a file that ends inside a field is refused instead of
// yielding half-filled bytes.
bool readBytes(FILE* file, unsigned char* out, size_t count) { return fread(out, 1, count, file) == count; }

// End of file comes back as EOF, a negative value that equals no marker prefix, precision or
// component count accepted below, so most callers need no separate test for it.
int readByte(FILE* file) { return fgetc(file); }

// High byte first, as JPEG stores its numbers: the bytes 0x02 0x80 give 640.
bool readU16Big(FILE* file, int* value) {
    unsigned char b[2];
    if (!readBytes(file, b, 2)) return false;
    *value = b[0] << 8 | b[1];
    return true;
}

uint32_t u32Big(const unsigned char* p) {
    // Each byte is widened to unsigned before the shift, because a top byte of 0x80 or more would
    // otherwise reach the sign bit of an int.
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           static_cast<uint32_t>(p[3]);
}

uint32_t u32Little(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Start-of-frame markers: C0 to CF except DHT (C4), JPG (C8) and DAC (CC).
bool isFrameMarker(int marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Expects the file just past the segment length, at the precision byte. The size is stored only
// once every check has passed.
bool jpegFrameRead(FILE* file, NPimageSize* size) {
    int precision = readByte(file);
    int height = 0;
    int width = 0;
    // The operands run left to right and each consumes bytes, so height has to stay before width,
    // the order of the frame header.
    if (precision != 8 || !readU16Big(file, &height) || !readU16Big(file, &width)) return false;
    const int components = readByte(file);
    // This check also bounds the loops below, since h and v have room for three components.
    if (components != 1 && components != 3) return false;

    int h[3];
    int v[3];
    int h_max = 1;
    int v_max = 1;
    for (int i = 0; i < components; ++i) {
        unsigned char component[3];  // id, sampling factors, quantisation table
        if (!readBytes(file, component, 3)) return false;
        // Both factors share one byte, horizontal in the high half: 0x21 means 2 across and 1
        // down.
        h[i] = component[1] >> 4;
        v[i] = component[1] & 15;
        if (h[i] < 1 || h[i] > 4 || v[i] < 1 || v[i] > 4) return false;
        if (h[i] > h_max) h_max = h[i];
        if (v[i] > v_max) v_max = v[i];
    }
    // A second pass, because the largest factors are known only after all components are read.
    // Horizontal factors 2, 1, 1 pass; 3 and 2 together fail, as 3 % 2 is 1.
    for (int i = 0; i < components; ++i)
        if (h_max % h[i] != 0 || v_max % v[i] != 0) return false;

    // A height of 0 would be given later by a DNL segment: refuse it.
    if (width == 0 || height == 0) return false;
    *size = {width, height, components};
    return true;
}

bool jpegSizeRead(FILE* file, NPimageSize* size) {
    // Every turn starts on the 0xFF of a marker and either ends the search or moves past that
    // marker and its segment.
    for (;;) {
        int byte = readByte(file);
        if (byte != 0xFF) return false;
        int marker = readByte(file);
        while (marker == 0xFF) marker = readByte(file);  // fill bytes
        if (marker == EOF) return false;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA) return false;                  // image data before any frame
        int length = 0;
        if (!readU16Big(file, &length) || length < 2) return false;
        if (isFrameMarker(marker)) return jpegFrameRead(file, size);
        // The length includes its own two bytes, already read, so a length of 16 skips 14. A seek
        // beyond the end may succeed, but the next read then gives EOF and the loop ends with
        // false.
        if (fseek(file, length - 2, SEEK_CUR) != 0) return false;
    }
}

bool pngSizeRead(const unsigned char* head, NPimageSize* size) {
    static constexpr unsigned char kChunk[] = {'I', 'H', 'D', 'R'};
    // The first chunk's name follows the 8-byte signature and a 4-byte chunk length, hence offset
    // 12. The caller guarantees 26 bytes, enough for the colour type at offset 25.
    if (memcmp(head + 12, kChunk, 4) != 0) return false;
    const uint32_t width = u32Big(head + 16);
    const uint32_t height = u32Big(head + 20);
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) return false;
    // By colour type: grey, -, RGB, palette, grey and alpha, -, RGBA. A
    // palette may carry alpha, so it counts as four.
    static constexpr int kChannels[] = {1, 0, 3, 4, 2, 0, 4};
    const int colour_type = head[25];
    // The range test has to come first, as it guards the table index; the zero entries refuse
    // types 1 and 5.
    if (colour_type > 6 || kChannels[colour_type] == 0) return false;
    *size = {static_cast<int>(width), static_cast<int>(height), kChannels[colour_type]};
    return true;
}

bool bmpSizeRead(const unsigned char* head, NPimageSize* size) {
    const int32_t width = static_cast<int32_t>(u32Little(head + 18));
    const int32_t height = static_cast<int32_t>(u32Little(head + 22));
    // A negative height marks rows stored from the top down and is reported as positive, -480 as
    // 480. INT32_MIN is excluded because it has no positive counterpart in 32 bits.
    if (width <= 0 || height == 0 || height == INT32_MIN) return false;
    const int bits = head[28] | head[29] << 8;
    *size = {width, height < 0 ? -height : height, bits == 32 ? 4 : 3};
    return true;
}

}  // namespace

// The 30 bytes read up front reach the last field needed from a fixed offset, the BMP bit count at
// 28 and 29.
bool npImageSizeRead(FILE* file, NPimageSize* size) {
    rewind(file);
    unsigned char head[30] = {};
    const size_t got = fread(head, 1, sizeof head, file);
    bool known = false;

    static constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (got >= 2 && head[0] == 0xFF && head[1] == 0xD8) {
        // The read of the head has moved on, so the marker walk is put back to just after the two
        // start bytes.
        fseek(file, 2, SEEK_SET);
        known = jpegSizeRead(file, size);
    } else if (got >= 26 && memcmp(head, kPngSignature, 8) == 0) {
        known = pngSizeRead(head, size);
    } else if (got >= 30 && head[0] == 'B' && head[1] == 'M') {
        known = bmpSizeRead(head, size);
    }
    rewind(file);
    return known;
}
