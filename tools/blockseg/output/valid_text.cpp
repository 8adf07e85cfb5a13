// valid_text.cpp - a UTF-8 decoder that replaces what it cannot decode.
#include "output/valid_text.h"

#include <cstdint>

namespace blockseg::host {

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// sequence_length: the length of the well-formed UTF-8 sequence at s[i] (shortest form, no
// surrogates, at most U+10FFFF) and its code point, or 0 when there is none.
size_t sequence_length(std::string_view s, size_t i, uint32_t* cp) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t len = 0;
    if (c < 0x80) {
        *cp = c;
        return 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        *cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        *cp = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        *cp = c & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as malformed; this check also keeps the s[i
    // + k] reads below inside the view.
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80) return 0;
        *cp = (*cp << 6) | (t & 0x3Fu);
    }
    // The lead byte alone doesn't rule out overlong forms, surrogates or values that are too
    // large, so the decoded value is checked. E0 80 AF decodes to 0x2F, below the 0x800 that three
    // bytes must reach, and gives 0.
    const uint32_t least = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
    if (*cp < least || *cp > 0x10FFFF || (*cp >= 0xD800 && *cp <= 0xDFFF)) return 0;
    return len;
}

// Copies well-formed sequences that `allowed` accepts and puts U+FFFD in place of the rest. A
// malformed sequence is skipped one byte at a time, so a final E2 82 gives two replacements, while
// a refused but well-formed character gives one whatever its length.
template <typename Allowed>
std::string clean(std::string_view bytes, Allowed allowed) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        uint32_t cp = 0;
        const size_t len = sequence_length(bytes, i, &cp);
        if (len == 0 || !allowed(cp)) {
            out += kReplacement;
            i += len == 0 ? 1 : len;
        } else {
            out.append(bytes.substr(i, len));
            i += len;
        }
    }
    return out;
}

}  // namespace

std::string utf8_text(std::string_view bytes) {
    return clean(bytes, [](uint32_t) { return true; });
}

std::string escaped_name(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        uint32_t cp = 0;
        const size_t len = sequence_length(bytes, i, &cp);
        // '%' is escaped too, or a literal "%41" in a name would read like an escaped byte; it
        // becomes "%2541". Both cases use up exactly one byte.
        if (len == 0 || cp == '%') {
            const auto c = static_cast<unsigned char>(bytes[i]);
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
            i += 1;
        } else {
            out.append(bytes.substr(i, len));
            i += len;
        }
    }
    return out;
}

std::string xml_text(std::string_view bytes) {
    return clean(bytes, [](uint32_t cp) {
        // Surrogates need no test here because sequence_length has already refused them.
        if (cp < 0x20) return cp == 0x09 || cp == 0x0A || cp == 0x0D;
        return cp != 0xFFFE && cp != 0xFFFF;
    });
}

}  // namespace blockseg::host
