// xml_output.h - small helpers the XML writers share.
//
//   xml_document_text()       serialise a pugixml document with an XML declaration
//   format_number()           a float attribute value without locale or needless digits
#pragma once

#include <pugixml.hpp>

#include <string>

namespace blockseg::host {

// xml_document_text: the document as UTF-8 text, indented by one space per level, with
// `<?xml version="1.0" encoding="UTF-8"?>` in front; extra_flags are added to pugixml's format flags.
std::string xml_document_text(const pugi::xml_document& doc, unsigned int extra_flags = 0);

// format_number: value with at most `decimals` digits after the point, trailing zeros dropped
// ("0.52", "-1.5", "0").
std::string format_number(double value, int decimals);

}  // namespace blockseg::host
