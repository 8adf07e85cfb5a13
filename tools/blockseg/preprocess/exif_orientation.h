// exif_orientation.h - the orientation a camera records in a JPEG's Exif block, and the turn it asks.
//
//   exif_orientation()        the Orientation tag (1..8) of JPEG bytes, 1 when there is none
//   orient_page()             the page turned and mirrored as the tag says
//
// Phones store every photo as the sensor saw it and record in the Exif block how to turn it for
// viewing; a page photographed in landscape would otherwise be segmented lying on its side.
#pragma once

#include <cstddef>
#include <cstdint>

#include "input/pix_ptr.h"

namespace blockseg::host {

// exif_orientation: the value (1 to 8) of the Orientation tag in the first Exif APP1 segment of
// JPEG data[0 .. size); 1 (as stored) when the data is no JPEG, has no Exif block or no valid tag.
int32_t exif_orientation(const uint8_t* data, size_t size);

// orient_page: the page shown as tag value `orientation` asks (2: mirrored, 3: turned 180 degrees,
// 4: flipped, 5: mirrored and turned 90 degrees clockwise ... 8: turned 90 degrees anticlockwise);
// a copy for 1.  Null when Leptonica fails.
PixPtr orient_page(PIX* page, int32_t orientation);

}  // namespace blockseg::host
