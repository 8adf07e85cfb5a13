/* host.c - a minimal host of libblockseg: draws a page in memory, segments it, prints the blocks. */
#include <blockseg/layout_api.h>
#include <stdio.h>
#include <stdlib.h>

enum { WIDTH = 2480, HEIGHT = 3508, DPI = 300, ROW_BYTES = (WIDTH + 7) / 8 };

/* Sets the pixels of an inclusive rectangle: a set bit is ink, the leftmost pixel is the top bit. */
static void fill(uint8_t *bits, int left, int top, int right, int bottom) {
    for (int y = top; y <= bottom; y++)
        for (int x = left; x <= right; x++)
            bits[(size_t)y * ROW_BYTES + (size_t)x / 8] |= (uint8_t)(0x80 >> (x % 8));
}

/* Text lines of "words" between left and right, from top to bottom: ink `height` pixels high, a
   line every height * 4 / 3 pixels, words 40 to 160 pixels long with 25 pixels between them. */
static void text(uint8_t *bits, int left, int right, int top, int bottom, int height) {
    unsigned seed = (unsigned)(left + top);
    for (int y = top; y + height <= bottom; y += height * 4 / 3) {
        for (int x = left;;) {
            seed = seed * 1103515245u + 12345u;
            int end = x + 40 + (int)(seed >> 16) % 120;
            if (end > right) break;
            fill(bits, x, y, end, y + height);
            x = end + 25;
        }
    }
}

int main(void) {
    static const char *const type_names[] = {"text", "vertical text", "drawing", "picture"};
    uint8_t *bits = calloc((size_t)HEIGHT * ROW_BYTES, 1);
    const uint8_t **rows = malloc(HEIGHT * sizeof *rows);
    CBlockResult *results = malloc(BLOCKSEG_MAX_RESULTS * sizeof *results); /* room for one call */
    if (!bits || !rows || !results) return 1;
    for (int y = 0; y < HEIGHT; y++) rows[y] = bits + (size_t)y * ROW_BYTES;

    text(bits, 400, 2080, 200, 300, 90);     /* a title across the page */
    text(bits, 200, 1190, 500, 1500, 36);    /* two paragraphs in the left column */
    text(bits, 200, 1190, 1620, 3300, 36);
    fill(bits, 1290, 500, 2280, 1300);       /* a picture at the top of the right column */
    text(bits, 1290, 2280, 1400, 3300, 36);  /* and a paragraph under it */

    CLayoutRequest request = {0};
    request.src_width = WIDTH;
    request.src_height = HEIGHT;
    request.src_rows = rows;
    request.resolution = DPI;
    request.roi = NULL;  /* the whole page */
    request.result_count = 0;
    request.results = results;
    if (local_topdown(&request, 0) != BLOCKSEG_OK) {
        fprintf(stderr, "host: the page could not be prepared\n");
        return 1;
    }
    /* Working-image pixels (about 100 per inch), inclusive, in reading order. */
    for (int i = 0; i < request.result_count; i++) {
        const CBlockResult *b = &results[i];
        printf("%d %d %d %d %s\n", b->left, b->top, b->right, b->bottom, type_names[b->type]);
    }
    free(results);
    free(rows);
    free(bits);
    return 0;
}
