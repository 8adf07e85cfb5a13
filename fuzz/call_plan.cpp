// call_plan.cpp - decoding and encoding the calls of a fuzz input.
#include "call_plan.h"

#include <algorithm>

#include "support/call_checks.h"

namespace blockseg::fuzz {

namespace {

// Rectangles drawn on a kRectangles page are fewer than this.
constexpr uint8_t kMaxRects = 32;
// Raw bytes of a kRawBytes page are at most this many.
constexpr uint16_t kMaxRawBytes = 4096;

// Takes one byte for an extreme side, two for an ordinary one. The ordinary form maps 0 to 1 and
// 1199 to 1200, so it never gives a side below 1 or above kMaxSide.
int32_t read_side(ByteReader& in, bool extreme) {
    if (extreme) return kExtremeSides[in.u8() % kExtremeSideCount];
    return 1 + in.u16() % kMaxSide;
}

// The inverse of read_side, which holds only for the sides that form can express: an extreme side
// missing from the table would be written as 14, and read_side wraps that to entry 0.
void write_side(int32_t side, bool extreme, ByteWriter& out) {
    if (extreme) {
        const auto* at = std::find(std::begin(kExtremeSides), std::end(kExtremeSides), side);
        out.u8(static_cast<uint8_t>(at - std::begin(kExtremeSides)));
    } else {
        out.u16(static_cast<uint16_t>(side - 1));
    }
}

// Bytes 0 to 15 pick a table entry, 16 to 254 stand for themselves and 255 announces four more
// bytes. Byte 1 thus gives 300, byte 120 gives 120.
int32_t read_resolution(ByteReader& in) {
    const uint8_t selector = in.u8();
    if (selector < kResolutionCount) return kResolutions[selector];
    if (selector == kResolutionRaw) return in.i32();
    return selector;
}

void write_resolution(int32_t resolution, ByteWriter& out) {
    const auto* at = std::find(std::begin(kResolutions), std::end(kResolutions), resolution);
    // The table is tried first: 72 goes out as index 4, not as the byte 72.
    if (at != std::end(kResolutions)) {
        out.u8(static_cast<uint8_t>(at - std::begin(kResolutions)));
    } else if (resolution >= kResolutionCount && resolution < kResolutionRaw) {
        out.u8(static_cast<uint8_t>(resolution));
    } else {
        // Small values outside the table need the long form too: a plain byte 10 would be read
        // back as entry 10, which is 0.
        out.u8(kResolutionRaw);
        out.i32(resolution);
    }
}

PagePlan read_page(ByteReader& in) {
    PagePlan page;
    page.fill = static_cast<Fill>(in.u8() % static_cast<uint8_t>(Fill::kCount));
    page.row_period = in.u8();
    switch (page.fill) {
        case Fill::kRawBytes:
            // The length is 0 to kMaxRawBytes; the vector is shorter when the input ends first.
            page.raw = in.bytes(in.u16() % (kMaxRawBytes + 1));
            break;
        case Fill::kNoise:
            page.density = in.u8();
            page.seed = in.u32();
            break;
        case Fill::kRectangles: {
            const uint8_t n = in.u8() % kMaxRects;
            for (uint8_t k = 0; k < n; ++k) {
                PaintedRect r{};
                r.x = in.u16();
                r.y = in.u16();
                r.w = in.u16();
                r.h = in.u16();
                r.erase = (in.u8() & 1) != 0;
                page.rects.push_back(r);
            }
            break;
        }
        case Fill::kText:
            // Braces, unlike a call's parentheses, guarantee evaluation from left to right, so the
            // bytes reach the members in input order.
            page.text = TextLayout{in.u8(), in.u8(), in.u8(), in.u8(), in.u8(), in.u8(), in.u8()};
            break;
        default:
            break;
    }
    return page;
}

// Writes only the fields of the chosen fill, in read_page's order; values set for another fill
// come back as defaults.
void write_page(const PagePlan& page, ByteWriter& out) {
    out.u8(static_cast<uint8_t>(page.fill));
    out.u8(page.row_period);
    switch (page.fill) {
        case Fill::kRawBytes:
            // Needs at most kMaxRawBytes bytes: 4097 would be read as length 0, and the bytes
            // themselves as the next fields.
            out.u16(static_cast<uint16_t>(page.raw.size()));
            out.bytes(page.raw);
            break;
        case Fill::kNoise:
            out.u8(page.density);
            out.u32(page.seed);
            break;
        case Fill::kRectangles:
            // Holds for up to 31 rectangles; a count of 32 would be read as 0.
            out.u8(static_cast<uint8_t>(page.rects.size()));
            for (const PaintedRect& r : page.rects) {
                out.u16(r.x);
                out.u16(r.y);
                out.u16(r.w);
                out.u16(r.h);
                out.u8(r.erase ? 1 : 0);
            }
            break;
        case Fill::kText: {
            const TextLayout& t = page.text;
            for (uint8_t v : {t.margin, t.columns, t.column_gap, t.line_height, t.line_gap,
                              t.word_width, t.word_gap})
                out.u8(v);
            break;
        }
        default:
            break;
    }
}

// bound_call: keeps a fresh call within kMaxSide and kMaxWorkingPixels (see read_call).
void bound_call(CallPlan* plan) {
    if (plan->reuse != 0) return;  // the page is not read and nothing is built
    reliability::Geometry g =
        reliability::expected_geometry(plan->src_width, plan->src_height, plan->resolution);
    if (!g.valid) return;  // the call must fail before it reads a row
    // Only extreme sides can get here, since read_side keeps ordinary ones within kMaxSide.
    if (plan->src_width > kMaxSide || plan->src_height > kMaxSide) {
        plan->skip = true;
        return;
    }
    while (g.valid && int64_t{g.width} * g.height > kMaxWorkingPixels) {
        // Stops at INT32_MAX instead of doubling past it, which would be signed overflow: 1 << 30
        // already exceeds INT32_MAX / 2.
        plan->resolution = plan->resolution > INT32_MAX / 2 ? INT32_MAX : plan->resolution * 2;
        g = reliability::expected_geometry(plan->src_width, plan->src_height, plan->resolution);
    }
}

}  // namespace

// Reuse does not shorten the layout: sides, resolution and page are still consumed, so the next
// call starts at the right byte. An exhausted input decodes to a fresh 1 x 1 call at 100 with a
// white page.
CallPlan read_call(ByteReader& in) {
    CallPlan plan;
    const uint8_t flags = in.u8();
    if (flags & kFlagReuse) {
        plan.reuse = in.i32();
        // Zero means a fresh call, which would contradict the flag.
        if (plan.reuse == 0) plan.reuse = 1;
    }
    plan.extreme = (flags & kFlagExtreme) != 0;
    plan.src_width = read_side(in, plan.extreme);
    plan.src_height = read_side(in, plan.extreme);
    plan.resolution = read_resolution(in);
    plan.already = in.u8() % kMaxAlready;
    plan.pattern = in.u8();
    if (flags & kFlagFailAllocations) plan.fail_after = in.u8() % kMaxFailAfter;
    plan.rows_null = (flags & kFlagRowsNull) != 0;
    plan.recheck_reuse = (flags & kFlagRecheckReuse) != 0;
    plan.has_roi = (flags & kFlagRoi) != 0;
    plan.roi_raw = (flags & kFlagRoiRaw) != 0;
    if (plan.has_roi)
        for (int32_t& c : plan.roi) c = plan.roi_raw ? in.i32() : in.i16();
    plan.page = read_page(in);
    // Must follow read_page, whose returned plan replaces the whole page and leaves tail_bits
    // false.
    plan.page.tail_bits = (flags & kFlagTailBits) != 0;
    // Comes last because it needs the final reuse, sides and resolution.
    bound_call(&plan);
    return plan;
}

// Rebuilds the flags from the plan, as they decide which optional fields read_call expects. skip
// is not stored; bound_call works it out again.
void write_call(const CallPlan& plan, ByteWriter& out) {
    uint8_t flags = 0;
    if (plan.reuse != 0) flags |= kFlagReuse;
    if (plan.has_roi) flags |= kFlagRoi;
    // Without a rectangle the raw bit has no effect, so it is dropped and roi_raw reads back as
    // false.
    if (plan.has_roi && plan.roi_raw) flags |= kFlagRoiRaw;
    if (plan.rows_null) flags |= kFlagRowsNull;
    if (plan.fail_after >= 0) flags |= kFlagFailAllocations;
    if (plan.recheck_reuse) flags |= kFlagRecheckReuse;
    if (plan.extreme) flags |= kFlagExtreme;
    if (plan.page.tail_bits) flags |= kFlagTailBits;
    out.u8(flags);
    if (plan.reuse != 0) out.i32(plan.reuse);
    write_side(plan.src_width, plan.extreme, out);
    write_side(plan.src_height, plan.extreme, out);
    write_resolution(plan.resolution, out);
    out.u8(static_cast<uint8_t>(plan.already));
    out.u8(plan.pattern);
    if (plan.fail_after >= 0) out.u8(static_cast<uint8_t>(plan.fail_after));
    if (plan.has_roi) {
        for (int32_t c : plan.roi) {
            if (plan.roi_raw) {
                out.i32(c);
            } else {
                // The short form keeps 16 bits, so coordinates must lie in -32768..32767 unless
                // roi_raw is set.
                out.i16(static_cast<int16_t>(c));
            }
        }
    }
    write_page(plan.page, out);
}

}  // namespace blockseg::fuzz
