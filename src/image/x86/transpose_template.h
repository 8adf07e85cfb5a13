// transpose_template.h - one vector tile transposer, included once per vector width by
// image/x86/transpose_impl.h with these macros set:
//
//   TILE_FUNCTION    the name of the transposer
//   TILE_ATTRIBUTES  its target attribute (the instruction set of the lanes)
//   TILE_LANES       the lanes: a struct with the vector type V, kRows (rows per tile) and the
//                    operations load_rows, or_, is_white, unpack_lo<bits>, unpack_hi<bits>, add,
//                    store_mask
//
// The tile is kRows rows by 16 bytes (128 columns) at y0, b0.  Vector i holds, in each of its
// 16-byte halves, the bytes of one row, rows taken bottom first; four rounds of unpacking leave in
// each vector byte column k of the rows, so that the byte mask of its top bits is column 8k of the
// rows with the top row in the highest bit, which is the order of a column line.  Adding a vector to
// itself brings the next column's bits to the top.
// No include guard: each inclusion defines one more transposer.

TILE_ATTRIBUTES void TILE_FUNCTION(uint8_t* bits, int32_t bytes_per_line, int32_t y0, int32_t b0) {
    using L = TILE_LANES;
    using V = typename L::V;
    const int32_t h = g_work.work_height, bytes_per_row = g_work.work_bytes_per_row;
    V a[16];
    V any = L::load_rows(y0, b0, 0, h);
    a[0] = any;
    for (int32_t i = 1; i < 16; ++i) {
        a[i] = L::load_rows(y0, b0, i, h);
        any = L::or_(any, a[i]);
    }
    if (L::is_white(any)) return;
    V b[16], c[16];
    for (int32_t j = 0; j < 8; ++j) {  // pairs of rows, byte by byte
        b[j] = L::template unpack_lo<8>(a[2 * j], a[2 * j + 1]);
        b[j + 8] = L::template unpack_hi<8>(a[2 * j], a[2 * j + 1]);
    }
    for (int32_t half = 0; half < 16; half += 8)  // quads of rows
        for (int32_t j = 0; j < 4; ++j) {
            c[half + j] = L::template unpack_lo<16>(b[half + 2 * j], b[half + 2 * j + 1]);
            c[half + j + 4] = L::template unpack_hi<16>(b[half + 2 * j], b[half + 2 * j + 1]);
        }
    for (int32_t q = 0; q < 16; q += 4)  // eights of rows
        for (int32_t j = 0; j < 2; ++j) {
            b[q + j] = L::template unpack_lo<32>(c[q + 2 * j], c[q + 2 * j + 1]);
            b[q + j + 2] = L::template unpack_hi<32>(c[q + 2 * j], c[q + 2 * j + 1]);
        }
    // b[q + j] for q = 0, 4, 8, 12 now holds, as two 64-bit halves (per 16-byte half), byte
    // columns q and q + 1 (j = 0, 1) or q + 2 and q + 3 (j = 2, 3), of rows 0-7 (even j) or 8-15
    // (odd j).
    for (int32_t q = 0; q < 16; q += 4) {
        for (int32_t j = 0; j < 2; ++j) {
            const V rows_lo = b[q + 2 * j], rows_hi = b[q + 2 * j + 1];
            const V pair[2] = {L::template unpack_lo<64>(rows_lo, rows_hi),
                               L::template unpack_hi<64>(rows_lo, rows_hi)};
            for (int32_t e = 0; e < 2; ++e) {
                const int32_t k = q + 2 * j + e;  // the byte column this vector holds
                if (b0 + k >= bytes_per_row) continue;
                V v = pair[e];
                uint8_t* line = bits + int64_t{b0 + k} * 8 * bytes_per_line + (y0 >> 3);
                // Every mask is stored, white or not: a test would cost more than the store when
                // ink and white alternate.
                for (int32_t bit = 0; bit < 8; ++bit, v = L::add(v, v))
                    L::store_mask(line + int64_t{bit} * bytes_per_line, v);
            }
        }
    }
}
