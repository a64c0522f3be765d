// UTF-8 decoding: one pass, each lead byte checked against its continuation
// bytes and the shortest form rule.
#include "overlay/utf8.h"

std::vector<char32_t> npUtf8Decode(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t code = 0;
        char32_t least = 0;  // the smallest code point this length may carry
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, code = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, code = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, code = lead & 0x07, least = 0x10000;
        } else {
            out.push_back(kNPutf8Invalid);
            ++i;
            continue;
        }
        int got = 0;
        while (got < extra && i + 1 + got < text.size() &&
               (static_cast<unsigned char>(text[i + 1 + got]) & 0xC0) == 0x80) {
            code = (code << 6) | (static_cast<unsigned char>(text[i + 1 + got]) & 0x3F);
            ++got;
        }
        if (got < extra || code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out.push_back(kNPutf8Invalid);
            ++i;  // resynchronise on the next byte
            continue;
        }
        out.push_back(code);
        i += 1 + extra;
    }
    return out;
}
