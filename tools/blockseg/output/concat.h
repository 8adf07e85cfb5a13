// concat.h - building short strings from pieces.
//
//   concat()                  the pieces (strings, numbers) written one after another
//
// GCC 12 reports false overlaps (-Wrestrict) in chains of std::string operator+; this helper builds
// the text with a stream instead.
#pragma once

#include <sstream>
#include <string>

namespace blockseg::host {

template <typename... Pieces>
std::string concat(const Pieces&... pieces) {
    std::ostringstream out;
    (out << ... << pieces);
    return out.str();
}

}  // namespace blockseg::host
