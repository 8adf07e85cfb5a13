// synthetic_page.cpp - layout and drawing of synthetic pages: text lines of glyph-like shapes, titles,
// vertical text, halftone pictures, line drawings, rules, specks and grids of small blocks.
//
// Layout happens in inches, so that the random decisions do not depend on the resolution; only the
// final drawing of rectangles turns inches into pixels.  Strokes are at least 0.011 in thick, so
// that they survive the point sampling to the working resolution of about 100 dpi.
#include "support/synthetic_page.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <vector>

namespace blockseg::testing {

namespace {

// Body text, inches: a font of 0.17 in (12 pt) with the proportions of a common book face, set with
// the usual leading of 1.2 font sizes.
constexpr double kXHeight = 0.08;
constexpr double kAscender = 0.042;   // above the x-height
constexpr double kDescender = 0.037;  // below the baseline
constexpr double kStroke = 0.012;     // stems and bars
constexpr double kFontSize = 0.17;
constexpr double kLineSpacing = 1.2;  // line pitch, in font sizes
constexpr double kGlyphGap = 0.012;   // between the glyphs of a word
constexpr double kWordGap = 0.06;     // between words, before justification
constexpr double kMaxWordGap = 0.12;  // justification stretches no gap beyond this
constexpr double kIndent = 0.2;       // first line of a paragraph
constexpr double kParagraphGap = 0.5; // extra white between paragraphs, in line pitches
constexpr int32_t kMinParagraphLines = 2;
constexpr int32_t kMaxParagraphLines = 12;
// Last line of a paragraph: this share of the column width, at least and at most.
constexpr double kMinLastLine = 0.2;
constexpr double kMaxLastLine = 0.85;

// Title: glyphs this many times the body size, this much white below.
constexpr double kTitleScale = 2.0;
constexpr double kTitleGap = 0.35;
constexpr int32_t kMinTitleWords = 2;
constexpr int32_t kMaxTitleWords = 6;

// Columns and the items placed in them, inches.
constexpr double kGutter = 0.3;        // between text columns
constexpr double kItemPad = 0.2;       // between an item and the text above and below it
constexpr double kRuleThickness = 0.015;
constexpr double kMinPicture = 1.2, kMaxPicture = 2.5;   // picture heights
constexpr double kMinDrawing = 1.0, kMaxDrawing = 2.0;   // drawing heights
constexpr double kMaxItemShare = 0.5;  // an item takes at most this share of the column height
constexpr int32_t kPlacementTries = 30;

// Vertical text, inches: square characters stacked in columns read right to left.
constexpr double kEm = 0.15;
constexpr double kCharPitch = 0.17;  // advance down a column
constexpr double kBandPitch = 0.23;  // advance from one column of characters to the next

// Pictures: a halftone screen of 60 cells per inch, dots sized by a smooth random density.
constexpr double kScreen = 1.0 / 60;
constexpr int32_t kDensityWaves = 3;

// Drawings: strokes of this thickness, inches.
constexpr double kThinStroke = 0.011;

// Specks: most are small enough to vanish at 100 dpi, some are not.  Sizes in inches.
constexpr double kMinSpeck = 0.004, kMaxSmallSpeck = 0.01, kMaxSpeck = 0.025;
constexpr double kLargeSpeckShare = 0.3;
constexpr double kMaxSpecks = 1e7;

// Accepted ranges of the page description.
constexpr int32_t kMinDpi = 10, kMaxDpi = 2400;
constexpr int32_t kMaxColumns = 4;
constexpr double kMinPageInches = 1.0, kMaxPageInches = 100.0;

// Block grid, inches: cell pitch = largest block + gap + placement slack.
// Glyphs at least 6 working pixels wide: tightening passes over runs of fewer than five ink lines.
constexpr double kGridGlyphWidth = 0.07, kGridGlyphGap = 0.015;
constexpr int32_t kGridMinGlyphs = 2, kGridMaxGlyphs = 4;
constexpr double kGridBlockMaxWidth = kGridMaxGlyphs * (kGridGlyphWidth + kGridGlyphGap) - kGridGlyphGap;
constexpr double kGridBlockHeight = 0.15;
constexpr double kGridGap = 0.36;    // > 30 working pixels: no shape test in narrow blocks
constexpr double kGridSlack = 0.04;  // random shift of a block inside its cell
constexpr double kGridMargin = 0.5;
constexpr double kGridPitchX = kGridBlockMaxWidth + kGridGap + kGridSlack;
constexpr double kGridPitchY = kGridBlockHeight + kGridGap + kGridSlack;
constexpr double kGridShortGlyph = 0.09;  // height of the glyphs without ascender

// Random streams drawn from one seed, so that one kind of content does not shift another.
constexpr uint64_t kStreamLayout = 0;
constexpr uint64_t kStreamSpecks = 1;
constexpr uint64_t kStreamGrid = 2;
constexpr uint64_t kStreamItems = 16;  // one stream per picture or drawing from here on

// sine: sin(x) from additions and multiplications only, so that pages do not depend on the
// platform's mathematical library.  Error below 1e-6 over the reduced range.
double sine(double x) {
    constexpr double kTwoPi = 2 * std::numbers::pi;
    x -= kTwoPi * std::floor(x / kTwoPi + 0.5);  // now in [-pi, pi]
    if (x > std::numbers::pi / 2) x = std::numbers::pi - x;
    if (x < -std::numbers::pi / 2) x = -std::numbers::pi - x;
    const double x2 = x * x;
    // Taylor series to the 13th power on [-pi/2, pi/2].
    double sum = 1.0 / 6227020800.0;
    sum = 1.0 / 39916800.0 - x2 * sum;
    sum = 1.0 / 362880.0 - x2 * sum;
    sum = 1.0 / 5040.0 - x2 * sum;
    sum = 1.0 / 120.0 - x2 * sum;
    sum = 1.0 / 6.0 - x2 * sum;
    return x * (1.0 - x2 * sum);
}

double cosine(double x) { return sine(x + std::numbers::pi / 2); }

// splitmix64: small, fast, and the same on every platform.
class Rng {
public:
    Rng(uint32_t seed, uint64_t stream) : state_((uint64_t{seed} << 16) ^ stream) { next(); }
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // uniform: [0, 1).
    double uniform() { return double(next() >> 11) * 0x1.0p-53; }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    // below: 0 to n - 1, n > 0.
    int32_t below(int32_t n) { return int32_t(next() % uint64_t(n)); }
    // between: lo to hi inclusive.
    int32_t between(int32_t lo, int32_t hi) { return lo + below(hi - lo + 1); }
    bool chance(double p) { return uniform() < p; }

private:
    uint64_t state_;
};

// Draws rectangles given in inches onto a packed page.
class Canvas {
public:
    Canvas(PackedPage* page, int32_t dpi) : page_(page), dpi_(dpi) {}

    // rect: inks [x0, x1) x [y0, y1); each side at least one pixel, widths rounded so that equal
    // strokes get equal pixel widths wherever they lie.  Clipped to the page.
    void rect(double x0, double y0, double x1, double y1) {
        int32_t xa = 0, xb = 0, ya = 0, yb = 0;
        if (!to_pixels(x0, x1, page_->width, &xa, &xb) || !to_pixels(y0, y1, page_->height, &ya, &yb))
            return;
        for (int32_t y = ya; y <= yb; ++y) span(y, xa, xb);
    }

    // ring: the outline of [x0, x1) x [y0, y1) with strokes t thick, inside the rectangle.
    void ring(double x0, double y0, double x1, double y1, double t) {
        rect(x0, y0, x1, y0 + t);
        rect(x0, y1 - t, x1, y1);
        rect(x0, y0, x0 + t, y1);
        rect(x1 - t, y0, x1, y1);
    }

    // line: a stroke t thick from (x0, y0) to (x1, y1), stamped every half pixel.
    void line(double x0, double y0, double x1, double y1, double t) {
        const double length = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
        const int32_t steps = std::max(1, int32_t(std::ceil(length * dpi_ * 2)));
        for (int32_t i = 0; i <= steps; ++i) {
            const double f = double(i) / steps;
            const double x = x0 + (x1 - x0) * f, y = y0 + (y1 - y0) * f;
            rect(x - t / 2, y - t / 2, x + t / 2, y + t / 2);
        }
    }

private:
    bool to_pixels(double a, double b, int32_t limit, int32_t* first, int32_t* last) const {
        const int64_t p = std::llround(a * dpi_);
        const int64_t n = std::max<int64_t>(1, std::llround((b - a) * dpi_));
        const int64_t lo = std::max<int64_t>(p, 0), hi = std::min<int64_t>(p + n - 1, limit - 1);
        if (lo > hi) return false;
        *first = int32_t(lo);
        *last = int32_t(hi);
        return true;
    }

    void span(int32_t y, int32_t xa, int32_t xb) {
        uint8_t* row = page_->row(y);
        const int32_t ba = xa >> 3, bb = xb >> 3;
        const auto ma = uint8_t(0xFFu >> (xa & 7));
        const auto mb = uint8_t(0xFFu << (7 - (xb & 7)));
        if (ba == bb) {
            row[ba] |= uint8_t(ma & mb);
            return;
        }
        row[ba] |= ma;
        if (bb - ba > 1) std::memset(row + ba + 1, 0xFF, size_t(bb - ba - 1));
        row[bb] |= mb;
    }

    PackedPage* page_;
    int32_t dpi_;
};

// ---- Latin-like text ----

struct Font {
    double xh, asc, desc, stroke;
};

Font body_font(double scale) {
    return Font{kXHeight * scale, kAscender * scale, kDescender * scale, kStroke * scale};
}

// Glyph shapes after the strokes of lower-case letters: o, n, b/d/h, l/t, p/q, g/y, e, i, m, v.
enum class Shape : uint8_t {
    kRound, kArch, kTall, kStem, kDeep, kForked, kBarred, kDotted, kDoubleArch, kPointed
};

struct Glyph {
    Shape shape;
    double width;  // inches
};

using Word = std::vector<Glyph>;

// Relative frequencies and widths (in x-heights) of the shapes: about a quarter of the letters reach
// up to the ascender line and a tenth down to the descender line, as in English text.
struct ShapeInfo {
    Shape shape;
    int32_t weight;
    double width;
};
constexpr ShapeInfo kShapes[] = {
    {Shape::kRound, 12, 0.9},  {Shape::kArch, 14, 0.85},   {Shape::kTall, 14, 0.9},
    {Shape::kStem, 10, 0.35},  {Shape::kDeep, 6, 0.9},     {Shape::kForked, 4, 0.85},
    {Shape::kBarred, 14, 0.85}, {Shape::kDotted, 10, 0.3}, {Shape::kDoubleArch, 4, 1.35},
    {Shape::kPointed, 6, 0.85},
};

Glyph random_glyph(Rng& rng, const Font& f) {
    int32_t total = 0;
    for (const ShapeInfo& s : kShapes) total += s.weight;
    int32_t pick = rng.below(total);
    for (const ShapeInfo& s : kShapes) {
        if (pick < s.weight) return Glyph{s.shape, s.width * f.xh * rng.range(0.9, 1.1)};
        pick -= s.weight;
    }
    return Glyph{Shape::kRound, f.xh};
}

// Word lengths, letters: mostly 2 to 6.
constexpr int32_t kWordLengths[] = {1, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 7, 7, 8, 9, 10, 12};

Word random_word(Rng& rng, const Font& f) {
    const int32_t n = kWordLengths[rng.below(int32_t(std::size(kWordLengths)))];
    Word w;
    for (int32_t i = 0; i < n; ++i) w.push_back(random_glyph(rng, f));
    return w;
}

double word_width(const Word& w, double glyph_gap) {
    double sum = 0;
    for (const Glyph& g : w) sum += g.width;
    return sum + glyph_gap * double(w.size() - 1);
}

// draw_glyph: the glyph with its left edge at x on the baseline b.
void draw_glyph(Canvas& c, const Glyph& g, double x, double b, const Font& f) {
    const double t = f.stroke, w = g.width, top = b - f.xh;
    switch (g.shape) {
    case Shape::kRound:
        c.ring(x, top, x + w, b, t);
        break;
    case Shape::kArch:
        c.rect(x, top, x + t, b);
        c.rect(x, top, x + w, top + t);
        c.rect(x + w - t, top, x + w, b);
        break;
    case Shape::kTall:
        c.rect(x, top - f.asc, x + t, b);
        c.ring(x, top, x + w, b, t);
        break;
    case Shape::kStem:
        c.rect(x + (w - t) / 2, top - f.asc, x + (w + t) / 2, b);
        c.rect(x, top, x + w, top + t);
        break;
    case Shape::kDeep:
        c.ring(x, top, x + w, b, t);
        c.rect(x, top, x + t, b + f.desc);
        break;
    case Shape::kForked:
        c.rect(x, top, x + t, b);
        c.rect(x + w - t, top, x + w, b + f.desc);
        c.rect(x, b - t, x + w, b);
        c.rect(x, b + f.desc - t, x + w, b + f.desc);
        break;
    case Shape::kBarred:
        c.ring(x, top, x + w, b, t);
        c.rect(x, top + (f.xh - t) / 2, x + w, top + (f.xh + t) / 2);
        break;
    case Shape::kDotted: {
        const double m = x + (w - t) / 2;
        c.rect(m, top, m + t, b);
        c.rect(m, top - f.asc, m + t, top - f.asc + t * 1.5);
        break;
    }
    case Shape::kDoubleArch:
        c.rect(x, top, x + t, b);
        c.rect(x + (w - t) / 2, top, x + (w + t) / 2, b);
        c.rect(x + w - t, top, x + w, b);
        c.rect(x, top, x + w, top + t);
        break;
    case Shape::kPointed:
        c.line(x + t / 2, top + t / 2, x + w / 2, b - t / 2, t);
        c.line(x + w / 2, b - t / 2, x + w - t / 2, top + t / 2, t);
        break;
    }
}

void draw_word(Canvas& c, const Word& w, double x, double b, const Font& f, double glyph_gap) {
    for (const Glyph& g : w) {
        draw_glyph(c, g, x, b, f);
        x += g.width + glyph_gap;
    }
}

// A line of words: the words that fit into width, in order.  A word that does not fit is carried
// over to the next line.
struct LineFiller {
    Rng& rng;
    Font font;
    Word pending;

    std::vector<Word> fill(double width, double* used) {
        std::vector<Word> words;
        *used = 0;
        for (;;) {
            if (pending.empty()) pending = random_word(rng, font);
            const double need =
                *used + (words.empty() ? 0 : kWordGap) + word_width(pending, kGlyphGap);
            if (need > width) {
                // A word too long for an empty line would block every later line.
                if (words.empty()) pending.clear();
                break;
            }
            *used = need;
            words.push_back(std::move(pending));
            pending.clear();
        }
        return words;
    }
};

// Text lines from y0 down to y1 between x0 and x1, in paragraphs.
void fill_text(Canvas& c, Rng& rng, double x0, double y0, double x1, double y1) {
    const Font f = body_font(1.0);
    const double pitch = kFontSize * kLineSpacing;
    const double lead = (pitch - (f.asc + f.xh + f.desc)) / 2;
    LineFiller filler{rng, f, {}};
    double y = y0;
    for (;;) {
        const int32_t lines = rng.between(kMinParagraphLines, kMaxParagraphLines);
        for (int32_t i = 0; i < lines; ++i) {
            if (y + pitch > y1) return;
            const bool first = i == 0, last = i == lines - 1;
            const double lx = x0 + (first ? kIndent : 0);
            double width = x1 - lx;
            if (last) width *= rng.range(kMinLastLine, kMaxLastLine);
            double used = 0;
            std::vector<Word> words = filler.fill(width, &used);
            double gap = kWordGap;
            if (!last && words.size() > 1)
                gap = std::min(kMaxWordGap, kWordGap + (width - used) / double(words.size() - 1));
            const double baseline = y + lead + f.asc + f.xh;
            double x = lx;
            for (const Word& w : words) {
                draw_word(c, w, x, baseline, f, kGlyphGap);
                x += word_width(w, kGlyphGap) + gap;
            }
            y += pitch;
        }
        y += kParagraphGap * pitch;
    }
}

// ---- Vertical text ----

// draw_character: a square character of horizontal and vertical strokes in the box at (x, y).
void draw_character(Canvas& c, Rng& rng, double x, double y) {
    const double m = kEm * 0.08, t = kStroke;
    const double l = x + m, r = x + kEm - m, top = y + m, bot = y + kEm - m;
    // One bar across the whole box and one stroke down it, so that every character fills its box.
    const double yb = rng.range(top, bot - t);
    c.rect(l, yb, r, yb + t);
    const double xs = rng.range(l, r - t);
    c.rect(xs, top, xs + t, bot);
    const int32_t bars = rng.between(1, 3);
    for (int32_t i = 0; i < bars; ++i) {
        const double yy = rng.range(top, bot - t);
        const double a = rng.chance(0.5) ? l : rng.range(l, (l + r) / 2);
        const double b = rng.chance(0.5) ? r : rng.range((l + r) / 2, r);
        c.rect(a, yy, b, yy + t);
    }
    if (rng.chance(0.4)) {
        // Each draw in its own statement, so that the order is the same with every compiler: the
        // bottom edge is drawn before the right one.
        const double xa = rng.range(l, (l + r) / 2), ya = rng.range(top, (top + bot) / 2);
        const double yb_ring = rng.range(ya + 4 * t, bot);
        const double xb_ring = rng.range(xa + 4 * t, r);
        c.ring(xa, ya, xb_ring, yb_ring, t);
    } else {
        const double xx = rng.range(l, r - t);
        c.rect(xx, rng.range(top, (top + bot) / 2), xx + t, bot);
    }
}

// Columns of characters from the right edge x1 leftwards to x0, between y0 and y1, in paragraphs.
void fill_vertical_text(Canvas& c, Rng& rng, double x0, double y0, double x1, double y1) {
    const int32_t full = int32_t((y1 - y0 - (kCharPitch - kEm)) / kCharPitch);
    if (full < 2) return;
    double x = x1 - kEm;
    for (;;) {
        const int32_t bands = rng.between(kMinParagraphLines, kMaxParagraphLines / 2);
        for (int32_t i = 0; i < bands; ++i) {
            if (x < x0) return;
            const bool first = i == 0, last = i == bands - 1;
            int32_t n = full;
            if (last) n = std::max(1, int32_t(full * rng.range(kMinLastLine, kMaxLastLine)));
            for (int32_t k = first ? 1 : 0; k < n; ++k) draw_character(c, rng, x, y0 + k * kCharPitch);
            x -= kBandPitch;
        }
        x -= kParagraphGap * kBandPitch;
    }
}

// ---- Pictures and drawings ----

// A halftone picture: dots on a 60-per-inch screen, sized by a density made of a few random waves
// plus per-dot noise.
void draw_picture(Canvas& c, Rng& rng, double x0, double y0, double x1, double y1) {
    double amp[kDensityWaves], fx[kDensityWaves], fy[kDensityWaves], ph[kDensityWaves];
    for (int32_t k = 0; k < kDensityWaves; ++k) {
        const double angle = rng.range(0, 2 * std::numbers::pi), freq = rng.range(0.4, 2.5) * 2 * std::numbers::pi;
        amp[k] = rng.range(0.1, 0.25);
        fx[k] = freq * cosine(angle);
        fy[k] = freq * sine(angle);
        ph[k] = rng.range(0, 2 * std::numbers::pi);
    }
    const double base = rng.range(0.35, 0.6);
    const int32_t nx = int32_t((x1 - x0) / kScreen), ny = int32_t((y1 - y0) / kScreen);
    for (int32_t j = 0; j < ny; ++j) {
        for (int32_t i = 0; i < nx; ++i) {
            const double cx = x0 + (i + 0.5) * kScreen, cy = y0 + (j + 0.5) * kScreen;
            double d = base + rng.range(-0.12, 0.12);
            for (int32_t k = 0; k < kDensityWaves; ++k)
                d += amp[k] * sine(fx[k] * (cx - x0) + fy[k] * (cy - y0) + ph[k]);
            d = std::clamp(d, 0.0, 1.0);
            const double side = std::sqrt(d) * kScreen;
            if (side * 2 < kMinSpeck) continue;
            c.rect(cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2);
        }
    }
}

// A line drawing: a frame, random strokes, a few boxes and a circle, all in thin strokes.
void draw_drawing(Canvas& c, Rng& rng, double x0, double y0, double x1, double y1) {
    const double t = kThinStroke;
    c.ring(x0, y0, x1, y1, t);
    const double m = 0.1;
    const double l = x0 + m, r = x1 - m, top = y0 + m, bot = y1 - m;
    const int32_t strokes = rng.between(6, 14);
    for (int32_t i = 0; i < strokes; ++i) {
        // One draw per statement, the end point before the start point, each y before its x.
        const double ye = rng.range(top, bot);
        const double xe = rng.range(l, r);
        const double ys = rng.range(top, bot);
        const double xs = rng.range(l, r);
        c.line(xs, ys, xe, ye, t);
    }
    const int32_t boxes = rng.between(2, 4);
    for (int32_t i = 0; i < boxes; ++i) {
        const double bw = rng.range(0.15, 0.3) * (r - l), bh = rng.range(0.15, 0.3) * (bot - top);
        const double bx = rng.range(l, r - bw), by = rng.range(top, bot - bh);
        c.ring(bx, by, bx + bw, by + bh, t);
    }
    const double radius = rng.range(0.1, 0.25) * std::min(r - l, bot - top);
    const double cx = rng.range(l + radius, r - radius), cy = rng.range(top + radius, bot - radius);
    constexpr int32_t kCircleSegments = 32;
    for (int32_t k = 0; k < kCircleSegments; ++k) {
        const double a0 = 2 * std::numbers::pi * k / kCircleSegments, a1 = 2 * std::numbers::pi * (k + 1) / kCircleSegments;
        c.line(cx + radius * cosine(a0), cy + radius * sine(a0), cx + radius * cosine(a1),
               cy + radius * sine(a1), t);
    }
}

// ---- Page layout ----

enum class ItemKind : uint8_t { kPicture, kDrawing, kRule };

struct Item {
    ItemKind kind;
    int32_t column;
    double top, bottom;  // the item itself, without its padding
    int32_t index;       // picture or drawing number, for its random stream
};

struct Column {
    double left, right;
};

// place_items: finds a column and a height for every picture, drawing and column rule; an item that
// overlaps others in every try is left out.
std::vector<Item> place_items(Rng& rng, const std::vector<Column>& cols, double y0, double y1,
                              int32_t pictures, int32_t drawings, int32_t column_rules) {
    std::vector<Item> items;
    const double height = y1 - y0;
    auto place = [&](ItemKind kind, double h, int32_t index) {
        for (int32_t attempt = 0; attempt < kPlacementTries; ++attempt) {
            const int32_t col = rng.below(int32_t(cols.size()));
            const double top = rng.range(y0, std::max(y0, y1 - h));
            const Item cand{kind, col, top, top + h, index};
            bool clash = false;
            for (const Item& o : items)
                if (o.column == col && cand.top < o.bottom + 2 * kItemPad + kFontSize &&
                    o.top < cand.bottom + 2 * kItemPad + kFontSize)
                    clash = true;
            if (!clash) {
                items.push_back(cand);
                return;
            }
        }
    };
    for (int32_t i = 0; i < pictures; ++i)
        place(ItemKind::kPicture, std::min(rng.range(kMinPicture, kMaxPicture), kMaxItemShare * height), i);
    for (int32_t i = 0; i < drawings; ++i)
        place(ItemKind::kDrawing, std::min(rng.range(kMinDrawing, kMaxDrawing), kMaxItemShare * height),
              pictures + i);
    for (int32_t i = 0; i < column_rules; ++i) place(ItemKind::kRule, kRuleThickness, 0);
    return items;
}

// draw_item: the item across its column (pictures in a single column take part of the width).
void draw_item(Canvas& c, const Item& it, const Column& col, int32_t n_columns, uint32_t seed) {
    Rng rng(seed, kStreamItems + uint64_t(it.index));
    double l = col.left, r = col.right;
    if (it.kind != ItemKind::kRule && n_columns == 1) {
        const double w = (r - l) * rng.range(0.5, 0.8);
        l += ((r - l) - w) / 2;
        r = l + w;
    }
    switch (it.kind) {
    case ItemKind::kPicture: draw_picture(c, rng, l, it.top, r, it.bottom); break;
    case ItemKind::kDrawing: draw_drawing(c, rng, l, it.top, r, it.bottom); break;
    case ItemKind::kRule: c.rect(l, it.top, r, it.bottom); break;
    }
}

// title_words: the words of the title that fit into width, and their total width.
std::vector<Word> title_words(Rng& rng, const Font& f, double width, double* used) {
    const int32_t n = rng.between(kMinTitleWords, kMaxTitleWords);
    std::vector<Word> words;
    *used = 0;
    for (int32_t i = 0; i < n; ++i) {
        Word w = random_word(rng, f);
        const double need = *used + (words.empty() ? 0 : kWordGap * kTitleScale) +
                            word_width(w, kGlyphGap * kTitleScale);
        if (need > width) break;
        *used = need;
        words.push_back(std::move(w));
    }
    return words;
}

// Pixels for a length in inches, at least 1.
int32_t pixels(double inches, int32_t dpi) {
    return int32_t(std::max<int64_t>(1, std::llround(inches * dpi)));
}

}  // namespace

PackedPage synth_page(const SynthLayout& layout) {
    SynthLayout s = layout;
    s.dpi = std::clamp(s.dpi, kMinDpi, kMaxDpi);
    s.columns = std::clamp(s.columns, 1, kMaxColumns);
    s.width_in = s.width_in >= kMinPageInches ? std::min(s.width_in, kMaxPageInches) : kMinPageInches;
    s.height_in =
        s.height_in >= kMinPageInches ? std::min(s.height_in, kMaxPageInches) : kMinPageInches;
    s.pictures = std::max(s.pictures, 0);
    s.drawings = std::max(s.drawings, 0);
    s.rules = std::max(s.rules, 0);
    if (!(s.speck_density >= 0)) s.speck_density = 0;
    // Margins leave at least half an inch of text area each way.
    const double max_margin = std::max(0.0, (std::min(s.width_in, s.height_in) - 0.5) / 2);
    const double margin = std::clamp(s.margin_in_tenths / 10.0, 0.0, max_margin);

    PackedPage page(pixels(s.width_in, s.dpi), pixels(s.height_in, s.dpi));
    Canvas canvas(&page, s.dpi);
    Rng rng(s.seed, kStreamLayout);

    const double x0 = margin, x1 = s.width_in - margin;
    double y0 = margin;
    const double y1 = s.height_in - margin;
    int32_t rules_left = s.rules;

    if (s.title) {
        const Font tf = body_font(kTitleScale);
        double used = 0;
        const std::vector<Word> words = title_words(rng, tf, x1 - x0, &used);
        double x = x0 + ((x1 - x0) - used) / 2;
        const double baseline = y0 + tf.asc + tf.xh;
        for (const Word& w : words) {
            draw_word(canvas, w, x, baseline, tf, kGlyphGap * kTitleScale);
            x += word_width(w, kGlyphGap * kTitleScale) + kWordGap * kTitleScale;
        }
        y0 = baseline + tf.desc + kTitleGap;
        if (rules_left > 0) {
            const double ry = y0 - kTitleGap / 2;
            canvas.rect(x0, ry, x1, ry + kRuleThickness);
            --rules_left;
        }
    }

    const double col_width =
        ((x1 - x0) - kGutter * (s.columns - 1)) / s.columns;
    std::vector<Column> cols;
    for (int32_t k = 0; k < s.columns; ++k) {
        const double l = x0 + k * (col_width + kGutter);
        cols.push_back(Column{l, l + col_width});
    }
    for (int32_t g = 0; g + 1 < s.columns && rules_left > 0; ++g, --rules_left) {
        const double rx = cols[size_t(g)].right + (kGutter - kRuleThickness) / 2;
        canvas.rect(rx, y0, rx + kRuleThickness, y1);
    }

    const std::vector<Item> items =
        place_items(rng, cols, y0, y1, s.pictures, s.drawings, rules_left);
    for (const Item& it : items) draw_item(canvas, it, cols[size_t(it.column)], s.columns, s.seed);

    // Text fills every column between its items.
    for (int32_t k = 0; k < s.columns; ++k) {
        std::vector<std::pair<double, double>> taken;
        for (const Item& it : items)
            if (it.column == k) taken.emplace_back(it.top - kItemPad, it.bottom + kItemPad);
        std::sort(taken.begin(), taken.end());
        double top = y0;
        taken.emplace_back(y1, y1);
        for (const auto& [a, b] : taken) {
            if (a > top) {
                const Column& col = cols[size_t(k)];
                if (s.vertical_text)
                    fill_vertical_text(canvas, rng, col.left, top, col.right, a);
                else
                    fill_text(canvas, rng, col.left, top, col.right, a);
            }
            top = std::max(top, b);
        }
    }

    if (s.speck_density > 0) {
        Rng specks(s.seed, kStreamSpecks);
        const double n = std::min(kMaxSpecks, std::round(s.speck_density * s.width_in * s.height_in));
        for (int64_t i = 0; i < int64_t(n); ++i) {
            const double x = specks.range(0, s.width_in), y = specks.range(0, s.height_in);
            const double size = specks.chance(kLargeSpeckShare) ? specks.range(kMaxSmallSpeck, kMaxSpeck)
                                                                : specks.range(kMinSpeck, kMaxSmallSpeck);
            canvas.rect(x, y, x + size, y + size);
        }
    }
    return page;
}

PackedPage synth_block_grid(int32_t dpi, int32_t n_blocks, uint32_t seed) {
    dpi = std::clamp(dpi, kMinDpi, kMaxDpi);
    const int32_t n = std::clamp(n_blocks, 0, kMaxGridBlocks);
    const int32_t cells = std::max(1, n + n / 10);
    const auto cols = int32_t(std::ceil(std::sqrt(cells * kGridPitchY / kGridPitchX)));
    const int32_t rows = (cells + cols - 1) / cols;
    const double width = 2 * kGridMargin + cols * kGridPitchX - kGridGap;
    const double height = 2 * kGridMargin + rows * kGridPitchY - kGridGap;
    PackedPage page(pixels(width, dpi), pixels(height, dpi));
    Canvas canvas(&page, dpi);
    Rng rng(seed, kStreamGrid);

    // Which cells hold a block: the first n of a shuffled list.
    std::vector<int32_t> order(size_t(rows) * size_t(cols));
    for (size_t i = 0; i < order.size(); ++i) order[i] = int32_t(i);
    for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[size_t(rng.below(int32_t(i)))]);
    std::vector<bool> filled(order.size(), false);
    for (int32_t i = 0; i < n; ++i) filled[size_t(order[size_t(i)])] = true;

    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t q = 0; q < cols; ++q) {
            if (!filled[size_t(r) * size_t(cols) + size_t(q)]) continue;
            const double bx = kGridMargin + q * kGridPitchX + rng.range(0, kGridSlack);
            const double by = kGridMargin + r * kGridPitchY + rng.range(0, kGridSlack);
            // Heavy glyphs: the first and the last full height, the others full or short.
            const int32_t glyphs = rng.between(kGridMinGlyphs, kGridMaxGlyphs);
            for (int32_t g = 0; g < glyphs; ++g) {
                const double gx = bx + g * (kGridGlyphWidth + kGridGlyphGap);
                const bool tall = g == 0 || g == glyphs - 1 || rng.chance(0.4);
                const double top = tall ? by : by + kGridBlockHeight - kGridShortGlyph;
                canvas.rect(gx, top, gx + kGridGlyphWidth, by + kGridBlockHeight);
            }
        }
    }
    return page;
}

bool write_pbm(const std::string& path, const PackedPage& page) {
    std::ofstream out(path, std::ios::binary);
    out << "P4\n" << page.width << ' ' << page.height << '\n';
    out.write(reinterpret_cast<const char*>(page.bits.data()), std::streamsize(page.bits.size()));
    return bool(out);
}

}  // namespace blockseg::testing
