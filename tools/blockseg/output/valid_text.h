// valid_text.h - making arbitrary bytes (file names) fit for text documents.
//
//   utf8_text()               valid UTF-8: each byte that does not start a well-formed sequence
//                             becomes U+FFFD
//   xml_text()                utf8_text() without the characters XML 1.0 forbids (control
//                             characters other than tab, line feed and carriage return; U+FFFE,
//                             U+FFFF), which also become U+FFFD
//
// A file name on Linux is any string of bytes; the outputs are UTF-8 documents, so names in another
// encoding, or with control characters, are written with replacement characters instead of making
// the document invalid.
#pragma once

#include <string>
#include <string_view>

namespace blockseg::host {

std::string utf8_text(std::string_view bytes);
// escaped_name: the bytes with '%' and every byte that is not part of valid UTF-8 written as %XX, so that a file name of any bytes can be recovered exactly
// ("caf%E9.png" for Latin-1 "café.png"); the bytes themselves when there is nothing to escape.
std::string escaped_name(std::string_view bytes);
std::string xml_text(std::string_view bytes);

}  // namespace blockseg::host
