// axis.h - views of the working image along rows or along columns, so that every walk that exists
// for both directions is written once.
//
// A "line" is a row for RowLines and a column for ColumnLines; the stretch of a line runs across it
// (along the columns of a row, along the rows of a column).  Cross is the other view.
#pragma once

#include "platform/isa.h"

#include <cstdint>

#include "image/column_image.h"
#include "image/working_image.h"
#include "probes/bit_span.h"
#include "probes/ink_probes.h"

namespace blockseg {
BLOCKSEG_ISA_BEGIN

struct ColumnLines;

struct RowLines {
    using Cross = ColumnLines;
    // Probe: whether a row holds at least n ink pixels among columns from to end - 1, for row after
    // row (row_has_ink with the work that depends only on the stretch done once).
    class Probe {
    public:
        Probe(int32_t from, int32_t end, int32_t n) : stretch_(from, end, n), rows_(g_work.work_rows) {}
        int has_ink(int32_t line) const { return stretch_.reaches(rows_[line]) ? 1 : 0; }
        // The stretch and the packed line it is applied to, for probing lines in batches.
        const StretchProbe& stretch() const { return stretch_; }
        const uint8_t* line_data(int32_t line) const { return rows_[line]; }
        // Bytes from one line's data to the next one's: the rows lie one after another.
        int64_t line_stride() const { return g_work.work_bytes_per_row; }

    private:
        StretchProbe stretch_;
        uint8_t* const* rows_;
    };
};

struct ColumnLines {
    using Cross = RowLines;
    // Probe: the same for columns over rows from to end - 1 (column_has_ink): lines of the
    // transposed copy, or a walk down the working image when there is none.
    class Probe {
    public:
        Probe(int32_t from, int32_t end, int32_t n)
            : stretch_(from, end, n), from_(from), end_(end), n_(n),
              lines_(column_line(0)), bytes_per_line_(g_columns.bytes_per_line) {}
        int has_ink(int32_t line) const {
            if (lines_ != nullptr)
                return stretch_.reaches(lines_ + int64_t{line} * bytes_per_line_) ? 1 : 0;
            return column_walk_has_ink(line, from_, end_, n_);
        }
        // The stretch and the packed line it is applied to, for probing lines in batches; no line
        // (nullptr) without the transposed copy.
        const StretchProbe& stretch() const { return stretch_; }
        const uint8_t* line_data(int32_t line) const {
            return lines_ != nullptr ? lines_ + int64_t{line} * bytes_per_line_ : nullptr;
        }
        int64_t line_stride() const { return bytes_per_line_; }

    private:
        StretchProbe stretch_;
        int32_t from_, end_, n_;
        const uint8_t* lines_;  // line 0 of the transposed copy, or nullptr
        int64_t bytes_per_line_;
    };
};

BLOCKSEG_ISA_END
}  // namespace blockseg
