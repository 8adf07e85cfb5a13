// jpeg_forward.cpp - the libjpeg functions the command calls, each loading libjpeg on first use and
// calling its own (libraries/on_demand.h).  A function of libjpeg that the command starts to call
// needs a line here: without one the command does not link.
// jpeglib.h uses FILE and size_t without including their headers.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include "libraries/on_demand.h"

namespace {

constinit blockseg::host::OnDemandLibrary libjpeg("libjpeg", BLOCKSEG_JPEG_SONAME);

}  // namespace

#define JPEG_FORWARD(...) BLOCKSEG_FORWARD(libjpeg, __VA_ARGS__)

JPEG_FORWARD(jpeg_error_mgr*, jpeg_std_error, (jpeg_error_mgr* err), (err))
JPEG_FORWARD(void, jpeg_CreateDecompress, (j_decompress_ptr cinfo, int version, size_t size), (cinfo, version, size))
JPEG_FORWARD(void, jpeg_destroy_decompress, (j_decompress_ptr cinfo), (cinfo))
JPEG_FORWARD(void, jpeg_mem_src, (j_decompress_ptr cinfo, const unsigned char* bytes, unsigned long size),
             (cinfo, bytes, size))
JPEG_FORWARD(int, jpeg_read_header, (j_decompress_ptr cinfo, boolean require_image), (cinfo, require_image))
JPEG_FORWARD(void, jpeg_calc_output_dimensions, (j_decompress_ptr cinfo), (cinfo))
JPEG_FORWARD(boolean, jpeg_start_decompress, (j_decompress_ptr cinfo), (cinfo))
JPEG_FORWARD(JDIMENSION, jpeg_read_scanlines, (j_decompress_ptr cinfo, JSAMPARRAY lines, JDIMENSION most),
             (cinfo, lines, most))
JPEG_FORWARD(boolean, jpeg_finish_decompress, (j_decompress_ptr cinfo), (cinfo))
