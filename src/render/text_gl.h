// On-screen text: anti-aliased UTF-8 text from a TrueType font, rendered by
// FreeType into an atlas texture and drawn in window pixels, white in the
// current colour with a dark halo that keeps it readable over any scene. Text and
// filled rectangles between npTextBegin and npTextEnd are collected and
// drawn in two calls, the fills first and the text over them, so hundreds
// of labels cost two draw calls; npTextFlush draws what was collected so far
// under everything collected after it. A character the font lacks (and any malformed byte) is drawn
// as a box, never skipped and never a crash.
#pragma once

#include <string_view>

struct NPfont;

// The font file the overlay uses (Debian's DejaVu Sans).
constexpr const char* kNPfontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The font at that pixel size, loaded on first use in the current GL context
// and kept; none when the file cannot be read (then the console has one
// "Font not loaded: PATH" line, printed once, and nothing draws text).
NPfont* npFontGet(int pixel_size);

// Width in pixels that npTextDraw advances for text; 0 without a font.
float npTextWidth(NPfont* font, std::string_view utf8);

// Line height and ascender in pixels; 0 without a font.
float npFontLineHeight(NPfont* font);
float npFontAscender(NPfont* font);

// Saves the GL state and sets a projection of width x height pixels over the
// viewport in force (a stereo eye's half of the window shows a whole eye
// image, squeezed where its mode squeezes it), with depth, lighting, texture
// generation and fog off and blending on.
// npTextEnd draws what was collected and restores everything.
void npTextBegin(int width, int height);
void npTextEnd();

// The colour of what is collected next (0 to 1, alpha blends).
void npTextColor(float r, float g, float b, float a);

// Collects text with its baseline starting at window pixel (x, y), y counted
// from the bottom. Returns the advance. Only between npTextBegin and End.
float npTextDraw(NPfont* font, float x, float y, std::string_view utf8);

// Draws what was collected so far, so later fills cover it.
void npTextFlush();

// Collects a filled rectangle in window pixels (panels, legend bars and
// swatches). Only between npTextBegin and End.
void npRectFill(float x0, float y0, float x1, float y1);
