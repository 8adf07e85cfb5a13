// tiff_forward.cpp - the libtiff functions the command calls, each loading libtiff on first use and
// calling its own (libraries/on_demand.h).  A function of libtiff that the command starts to call
// needs a line here: without one the command does not link.
#include <tiffio.h>

#include <cstdarg>

#include "libraries/on_demand.h"

namespace {

constinit blockseg::host::OnDemandLibrary libtiff("libtiff", BLOCKSEG_TIFF_SONAME);

}  // namespace

#define TIFF_FORWARD(...) BLOCKSEG_FORWARD(libtiff, __VA_ARGS__)

TIFF_FORWARD(TIFF*, TIFFClientOpen,
             (const char* name, const char* mode, thandle_t handle, TIFFReadWriteProc read, TIFFReadWriteProc write,
              TIFFSeekProc seek, TIFFCloseProc close, TIFFSizeProc size, TIFFMapFileProc map, TIFFUnmapFileProc unmap),
             (name, mode, handle, read, write, seek, close, size, map, unmap))
TIFF_FORWARD(void, TIFFClose, (TIFF* tif), (tif))
TIFF_FORWARD(uint64_t, TIFFCurrentDirOffset, (TIFF* tif), (tif))
TIFF_FORWARD(uint64_t, TIFFGetStrileByteCountWithErr, (TIFF* tif, uint32_t strile, int* error), (tif, strile, error))
TIFF_FORWARD(uint64_t, TIFFGetStrileOffsetWithErr, (TIFF* tif, uint32_t strile, int* error), (tif, strile, error))
TIFF_FORWARD(int, TIFFIsBigEndian, (TIFF* tif), (tif))
TIFF_FORWARD(int, TIFFIsBigTIFF, (TIFF* tif), (tif))
TIFF_FORWARD(int, TIFFIsTiled, (TIFF* tif), (tif))
TIFF_FORWARD(int, TIFFLastDirectory, (TIFF* tif), (tif))
TIFF_FORWARD(uint32_t, TIFFNumberOfStrips, (TIFF* tif), (tif))
TIFF_FORWARD(int, TIFFReadDirectory, (TIFF* tif), (tif))
TIFF_FORWARD(tmsize_t, TIFFReadEncodedStrip, (TIFF* tif, uint32_t strip, void* buffer, tmsize_t size),
             (tif, strip, buffer, size))
TIFF_FORWARD(tmsize_t, TIFFScanlineSize, (TIFF* tif), (tif))
TIFF_FORWARD(TIFFErrorHandler, TIFFSetErrorHandler, (TIFFErrorHandler handler), (handler))
TIFF_FORWARD(TIFFErrorHandler, TIFFSetWarningHandler, (TIFFErrorHandler handler), (handler))
TIFF_FORWARD(int, TIFFVGetField, (TIFF* tif, uint32_t tag, va_list values), (tif, tag, values))
TIFF_FORWARD(int, TIFFVGetFieldDefaulted, (TIFF* tif, uint32_t tag, va_list values), (tif, tag, values))

// The two variadic getters hand their arguments to the va_list forms above.
extern "C" int TIFFGetField(TIFF* tif, uint32_t tag, ...) {
    va_list values;
    va_start(values, tag);
    const int found = TIFFVGetField(tif, tag, values);
    va_end(values);
    return found;
}

extern "C" int TIFFGetFieldDefaulted(TIFF* tif, uint32_t tag, ...) {
    va_list values;
    va_start(values, tag);
    const int found = TIFFVGetFieldDefaulted(tif, tag, values);
    va_end(values);
    return found;
}
