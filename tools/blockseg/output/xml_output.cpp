// xml_output.cpp - serialisation helpers of the XML writers.
#include "output/xml_output.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace blockseg::host {

std::string xml_document_text(const pugi::xml_document& doc, unsigned int extra_flags) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Without a declaration node in the document pugixml would write a declaration of its own, so
    // format_no_declaration prevents a second one after the line above.
    doc.save(out, " ", pugi::format_indent | pugi::format_no_declaration | extra_flags, pugi::encoding_utf8);
    return out.str();
}

// The returned node is a handle into doc, so doc must outlive it.
pugi::xml_node append_schema_root(pugi::xml_document& doc, const char* name, const char* ns,
                                  const char* schema_location) {
    pugi::xml_node root = doc.append_child(name);
    root.append_attribute("xmlns") = ns;
    root.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    root.append_attribute("xsi:schemaLocation") = schema_location;
    return root;
}

std::string format_number(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    // Without a point the zeros count: 10 at 0 decimals must not shrink to 1.
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // A tiny negative rounds to negative zero: -0.001 at 2 decimals prints -0.00, trimmed to -0.
    if (s == "-0") s = "0";
    return s;
}

}  // namespace blockseg::host
