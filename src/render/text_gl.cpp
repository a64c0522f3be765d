// On-screen text: one FreeType face per pixel size; each glyph rendered once
// into memory; each distinct string composed once from its glyphs, with a
// dark halo, into a shelf-packed atlas texture; and one vertex batch per npTextBegin/End that
// draws every string as one textured quad and every fill as one plain quad.
// A quad per string, trimmed to its glyphs, keeps software GL fast: its cost
// goes with the pixels drawn, and textured pixels cost twice plain ones.
//
// Sections: glyphs, atlas and strings, batch, public functions.
#include "render/text_gl.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "overlay/utf8.h"

namespace {

constexpr int kNPatlasSize = 1024;  // pixels a side: some thousands of strings at overlay sizes
constexpr int kNPatlasPad = 1;      // empty pixels around each string, so sampling never bleeds
constexpr int kNPhalo = 1;          // pixels of dark halo around every glyph
constexpr int kNPhaloAlpha = 190;   // its opacity, of 255

// A glyph as FreeType rendered it: coverage rows, top row first.
struct NPglyph {
    std::vector<unsigned char> coverage;
    int width = 0, rows = 0, left = 0, top = 0;  // bitmap size and offset from the pen, y up
    float advance = 0;
    bool present = false;  // false: the font lacks it, drawn as a box
};

// A string's place in the atlas and its quad relative to the pen.
struct NPtextImage {
    float u0, v0, u1, v1;
    int width, height;  // pixels
    int below, left;    // how far the image reaches under the baseline and left of the pen
    float advance;
};

struct NPvertex {
    float x, y, u, v;
    unsigned char rgba[4];
};

// Lets the string table be searched with a string_view, so that looking up
// a label drawn before makes no copy of it.
struct NPtextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace

struct NPfont {
    FT_Face face = nullptr;
    int pixel_size = 0;
    float line_height = 0, ascender = 0;
    GLuint texture = 0;
    int shelf_x = 0, shelf_y = 0, shelf_h = 0;  // the atlas packing cursor
    std::unordered_map<char32_t, NPglyph> glyphs;
    std::unordered_map<std::string, NPtextImage, NPtextHash, std::equal_to<>> strings;
};

namespace {

// ---------------------------------------------------------------------------
// Glyphs
// ---------------------------------------------------------------------------

FT_Library npFreeType() {
    static FT_Library library = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    return library;
}

// A missing glyph: an outlined box a little narrower than its advance, from
// the baseline to about the cap height.
NPglyph npBoxGlyph(const NPfont* font) {
    const int size = font->pixel_size;
    NPglyph box;
    box.width = std::max(3, static_cast<int>(std::lround(0.4 * size)));
    box.rows = std::max(3, static_cast<int>(std::lround(0.72 * size)));
    box.left = static_cast<int>(std::lround(0.1 * size));
    box.top = box.rows;
    box.advance = std::round(0.6f * static_cast<float>(size));
    const int line = std::max(1, static_cast<int>(std::lround(size / 14.0)));
    box.coverage.assign(static_cast<size_t>(box.width) * box.rows, 0);
    for (int r = 0; r < box.rows; ++r)
        for (int c = 0; c < box.width; ++c)
            if (r < line || r >= box.rows - line || c < line || c >= box.width - line)
                box.coverage[static_cast<size_t>(r) * box.width + c] = 255;
    return box;
}

const NPglyph& npGlyphGet(NPfont* font, char32_t code) {
    const auto found = font->glyphs.find(code);
    if (found != font->glyphs.end()) return found->second;
    NPglyph glyph = npBoxGlyph(font);
    const FT_UInt index = code == kNPutf8Invalid ? 0 : FT_Get_Char_Index(font->face, static_cast<FT_ULong>(code));
    if (index != 0 && FT_Load_Glyph(font->face, index, FT_LOAD_RENDER) == 0 &&
        font->face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        const FT_GlyphSlot slot = font->face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph = NPglyph{};
        glyph.present = true;
        glyph.width = static_cast<int>(bitmap.width);
        glyph.rows = static_cast<int>(bitmap.rows);
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.advance = static_cast<float>(slot->advance.x) / 64.0f;
        glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.rows);
        for (int r = 0; r < glyph.rows; ++r)
            for (int c = 0; c < glyph.width; ++c)
                glyph.coverage[static_cast<size_t>(r) * glyph.width + c] = bitmap.buffer[r * bitmap.pitch + c];
    }
    return font->glyphs.emplace(code, std::move(glyph)).first->second;
}

// ---------------------------------------------------------------------------
// Atlas and strings
// ---------------------------------------------------------------------------

// Reserves a w x h block of the atlas; false when it is full.
bool npAtlasPlace(NPfont* font, int w, int h, int* x, int* y) {
    if (w + 2 * kNPatlasPad > kNPatlasSize || h + 2 * kNPatlasPad > kNPatlasSize) return false;
    if (font->shelf_x + w + 2 * kNPatlasPad > kNPatlasSize) {
        font->shelf_x = 0;
        font->shelf_y += font->shelf_h;
        font->shelf_h = 0;
    }
    if (font->shelf_y + h + 2 * kNPatlasPad > kNPatlasSize) return false;
    *x = font->shelf_x + kNPatlasPad;
    *y = font->shelf_y + kNPatlasPad;
    font->shelf_x += w + 2 * kNPatlasPad;
    font->shelf_h = std::max(font->shelf_h, h + 2 * kNPatlasPad);
    return true;
}

// Copies an image into the atlas, leaving the caller's texture binding and
// unpacking state as they were (text is measured outside npTextBegin too).
void npAtlasUpload(const NPfont* font, int x, int y, int w, int h, const unsigned char* texels) {
    GLint bound = 0, alignment = 4, row_length = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &row_length);
    glBindTexture(GL_TEXTURE_2D, font->texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, texels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, row_length);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

void npBatchDraw();

// The atlas image of a string, composed and uploaded on first use. A full
// atlas is drawn out (the batch may use it) and started afresh.
const NPtextImage& npTextImage(NPfont* font, std::string_view text) {
    const auto found = font->strings.find(text);
    if (found != font->strings.end()) return found->second;

    // The image spans the glyphs' own extent, plus a halo pixel on each side.
    const std::vector<char32_t> codes = npUtf8Decode(text);
    float pen = 0;
    int left = 0, right = 0, top = 0, bottom = 0;
    for (const char32_t code : codes) {
        const NPglyph& g = npGlyphGet(font, code);
        if (g.width > 0 && g.rows > 0) {
            const int x0 = static_cast<int>(std::lround(pen)) + g.left;
            left = std::min(left, x0);
            right = std::max(right, x0 + g.width);
            top = std::max(top, g.top);
            bottom = std::max(bottom, g.rows - g.top);
        }
        pen += g.advance;
    }
    const int halo = kNPhalo;
    const int width = right - left + 2 * halo, height = top + bottom + 2 * halo;
    // Coverage of the glyphs, then white where they are and a dark halo
    // around them, so text reads over any scene without a panel under it.
    std::vector<unsigned char> cover(static_cast<size_t>(width) * height, 0);
    pen = 0;
    for (const char32_t code : codes) {
        const NPglyph& g = npGlyphGet(font, code);
        const int x0 = static_cast<int>(std::lround(pen)) + g.left - left + halo;
        for (int r = 0; r < g.rows; ++r) {
            const int row = top - g.top + r + halo;  // image rows run down from the top
            for (int c = 0; c < g.width; ++c) {
                unsigned char& a = cover[static_cast<size_t>(row) * width + x0 + c];
                a = std::max(a, g.coverage[static_cast<size_t>(r) * g.width + c]);
            }
        }
        pen += g.advance;
    }
    // Luminance and alpha, premultiplied: the luminance is the glyph's own
    // coverage (white) and the alpha adds the dark halo around it.
    std::vector<unsigned char> texels(static_cast<size_t>(width) * height * 2, 0);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            int near = 0;  // the strongest coverage within the halo
            for (int dr = -halo; dr <= halo; ++dr)
                for (int dc = -halo; dc <= halo; ++dc) {
                    const int r = row + dr, c = col + dc;
                    if (r >= 0 && r < height && c >= 0 && c < width)
                        near = std::max<int>(near, cover[static_cast<size_t>(r) * width + c]);
                }
            const int a = cover[static_cast<size_t>(row) * width + col];
            unsigned char* p = &texels[(static_cast<size_t>(row) * width + col) * 2];
            // Glyph over halo: white where covered, black halo behind.
            const int halo_alpha = near * kNPhaloAlpha / 255;
            p[0] = static_cast<unsigned char>(a);
            p[1] = static_cast<unsigned char>(a + halo_alpha * (255 - a) / 255);
        }

    int x = 0, y = 0;
    if (!npAtlasPlace(font, width, height, &x, &y)) {
        npBatchDraw();
        font->strings.clear();
        font->shelf_x = font->shelf_y = font->shelf_h = 0;
        if (!npAtlasPlace(font, width, height, &x, &y)) {
            // Longer than the atlas is wide: drawn as nothing, but measured.
            return font->strings.emplace(std::string(text), NPtextImage{0, 0, 0, 0, 0, 0, 0, 0, pen}).first->second;
        }
    }
    npAtlasUpload(font, x, y, width, height, texels.data());
    const float s = 1.0f / kNPatlasSize;
    const NPtextImage image{x * s,       y * s, (x + width) * s, (y + height) * s, width, height, bottom + halo,
                            left - halo, pen};
    return font->strings.emplace(std::string(text), image).first->second;
}

// ---------------------------------------------------------------------------
// Batch
// ---------------------------------------------------------------------------

// What the current npTextBegin/End collected, and the colour of what comes next.
struct NPbatch {
    std::vector<NPvertex> strings;  // textured from the atlas of `font`
    std::vector<NPvertex> solids;   // fills, colour only
    unsigned char rgba[4] = {255, 255, 255, 255};
    NPfont* font = nullptr;
};

NPbatch& npBatch() {
    static NPbatch batch;
    return batch;
}

void npQuadTo(std::vector<NPvertex>* list, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
              float v1) {
    const unsigned char* c = npBatch().rgba;
    list->push_back({x0, y0, u0, v1, {c[0], c[1], c[2], c[3]}});
    list->push_back({x1, y0, u1, v1, {c[0], c[1], c[2], c[3]}});
    list->push_back({x1, y1, u1, v0, {c[0], c[1], c[2], c[3]}});
    list->push_back({x0, y1, u0, v0, {c[0], c[1], c[2], c[3]}});
}

void npArrayDraw(const std::vector<NPvertex>& list) {
    const NPvertex* v = list.data();
    glVertexPointer(2, GL_FLOAT, sizeof(NPvertex), &v->x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(NPvertex), &v->u);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(NPvertex), v->rgba);
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(list.size()));
}

// The GL state every batch draws with, set once per npTextBegin and undone
// by its npTextEnd, so drawing a part out costs only its draw calls.
void npBatchStateSet() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_COLOR_MATERIAL);
    // No alpha test for the clear texels around the glyphs: on software GL
    // it costs more per pixel than the blend it would spare.
    glDisable(GL_ALPHA_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_FLAT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // colours and texels are premultiplied
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glDisableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
}

void npBatchStateUndo() {
    glPopClientAttrib();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// Draws and empties the batch, fills under strings.
void npBatchDraw() {
    NPbatch& batch = npBatch();
    if (!batch.solids.empty()) {
        glDisable(GL_TEXTURE_2D);
        npArrayDraw(batch.solids);
    }
    if (!batch.strings.empty() && batch.font) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, batch.font->texture);
        npArrayDraw(batch.strings);
    }
    batch.strings.clear();
    batch.solids.clear();
}

}  // namespace

// ---------------------------------------------------------------------------
// Public functions
// ---------------------------------------------------------------------------

NPfont* npFontGet(int pixel_size) {
    static std::vector<std::unique_ptr<NPfont>> fonts;
    static bool reported = false;
    // Atlas textures belong to one GL context: a new one (game mode) starts afresh.
    static GLXContext context = nullptr;
    if (glXGetCurrentContext() != context) {
        for (const auto& font : fonts) FT_Done_Face(font->face);  // the textures went with their context
        fonts.clear();
        context = glXGetCurrentContext();
    }
    for (const auto& font : fonts)
        if (font->pixel_size == pixel_size) return font.get();

    auto font = std::make_unique<NPfont>();
    FT_Library library = npFreeType();
    if (!library || FT_New_Face(library, kNPfontPath, 0, &font->face) != 0 ||
        FT_Set_Pixel_Sizes(font->face, 0, static_cast<FT_UInt>(pixel_size)) != 0) {
        if (font->face) FT_Done_Face(font->face);
        if (!reported) printf("Font not loaded: %s\n", kNPfontPath);
        reported = true;
        return nullptr;
    }
    font->pixel_size = pixel_size;
    const FT_Size_Metrics& metrics = font->face->size->metrics;
    font->line_height = static_cast<float>(metrics.height) / 64.0f;
    font->ascender = static_cast<float>(metrics.ascender) / 64.0f;

    const std::vector<unsigned char> blank(static_cast<size_t>(kNPatlasSize) * kNPatlasSize * 2, 0);
    GLint bound = 0, alignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGenTextures(1, &font->texture);
    glBindTexture(GL_TEXTURE_2D, font->texture);
    // Strings are drawn at whole pixels, texel for pixel.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE8_ALPHA8, kNPatlasSize, kNPatlasSize, 0, GL_LUMINANCE_ALPHA,
                 GL_UNSIGNED_BYTE, blank.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    fonts.push_back(std::move(font));
    return fonts.back().get();
}

float npTextWidth(NPfont* font, std::string_view utf8) {
    if (!font) return 0;
    // A string drawn before knows its advance: labels are measured every frame.
    const auto drawn = font->strings.find(utf8);
    if (drawn != font->strings.end()) return drawn->second.advance;
    float width = 0;
    for (const char32_t code : npUtf8Decode(utf8)) width += npGlyphGet(font, code).advance;
    return width;
}

float npFontLineHeight(NPfont* font) { return font ? font->line_height : 0; }
float npFontAscender(NPfont* font) { return font ? font->ascender : 0; }

void npTextColor(float r, float g, float b, float a) {
    unsigned char* c = npBatch().rgba;
    const float alpha = std::fmin(std::fmax(a, 0.0f), 1.0f);
    const float v[4] = {r * alpha, g * alpha, b * alpha, alpha};  // premultiplied, as the blending expects
    for (int i = 0; i < 4; ++i)
        c[i] = static_cast<unsigned char>(std::lround(std::fmin(std::fmax(v[i], 0.0f), 1.0f) * 255.0f));
}

float npTextDraw(NPfont* font, float x, float y, std::string_view utf8) {
    if (!font) return 0;
    NPbatch& batch = npBatch();
    // One batch samples one atlas: a second font's text draws the first's out.
    if (batch.font && batch.font != font) npBatchDraw();
    batch.font = font;
    const NPtextImage& image = npTextImage(font, utf8);
    // Whole pixels, texel for pixel, keep the glyphs as FreeType drew them.
    const float px = std::round(x) + static_cast<float>(image.left),
                py = std::round(y) - static_cast<float>(image.below);
    if (image.width > 0)
        npQuadTo(&batch.strings, px, py, px + static_cast<float>(image.width), py + static_cast<float>(image.height),
                 image.u0, image.v0, image.u1, image.v1);
    return image.advance;
}

void npRectFill(float x0, float y0, float x1, float y1) { npQuadTo(&npBatch().solids, x0, y0, x1, y1, 0, 0, 0, 0); }

void npTextFlush() { npBatchDraw(); }

void npTextBegin(int width, int height) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    npBatchStateSet();
    NPbatch& batch = npBatch();
    batch.strings.clear();
    batch.solids.clear();
    batch.font = nullptr;
}

void npTextEnd() {
    npBatchDraw();
    npBatchStateUndo();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}
