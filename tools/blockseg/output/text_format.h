// text_format.h - appending numbers and escaped strings to a document's text, for the writers that
// format their documents directly.
//
//   append_int()              a whole number in decimal
//   append_json_string()      a JSON string, quoted and escaped
//   append_xml_attribute()    text escaped for an XML attribute value in double quotes
//   append_xml_text()         text escaped for XML character data
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace blockseg::host {

// append_int: `value` in decimal ("-12", "0").
void append_int(std::string& out, int64_t value);

// append_json_string: `text` as a JSON string: in double quotes; '"', '\\' and the control
// characters escaped (\b \f \n \r \t, the others as \u00xx); other characters as they are (UTF-8).
// Each maximal part of an ill-formed UTF-8 sequence (a byte that starts none, or the start of one
// that breaks off) becomes one U+FFFD.
void append_json_string(std::string& out, std::string_view text);

// append_xml_attribute: `text` for an attribute value in double quotes: '&', '<' and '"' as
// entities, control characters (below U+0020) as character references (&#09;); `text` ends at its
// first NUL.  The caller passes valid XML characters (xml_text()) where the text may hold others.
void append_xml_attribute(std::string& out, std::string_view text);

// append_xml_text: `text` as character data: '&', '<' and '>' as entities, control characters
// other than tab, line feed and carriage return as character references; `text` ends at its first
// NUL.
void append_xml_text(std::string& out, std::string_view text);

}  // namespace blockseg::host
