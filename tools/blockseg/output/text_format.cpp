// text_format.cpp - decimal numbers and the escaping of JSON strings and XML text.
#include "output/text_format.h"

#include <charconv>

namespace blockseg::host {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr char kHexDigits[] = "0123456789abcdef";
// Digits of the longest int64_t in decimal, with its sign.
constexpr size_t kMaxIntChars = 20;

// continuation_range: the bytes that may follow `lead` as the second byte of a well-formed UTF-8
// sequence (shortest form, no surrogates, at most U+10FFFF), and the sequence's length; length 0
// when `lead` starts none.
struct LeadInfo {
    size_t length;
    unsigned char low, high;  // range of the second byte
};

LeadInfo lead_info(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
    if (lead == 0xE0) return {3, 0xA0, 0xBF};
    if (lead == 0xED) return {3, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
    if (lead == 0xF0) return {4, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
    if (lead == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

// append_escaped_xml: text up to its first NUL, with the characters `special` picks replaced by
// their entity or character reference.
template <typename Special>
void append_escaped_xml(std::string& out, std::string_view text, Special special) {
    size_t run = 0;  // start of the characters not yet appended
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0) {
            text = text.substr(0, i);
            break;
        }
        if (!special(c)) continue;
        out.append(text, run, i - run);
        run = i + 1;
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:  // a control character
            out += "&#";
            out += char('0' + c / 10);
            out += char('0' + c % 10);
            out += ';';
        }
    }
    out.append(text, run, text.size() - run);
}

}  // namespace

void append_int(std::string& out, int64_t value) {
    char digits[kMaxIntChars];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    size_t run = 0;  // start of the bytes not yet appended
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const LeadInfo lead = lead_info(c);
            size_t end = i + 1;  // end of the well-formed part of the sequence
            if (lead.length != 0) {
                for (size_t k = 1; k < lead.length && end < text.size(); ++k, ++end) {
                    const auto t = static_cast<unsigned char>(text[end]);
                    const bool fits = k == 1 ? (t >= lead.low && t <= lead.high) : (t & 0xC0) == 0x80;
                    if (!fits) break;
                }
            }
            if (lead.length != 0 && end - i == lead.length) {
                i = end;
                continue;
            }
            // The part read so far is replaced; the byte that broke it off is read again.
            out.append(text, run, i - run);
            out += kReplacement;
            i = end;
            run = i;
            continue;
        }
        if (c >= 0x20 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        out.append(text, run, i - run);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 0xF];
        }
        ++i;
        run = i;
    }
    out.append(text, run, text.size() - run);
    out += '"';
}

void append_xml_attribute(std::string& out, std::string_view text) {
    append_escaped_xml(out, text, [](unsigned char c) { return c < 0x20 || c == '&' || c == '<' || c == '"'; });
}

void append_xml_text(std::string& out, std::string_view text) {
    append_escaped_xml(out, text, [](unsigned char c) {
        return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == '&' || c == '<' || c == '>';
    });
}

}  // namespace blockseg::host
