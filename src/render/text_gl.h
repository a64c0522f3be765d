// On-screen text: anti-aliased UTF-8 text from a TrueType font through a
// texture font, drawn in window pixels. A character the font lacks (and any
// malformed byte) is drawn as a box, never skipped and never a crash.
#pragma once

#include <string_view>

struct NPfont;

// The font file the overlay uses (Debian's DejaVu Sans).
constexpr const char* kNPfontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The font at that pixel size, loaded on first use in the current GL context
// and kept; none when the file cannot be read (then the console has one
// "Font not loaded: PATH" line, printed once, and text draws nothing).
NPfont* npFontGet(int pixel_size);

// Width in pixels that npTextDraw advances for text; 0 without a font.
float npTextWidth(NPfont* font, std::string_view utf8);

// Line height, ascender and descender (negative) in pixels; 0 without a font.
float npFontLineHeight(NPfont* font);
float npFontAscender(NPfont* font);

// Draws text with its baseline starting at window pixel (x, y), y counted
// from the bottom, in the current colour, blended over what is there. The
// caller has set a pixel projection (npTextBegin does). Returns the advance.
float npTextDraw(NPfont* font, float x, float y, std::string_view utf8);

// Saves the GL state and sets a projection of width x height window pixels
// with depth, lighting, texture generation and fog off and blending on;
// npTextEnd restores everything. Every text drawing sits between them.
void npTextBegin(int width, int height);
void npTextEnd();

// A filled rectangle in window pixels in the current colour (panel
// backgrounds, legend bars and swatches); only between npTextBegin and End.
void npRectFill(float x0, float y0, float x1, float y1);
