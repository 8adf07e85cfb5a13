// axis.h - views of the working image along rows or along columns, so that every walk that exists
// for both directions is written once.
//
// A "line" is a row for RowLines and a column for ColumnLines; the stretch of a line runs across it
// (along the columns of a row, along the rows of a column).  Cross is the other view.
#pragma once

#include "platform/isa.h"

#include <cstdint>

#include "blocks/block_table.h"

namespace blockseg {
BLOCKSEG_ISA_BEGIN

struct ColumnLines;

struct RowLines {
    using Cross = ColumnLines;
    // has_ink: whether row `line` holds at least n ink pixels among columns from to end - 1.
    static int has_ink(int32_t line, int32_t from, int32_t end, int32_t n) {
        return row_has_ink(line, from, end, n);
    }
};

struct ColumnLines {
    using Cross = RowLines;
    // has_ink: whether column `line` holds at least n ink pixels among rows from to end - 1.
    static int has_ink(int32_t line, int32_t from, int32_t end, int32_t n) {
        return column_has_ink(line, from, end, n);
    }
};

BLOCKSEG_ISA_END
}  // namespace blockseg
