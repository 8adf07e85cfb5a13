/*
 * layout_api.h - the public interface of libblockseg.
 *
 * The library segments a 1-bit page image into typed rectangular blocks.  A host (an OCR engine or the
 * blockseg command) fills a CLayoutRequest, calls local_topdown once per page or region, and reads one
 * CBlockResult per final block from its own result array.
 *
 *   local_topdown()   resample the page to about 100 dpi, cut it into blocks, append the blocks
 *
 * Records:
 *   CLayoutRequest    what the host hands over (page rows, size, resolution, optional region, results)
 *   CBlockResult      one final block: inclusive rectangle in working-image pixels and its type code
 *
 * The header is valid C (C99 and later) and C++.
 */
#ifndef BLOCKSEG_LAYOUT_API_H
#define BLOCKSEG_LAYOUT_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(BLOCKSEG_BUILDING_LIBRARY) && defined(__GNUC__)
#define BLOCKSEG_EXPORT __attribute__((visibility("default")))
#else
#define BLOCKSEG_EXPORT
#endif

/* Version of this interface and of the library that implements it. */
#define BLOCKSEG_VERSION_MAJOR 0
#define BLOCKSEG_VERSION_MINOR 1
#define BLOCKSEG_VERSION_PATCH 0
#define BLOCKSEG_VERSION_STRING "0.1.0"

/* Records a call may append to the host's result array: the host's array must have room for
   result_count + BLOCKSEG_MAX_RESULTS records. */
#define BLOCKSEG_MAX_RESULTS 10000

/* Results of local_topdown. */
#define BLOCKSEG_OK 0               /* the call ran to its end, also when it appended no block */
#define BLOCKSEG_NO_WORKING_IMAGE 4 /* the working image could not be built (bad geometry, no rows,
                                       no memory, or reuse asked for when none exists) */

/* Type codes of CBlockResult.type. */
#define BLOCKSEG_TYPE_HBANDS 0       /* regular horizontal bands: lines of text */
#define BLOCKSEG_TYPE_VBANDS 1       /* regular vertical bands: columns of characters, vertical text */
#define BLOCKSEG_TYPE_FINE_STROKES 2 /* irregular ink made of short strokes: drawings, diagrams */
#define BLOCKSEG_TYPE_IRREGULAR 3    /* irregular ink: pictures, halftones, solid areas */

/* One final block.  20 bytes on every platform. */
typedef struct CBlockResult {
    int32_t left;     /* leftmost column, working-image pixels */
    int32_t top;      /* topmost row */
    int32_t right;    /* rightmost column, inclusive */
    int32_t bottom;   /* bottommost row, inclusive */
    uint8_t type;     /* BLOCKSEG_TYPE_* */
    uint8_t reserved; /* always written as 0 */
    uint8_t spare[2]; /* never written: whatever the host's array held stays */
} CBlockResult;

/*
 * The request.  In a 32-bit build it is 52 bytes, thirteen 4-byte slots at offsets 0, 4, ..., 48.  With
 * 64-bit pointers the field order is the same and the pointers take their natural size and alignment
 * (72 bytes).
 */
typedef struct CLayoutRequest {
    int32_t src_width;  /* page width in pixels */
    int32_t src_height; /* number of rows */
    int32_t reserved1;  /* not read */
    /* src_height row pointers; a row holds (src_width + 7) / 8 bytes, leftmost pixel in the most
       significant bit of its first byte, a set bit is ink.  Rows need not be contiguous. */
    const uint8_t *const *src_rows;
    int32_t resolution; /* pixels per inch */
    int32_t reserved2;  /* not read */
    /* Optional rectangle of interest in source pixels, four int32: left, top, right, bottom
       (inclusive); NULL for the whole page. */
    const int32_t *roi;
    int32_t result_count; /* in: records already in results; out: plus the records appended */
    int32_t reserved3;    /* not read */
    /* The host's array; it must have room for result_count + BLOCKSEG_MAX_RESULTS records. */
    CBlockResult *results;
    int32_t reserved4; /* not read */
    int32_t reserved5; /* not read */
    int32_t reserved6; /* not read */
} CLayoutRequest;

/*
 * local_topdown
 *
 *   Input:  request  the host's request; read whole at the start, only result_count is written
 *           reuse    0: build a new working image from the page; otherwise keep the one built by the
 *                    last successful call and read neither src_height, src_rows nor resolution
 *   Output: request->results[result_count + i] for each final block i, in reading order;
 *           request->result_count raised by the number of blocks
 *   Return: BLOCKSEG_OK, or BLOCKSEG_NO_WORKING_IMAGE with the array and result_count untouched
 *
 * Notes:
 *   1. Coordinates are in pixels of the working image, about 100 per inch (for a 300-dpi page about a
 *      third of the source coordinates), measured from the page's top left corner also when a
 *      rectangle of interest was given.
 *   2. Each thread has its own working state: calls from different threads may run at once, and a call
 *      with reuse set works on the image its own thread built last.  Calls must not re-enter.
 */
BLOCKSEG_EXPORT int32_t local_topdown(CLayoutRequest *request, int32_t reuse);

#ifdef __cplusplus
}
#endif

#endif /* BLOCKSEG_LAYOUT_API_H */
