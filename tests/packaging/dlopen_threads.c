/* dlopen_threads.c - loads libblockseg.so at run time and calls it from many fresh threads.
 *
 *   dlopen_threads LIBRARY
 *
 * A host that loads the library with dlopen (a ctypes binding, an extension module, a plugin) makes its
 * per-thread state dynamic TLS: the first access of each new thread takes the C library's slow path to
 * allocate it.  This program segments one generated A4 page in the main thread, then starts
 * kThreadsPerRound threads for kRounds rounds; each thread first does some heap traffic (so that the
 * allocator's state and the registers differ from thread to thread), then segments the same page once.
 * Every thread's answer and blocks must equal the main thread's.  Exits 0 when all agree, 1 otherwise,
 * 2 when the library or its symbol cannot be had.
 */
#include "layout_api.h"

#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum {
    kWidth = 2480,                    /* A4 at 300 dpi, pixels */
    kHeight = 3508,                   /* pixels */
    kDpi = 300,                       /* pixels per inch */
    kRowBytes = (kWidth + 7) / 8,     /* bytes per page row */
    kRounds = 150,                    /* rounds of fresh threads */
    kThreadsPerRound = 8,             /* threads started together in one round */
    kHeapBlocks = 12,                 /* blocks each thread allocates before its call */
    kSmallestBlock = 1024,            /* bytes */
    kLargestBlock = 200 * 1024,       /* bytes */
    kMaxResults = BLOCKSEG_MAX_RESULTS /* room a call may use, records */
};

typedef int32_t (*LocalTopdown)(CLayoutRequest *, int32_t);

static LocalTopdown g_local_topdown;
static const uint8_t **g_rows;
static CBlockResult *g_expected;
static int32_t g_expected_count;

/* One thread's seed and what its call gave. */
typedef struct ThreadRun {
    unsigned seed;
    int32_t status;
    int32_t count;
    int same; /* 1 when the blocks equal the main thread's */
} ThreadRun;

/* Sets the pixels of an inclusive rectangle of the page. */
static void fill(uint8_t *bits, int left, int top, int right, int bottom) {
    for (int y = top; y <= bottom; y++)
        for (int x = left; x <= right; x++)
            bits[(size_t)y * kRowBytes + (size_t)x / 8] |= (uint8_t)(0x80 >> (x % 8));
}

/* Lines of words `height` pixels high between left and right, from top to bottom. */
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

/* Segments the page into `results`; returns local_topdown's answer and sets *count. */
static int32_t segment(CBlockResult *results, int32_t *count) {
    CLayoutRequest request;
    memset(&request, 0, sizeof request);
    request.src_width = kWidth;
    request.src_height = kHeight;
    request.src_rows = g_rows;
    request.resolution = kDpi;
    request.results = results;
    int32_t status = g_local_topdown(&request, 0);
    *count = request.result_count;
    return status;
}

/* Thread body: heap traffic of varied sizes, then one call compared with the main thread's. */
static void *run_thread(void *arg) {
    ThreadRun *run = arg;
    void *blocks[kHeapBlocks];
    unsigned seed = run->seed;
    for (int i = 0; i < kHeapBlocks; i++) {
        seed = seed * 1103515245u + 12345u;
        size_t size = kSmallestBlock + (seed >> 8) % (kLargestBlock - kSmallestBlock);
        blocks[i] = malloc(size);
        if (blocks[i]) memset(blocks[i], (int)(seed & 0xff), size);
    }
    for (int i = 0; i < kHeapBlocks; i += 2) free(blocks[i]);

    CBlockResult *results = calloc(kMaxResults, sizeof *results);
    run->same = 0;
    if (results) {
        run->status = segment(results, &run->count);
        run->same = run->status == BLOCKSEG_OK && run->count == g_expected_count &&
                    memcmp(results, g_expected, (size_t)g_expected_count * sizeof *results) == 0;
    }
    free(results);
    for (int i = 1; i < kHeapBlocks; i += 2) free(blocks[i]);
    return NULL;
}

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: dlopen_threads LIBRARY\n");
        return 2;
    }
    void *library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "dlopen_threads: %s\n", dlerror());
        return 2;
    }
    *(void **)&g_local_topdown = dlsym(library, "local_topdown");
    if (!g_local_topdown) {
        fprintf(stderr, "dlopen_threads: %s: no local_topdown\n", argv[1]);
        return 2;
    }

    uint8_t *bits = calloc((size_t)kHeight * kRowBytes, 1);
    g_rows = malloc(kHeight * sizeof *g_rows);
    g_expected = calloc(kMaxResults, sizeof *g_expected);
    if (!bits || !g_rows || !g_expected) {
        fprintf(stderr, "dlopen_threads: out of memory\n");
        return 2;
    }
    for (int y = 0; y < kHeight; y++) g_rows[y] = bits + (size_t)y * kRowBytes;
    text(bits, 400, 2080, 200, 300, 90);
    text(bits, 200, 1190, 500, 1500, 36);
    text(bits, 200, 1190, 1620, 3300, 36);
    fill(bits, 1290, 500, 2280, 1300);
    text(bits, 1290, 2280, 1400, 3300, 36);

    int32_t status = segment(g_expected, &g_expected_count);
    if (status != BLOCKSEG_OK || g_expected_count == 0) {
        fprintf(stderr, "dlopen_threads: the main thread's call gave %d with %d blocks\n", status,
                g_expected_count);
        return 1;
    }

    int failed = 0;
    for (int round = 0; round < kRounds; round++) {
        pthread_t threads[kThreadsPerRound];
        ThreadRun runs[kThreadsPerRound];
        for (int t = 0; t < kThreadsPerRound; t++) {
            runs[t].seed = (unsigned)(round * kThreadsPerRound + t + 1);
            runs[t].status = -1;
            runs[t].count = 0;
            if (pthread_create(&threads[t], NULL, run_thread, &runs[t]) != 0) {
                fprintf(stderr, "dlopen_threads: a thread could not be started\n");
                return 2;
            }
        }
        for (int t = 0; t < kThreadsPerRound; t++) {
            pthread_join(threads[t], NULL);
            if (!runs[t].same) {
                if (failed < 10)
                    fprintf(stderr, "dlopen_threads: round %d thread %d: answer %d, %d blocks (expected 0, %d)\n",
                            round, t, runs[t].status, runs[t].count, g_expected_count);
                failed++;
            }
        }
    }
    printf("dlopen_threads: %d of %d first calls of new threads differ from the main thread's\n", failed,
           kRounds * kThreadsPerRound);
    free(g_expected);
    free(g_rows);
    free(bits);
    dlclose(library);
    return failed ? 1 : 0;
}
