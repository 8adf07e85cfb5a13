// xml_output.h - small helpers the XML writers share.
//
//   xml_document_text()       serialise a pugixml document with an XML declaration
//   append_schema_root()      the root element of a document bound to a namespace and its schema
//   format_number()           a float attribute value without locale or needless digits
//   kAngleDecimals            digits after the point of an angle in every XML format
#pragma once

#include <pugixml.hpp>

#include <string>

namespace blockseg::host {

// Angles (degrees) are written to a thousandth of a degree: finer than any scan's skew is known.
inline constexpr int kAngleDecimals = 3;

// xml_document_text: the document as UTF-8 text, indented by one space per level, with
// `<?xml version="1.0" encoding="UTF-8"?>` in front; extra_flags are added to pugixml's format flags.
std::string xml_document_text(const pugi::xml_document& doc, unsigned int extra_flags = 0);

// append_schema_root: appends to doc the element `name` with xmlns = ns, the XML Schema instance
// namespace and xsi:schemaLocation = schema_location; returns it.
pugi::xml_node append_schema_root(pugi::xml_document& doc, const char* name, const char* ns,
                                  const char* schema_location);

// format_number: value with at most `decimals` digits after the point, trailing zeros dropped
// ("0.52", "-1.5", "0").
std::string format_number(double value, int decimals);

}  // namespace blockseg::host
