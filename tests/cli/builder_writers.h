// builder_writers.h - the JSON and PAGE XML writers built on document trees (nlohmann-json,
// pugixml), kept for the tests as the reference of the command's direct writers' bytes.
#pragma once

#include <memory>

#include "output/writer.h"

namespace blockseg::clitest {

// builder_json_writer, builder_page_xml_writer: writers whose output the command's JSON and PAGE
// XML writers (make_writer) must match byte for byte, for the same settings and pages.
std::unique_ptr<host::DocumentWriter> builder_json_writer(const host::DocumentSettings& settings);
std::unique_ptr<host::DocumentWriter> builder_page_xml_writer(const host::DocumentSettings& settings);

}  // namespace blockseg::clitest
