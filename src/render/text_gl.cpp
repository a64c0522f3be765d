// On-screen text: one texture font per pixel size, a FreeType face of the
// same file to tell present glyphs from missing ones, and the GL state the
// overlay draws in.
#include "render/text_gl.h"

#include <FTGL/ftgl.h>
#include <GL/gl.h>
#include <GL/glx.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <memory>
#include <vector>

#include "overlay/utf8.h"

struct NPfont {
    std::unique_ptr<FTTextureFont> texture;
    int pixel_size = 0;
    float box_width = 0;  // advance of a missing-glyph box
};

namespace {

// The face that answers "does the font have this character?".
FT_Face npFaceGet() {
    static FT_Library library = nullptr;
    static FT_Face face = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kNPfontPath, 0, &face) != 0) face = nullptr;
    }
    return face;
}

bool npGlyphPresent(char32_t code) {
    if (code == kNPutf8Invalid) return false;
    FT_Face face = npFaceGet();
    return face && FT_Get_Char_Index(face, static_cast<FT_ULong>(code)) != 0;
}

// Runs of drawable characters and single missing ones, in order.
template <typename Run, typename Box>
void npTextRuns(std::string_view utf8, Run run, Box box) {
    const std::vector<char32_t> codes = npUtf8Decode(utf8);
    std::wstring pending;
    for (const char32_t code : codes) {
        if (npGlyphPresent(code)) {
            pending.push_back(static_cast<wchar_t>(code));
            continue;
        }
        if (!pending.empty()) run(pending);
        pending.clear();
        box();
    }
    if (!pending.empty()) run(pending);
}

}  // namespace

NPfont* npFontGet(int pixel_size) {
    static std::vector<std::unique_ptr<NPfont>> fonts;
    static bool reported = false;
    // Glyph textures belong to one GL context: a new one (game mode) starts afresh.
    static GLXContext context = nullptr;
    if (glXGetCurrentContext() != context) {
        fonts.clear();
        context = glXGetCurrentContext();
    }
    for (const auto& font : fonts)
        if (font->pixel_size == pixel_size) return font.get();
    auto texture = std::make_unique<FTTextureFont>(kNPfontPath);
    if (texture->Error() != 0 || !npFaceGet() || !texture->FaceSize(static_cast<unsigned>(pixel_size))) {
        if (!reported) printf("Font not loaded: %s\n", kNPfontPath);
        reported = true;
        return nullptr;
    }
    auto font = std::make_unique<NPfont>();
    font->texture = std::move(texture);
    font->pixel_size = pixel_size;
    font->box_width = 0.6f * static_cast<float>(pixel_size);
    fonts.push_back(std::move(font));
    return fonts.back().get();
}

float npTextWidth(NPfont* font, std::string_view utf8) {
    if (!font) return 0;
    float width = 0;
    npTextRuns(
        utf8, [&](const std::wstring& run) { width += font->texture->Advance(run.c_str(), static_cast<int>(run.size())); },
        [&] { width += font->box_width; });
    return width;
}

float npFontLineHeight(NPfont* font) { return font ? font->texture->LineHeight() : 0; }
float npFontAscender(NPfont* font) { return font ? font->texture->Ascender() : 0; }

float npTextDraw(NPfont* font, float x, float y, std::string_view utf8) {
    if (!font) return 0;
    const float start = x;
    npTextRuns(
        utf8,
        [&](const std::wstring& run) {
            const FTPoint end = font->texture->Render(run.c_str(), static_cast<int>(run.size()), FTPoint(x, y));
            x = static_cast<float>(end.X());
        },
        [&] {
            // An outlined box a little narrower than its advance, from the
            // baseline to the cap height.
            const float w = font->box_width, h = 0.72f * static_cast<float>(font->pixel_size);
            glDisable(GL_TEXTURE_2D);
            glBegin(GL_LINE_LOOP);
            glVertex2f(x + 0.1f * w + 0.5f, y + 0.5f);
            glVertex2f(x + 0.9f * w - 0.5f, y + 0.5f);
            glVertex2f(x + 0.9f * w - 0.5f, y + h - 0.5f);
            glVertex2f(x + 0.1f * w + 0.5f, y + h - 0.5f);
            glEnd();
            x += w;
        });
    return x - start;
}

void npTextBegin(int width, int height) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_FLAT);
    glLineWidth(1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void npTextEnd() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

void npRectFill(float x0, float y0, float x1, float y1) {
    glDisable(GL_TEXTURE_2D);
    glRectf(x0, y0, x1, y1);
}
