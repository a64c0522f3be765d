// Pictures: the RGB image a frame is read back into, how the pictures of
// the eyes are put together into the one picture written, and PNG files.
// Capture runs as: draw the eye(s), read each back, compose, write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 8-bit RGB, rows from the top of the picture down, no padding.
struct NPpicture {
    int width;
    int height;
    std::vector<uint8_t> rgb;
};

// One picture out of the eyes' pictures (all of one size): one eye is
// itself, two stand side by side, the left eye on the left. None (an empty
// picture) for no eyes or eyes of different sizes.
NPpicture npPictureCompose(const NPpicture* eyes, int count);

// Writes the picture as an 8-bit RGB PNG at `path`, replacing what is there.
// The file is written whole beside the target under a temporary name,
// flushed to the disk and renamed over it, so a failed write (no space, no
// permission, a folder that is missing) leaves no file or the old one as it
// was. False with `error` set to one line naming the reason.
bool npPngWrite(const std::string& path, const NPpicture& picture, std::string* error);

// Writes the picture as "STEM.png" in `folder`, or "STEM-2.png", "STEM-3.png"
// and so on when that name is taken: it never replaces a file. Written
// whole as npPngWrite writes. True with the name used in `path`.
bool npPngWriteNew(const std::string& folder, const std::string& stem, const NPpicture& picture, std::string* path,
                   std::string* error);

// Reads an 8-bit RGB or RGBA PNG (alpha dropped). False with `error` set
// for a missing file or one that is not such a PNG.
bool npPngRead(const std::string& path, NPpicture* picture, std::string* error);
