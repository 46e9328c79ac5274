/*
 * Decodes and encodes UTF-8 one code point at a time. IsValidUtf8 and ValidUtf8 both walk a text
 * with DecodeUtf8, and ValidUtf8 rebuilds malformed input through AppendUtf8 with each failure as
 * U+FFFD.
 */
#include "ui/utf8.h"

namespace tavrel::ui {

// position must lie inside the text. On failure it ends past the lead byte and any accepted
// continuation bytes but before the offending byte, which the next call decodes afresh.
char32_t DecodeUtf8(std::string_view text, std::size_t& position) {
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byteAt(position++);
    if (lead < 0x80) {
        return lead;
    }

    // The bounds of the second byte rule out overlong forms, surrogates and
    // values beyond U+10FFFF in one place (the table of RFC 3629, section 4).
    int following = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t codePoint = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        following = 1;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        following = 2;
        codePoint = lead & 0x0Fu;
        // E0 and F0 raise the floor to reject overlong forms; ED caps the second byte below the
        // surrogates, and F4 caps the value at U+10FFFF.
        if (lead == 0xE0) {
            low = 0xA0;
        } else if (lead == 0xED) {
            high = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        following = 3;
        codePoint = lead & 0x07u;
        if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F;
        }
    } else {
        return kReplacementCharacter;
    }

    for (int i = 0; i < following; ++i) {
        if (position >= text.size()) {
            return kReplacementCharacter;
        }
        const unsigned char next = byteAt(position);
        if (next < low || next > high) {
            return kReplacementCharacter;
        }
        // Only the second byte has narrowed bounds.
        low = 0x80;
        high = 0xBF;
        // For E2 82 AC the value goes 0x2, then 0x82, then 0x20AC.
        codePoint = (codePoint << 6) | (next & 0x3Fu);
        ++position;
    }
    return codePoint;
}

void AppendUtf8(std::string& out, char32_t codePoint) {
    // Surrogates and values past U+10FFFF become U+FFFD, so the output is always well-formed.
    if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) {
        codePoint = kReplacementCharacter;
    }
    const auto put = [&](char32_t bits) { out.push_back(static_cast<char>(bits)); };
    if (codePoint < 0x80) {
        put(codePoint);
    } else if (codePoint < 0x800) {
        put(0xC0 | (codePoint >> 6));
        put(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        put(0xE0 | (codePoint >> 12));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    } else {
        put(0xF0 | (codePoint >> 18));
        put(0x80 | ((codePoint >> 12) & 0x3F));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    }
}

bool IsValidUtf8(std::string_view text) {
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t start = position;
        // A literal U+FFFD is well-formed; only a decoding failure is not.
        if (DecodeUtf8(text, position) == kReplacementCharacter &&
            text.substr(start, 3) != "\xEF\xBF\xBD") {
            return false;
        }
    }
    return true;
}

std::string ValidUtf8(std::string_view text) {
    if (IsValidUtf8(text)) {
        return std::string(text);
    }
    // Each valid sequence is re-encoded to the same bytes.
    std::string valid;
    valid.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        AppendUtf8(valid, DecodeUtf8(text, position));
    }
    return valid;
}

} // namespace tavrel::ui
