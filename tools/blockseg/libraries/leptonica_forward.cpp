// leptonica_forward.cpp - the Leptonica functions the command calls, each loading Leptonica on first
// use and calling its own (libraries/on_demand.h).  The image container's functions are made
// without it (libraries/leptonica_container.cpp), its message settings kept until it is loaded
// (libraries/leptonica_library.cpp).
//
// A function of Leptonica that the command starts to call needs a line here: without one the
// command does not link.
#include <cstddef>

#include "libraries/leptonica_library.h"

// Supplies the library argument, so that each use below gives only the result type, the name, the
// parameters and the arguments. The last two stay in their own parentheses, which keep their
// commas from splitting them into further macro arguments. The library expression lands in the
// initializer of a function-local static: it runs on the first call of that one function, threads
// arriving meanwhile wait for it, and later calls go straight through the stored pointer. For
// boxCreate it becomes leptonica_library().symbol("boxCreate"). The first such lookup also loads
// the library and runs its load hook, so message settings made earlier are in force before any
// function forwarded here runs.
#define LEPTONICA_FORWARD(...) BLOCKSEG_FORWARD(::blockseg::host::leptonica_library(), __VA_ARGS__)

// In each entry the parameter types must agree with Leptonica's header, but the compiler can't
// tell two arguments of the same type apart: swapping left and right in the last list of
// pixAddRepeatedBorder would still build and pad the wrong sides. Keep both lists in the same
// order. An empty pair, as for getLeptonicaVersion, makes a call without arguments, and void
// functions fit too, since C++ lets them return a void call. A name absent from the loaded library
// ends the process at that function's first call, not at load. Once any entry has been called,
// Leptonica counts as loaded and pixDestroy leaves freeing to Leptonica's own function.
LEPTONICA_FORWARD(L_BMF*, bmfCreate, (const char* dir, l_int32 fontsize), (dir, fontsize))
LEPTONICA_FORWARD(void, bmfDestroy, (L_BMF** pbmf), (pbmf))
LEPTONICA_FORWARD(l_ok, bmfGetStringWidth, (L_BMF* bmf, const char* textstr, l_int32* pw), (bmf, textstr, pw))
LEPTONICA_FORWARD(BOX*, boxCreate, (l_int32 x, l_int32 y, l_int32 w, l_int32 h), (x, y, w, h))
LEPTONICA_FORWARD(void, boxDestroy, (BOX** pbox), (pbox))
LEPTONICA_FORWARD(void, boxaDestroy, (BOXA** pboxa), (pboxa))
LEPTONICA_FORWARD(l_ok, boxaGetBoxGeometry,
                  (BOXA* boxa, l_int32 index, l_int32* px, l_int32* py, l_int32* pw, l_int32* ph),
                  (boxa, index, px, py, pw, ph))
LEPTONICA_FORWARD(l_int32, boxaGetCount, (BOXA* boxa), (boxa))
LEPTONICA_FORWARD(l_ok, findFileFormatBuffer, (const l_uint8* buf, l_int32* pformat), (buf, pformat))
LEPTONICA_FORWARD(char*, getImagelibVersions, (), ())
LEPTONICA_FORWARD(char*, getLeptonicaVersion, (), ())
LEPTONICA_FORWARD(void, lept_free, (void* ptr), (ptr))
LEPTONICA_FORWARD(void, numaDestroy, (NUMA** pna), (pna))
LEPTONICA_FORWARD(l_ok, numaGetIValue, (NUMA* na, l_int32 index, l_int32* pival), (na, index, pival))
LEPTONICA_FORWARD(PIX*, pixAddBorderGeneral,
                  (PIX* pixs, l_int32 left, l_int32 right, l_int32 top, l_int32 bot, l_uint32 val),
                  (pixs, left, right, top, bot, val))
LEPTONICA_FORWARD(PIX*, pixAddRepeatedBorder, (PIX* pixs, l_int32 left, l_int32 right, l_int32 top, l_int32 bot),
                  (pixs, left, right, top, bot))
LEPTONICA_FORWARD(PIX*, pixAlphaBlendUniform, (PIX* pixs, l_uint32 color), (pixs, color))
LEPTONICA_FORWARD(l_ok, pixBlendInRect, (PIX* pixs, BOX* box, l_uint32 val, l_float32 fract), (pixs, box, val, fract))
LEPTONICA_FORWARD(PIX*, pixClipRectangle, (PIX* pixs, BOX* box, BOX** pboxc), (pixs, box, pboxc))
LEPTONICA_FORWARD(PIX*, pixClone, (PIX* pixs), (pixs))
LEPTONICA_FORWARD(BOXA*, pixConnCompBB, (PIX* pixs, l_int32 connectivity), (pixs, connectivity))
LEPTONICA_FORWARD(PIX*, pixConvert1To32, (PIX* pixd, PIX* pixs, l_uint32 val0, l_uint32 val1),
                  (pixd, pixs, val0, val1))
LEPTONICA_FORWARD(PIX*, pixConvertTo8, (PIX* pixs, l_int32 cmapflag), (pixs, cmapflag))
LEPTONICA_FORWARD(PIX*, pixCopy, (PIX* pixd, const PIX* pixs), (pixd, pixs))
LEPTONICA_FORWARD(l_ok, pixCountPixels, (PIX* pixs, l_int32* pcount, l_int32* tab8), (pixs, pcount, tab8))
LEPTONICA_FORWARD(PIX*, pixCreateTemplate, (const PIX* pixs), (pixs))
LEPTONICA_FORWARD(l_ok, pixDestroyColormap, (PIX* pix), (pix))
LEPTONICA_FORWARD(PIX*, pixExpandReplicate, (PIX* pixs, l_int32 factor), (pixs, factor))
LEPTONICA_FORWARD(l_ok, pixFindSkew, (PIX* pixs, l_float32* pangle, l_float32* pconf), (pixs, pangle, pconf))
LEPTONICA_FORWARD(PIX*, pixFlipLR, (PIX* pixd, PIX* pixs), (pixd, pixs))
LEPTONICA_FORWARD(PIX*, pixFlipTB, (PIX* pixd, PIX* pixs), (pixd, pixs))
LEPTONICA_FORWARD(NUMA*, pixGetGrayHistogram, (PIX* pixs, l_int32 factor), (pixs, factor))
LEPTONICA_FORWARD(PIX*, pixInvert, (PIX* pixd, PIX* pixs), (pixd, pixs))
LEPTONICA_FORWARD(l_ok, pixRasterop,
                  (PIX* pixd, l_int32 dx, l_int32 dy, l_int32 dw, l_int32 dh, l_int32 op, PIX* pixs, l_int32 sx,
                   l_int32 sy),
                  (pixd, dx, dy, dw, dh, op, pixs, sx, sy))
LEPTONICA_FORWARD(l_ok, pixReadHeaderMem,
                  (const l_uint8* data, size_t size, l_int32* pformat, l_int32* pw, l_int32* ph, l_int32* pbps,
                   l_int32* pspp, l_int32* piscmap),
                  (data, size, pformat, pw, ph, pbps, pspp, piscmap))
LEPTONICA_FORWARD(PIX*, pixReadMem, (const l_uint8* data, size_t size), (data, size))
LEPTONICA_FORWARD(PIX*, pixReadMemFromMultipageTiff, (const l_uint8* cdata, size_t size, size_t* poffset),
                  (cdata, size, poffset))
LEPTONICA_FORWARD(PIX*, pixReadMemTiff, (const l_uint8* cdata, size_t size, l_int32 n), (cdata, size, n))
LEPTONICA_FORWARD(l_ok, pixRenderBoxArb,
                  (PIX* pix, BOX* box, l_int32 width, l_uint8 rval, l_uint8 gval, l_uint8 bval),
                  (pix, box, width, rval, gval, bval))
LEPTONICA_FORWARD(PIX*, pixRotate,
                  (PIX* pixs, l_float32 angle, l_int32 type, l_int32 incolor, l_int32 width, l_int32 height),
                  (pixs, angle, type, incolor, width, height))
LEPTONICA_FORWARD(PIX*, pixRotate180, (PIX* pixd, PIX* pixs), (pixd, pixs))
LEPTONICA_FORWARD(PIX*, pixRotate90, (PIX* pixs, l_int32 direction), (pixs, direction))
LEPTONICA_FORWARD(l_ok, pixSauvolaBinarizeTiled,
                  (PIX* pixs, l_int32 whsize, l_float32 factor, l_int32 nx, l_int32 ny, PIX** ppixth, PIX** ppixd),
                  (pixs, whsize, factor, nx, ny, ppixth, ppixd))
LEPTONICA_FORWARD(PIX*, pixScale, (PIX* pixs, l_float32 scalex, l_float32 scaley), (pixs, scalex, scaley))
LEPTONICA_FORWARD(PIX*, pixScaleAreaMap2, (PIX* pix), (pix))
LEPTONICA_FORWARD(PIX*, pixScaleBySampling, (PIX* pixs, l_float32 scalex, l_float32 scaley), (pixs, scalex, scaley))
LEPTONICA_FORWARD(PIX*, pixSeedfillBinary, (PIX* pixd, PIX* pixs, PIX* pixm, l_int32 connectivity),
                  (pixd, pixs, pixm, connectivity))
LEPTONICA_FORWARD(l_ok, pixSetInRectArbitrary, (PIX* pix, BOX* box, l_uint32 val), (pix, box, val))
LEPTONICA_FORWARD(l_ok, pixSetMasked, (PIX* pixd, PIX* pixm, l_uint32 val), (pixd, pixm, val))
LEPTONICA_FORWARD(l_ok, pixSetTextline,
                  (PIX* pixs, L_BMF* bmf, const char* textstr, l_uint32 val, l_int32 x0, l_int32 y0, l_int32* pwidth,
                   l_int32* poverflow),
                  (pixs, bmf, textstr, val, x0, y0, pwidth, poverflow))
LEPTONICA_FORWARD(PIX*, pixSubtract, (PIX* pixd, PIX* pixs1, PIX* pixs2), (pixd, pixs1, pixs2))
LEPTONICA_FORWARD(PIX*, pixThresholdToBinary, (PIX* pixs, l_int32 thresh), (pixs, thresh))
LEPTONICA_FORWARD(PIX*, pixVarThresholdToBinary, (PIX* pixs, PIX* pixg), (pixs, pixg))
LEPTONICA_FORWARD(l_ok, pixWriteMemPng, (l_uint8** pfiledata, size_t* pfilesize, PIX* pix, l_float32 gamma),
                  (pfiledata, pfilesize, pix, gamma))
LEPTONICA_FORWARD(l_ok, pixcmapGetColor,
                  (PIXCMAP* cmap, l_int32 index, l_int32* prval, l_int32* pgval, l_int32* pbval),
                  (cmap, index, prval, pgval, pbval))
LEPTONICA_FORWARD(l_int32, pixcmapGetCount, (const PIXCMAP* cmap), (cmap))
LEPTONICA_FORWARD(l_ok, readHeaderMemTiff,
                  (const l_uint8* cdata, size_t size, l_int32 n, l_int32* pw, l_int32* ph, l_int32* pbps,
                   l_int32* pspp, l_int32* pres, l_int32* pcmap, l_int32* pformat),
                  (cdata, size, n, pw, ph, pbps, pspp, pres, pcmap, pformat))
