// direct_writers_test.cpp - the JSON and PAGE XML writers produce the very bytes of the document-tree
// writers they replaced (builder_writers.h), on a table of varied pages and on random ones, at every
// level, in both coordinate systems, for one page and for JSON Lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "builder_writers.h"
#include "output/writer.h"

namespace blockseg::clitest {
namespace {

using host::Coords;
using host::DeskewInfo;
using host::DocumentSettings;
using host::DocumentWriter;
using host::Format;
using host::Level;
using host::PageBlock;
using host::PageRegion;
using host::PageResult;
using host::Rect;
using host::RegionKind;
using host::TextRole;

// A page of `blocks` blocks, each in a region of its own kind and role, in a row down the page.
PageResult page_of(int32_t blocks, const std::string& file = "scan.tif") {
    PageResult r;
    r.file = file;
    r.width = 2480;
    r.height = 3508;
    r.dpi = 300;
    // The geometry is computed from width, height and dpi, so those three must be set first.
    r.working = host::working_geometry(r.width, r.height, r.dpi);
    for (int32_t k = 0; k < blocks; ++k) {
        PageBlock b;
        b.order = k + 1;
        b.type = uint8_t(k % 4);
        // Blocks are spaced 40 source pixels apart and span 30, so they never overlap. Block k = 2
        // gets {12, 100, 1998, 130}.
        b.source = {10 + k, 20 + 40 * k, 2000 - k, 50 + 40 * k};
        // Integer halving stands in for a real mapping, so k = 2 gives {6, 50, 999, 65}. These
        // rectangles are not derived from r.working, and the comparison needs only that both
        // writers see the same numbers.
        b.working = {b.source.left / 2, b.source.top / 2, b.source.right / 2, b.source.bottom / 2};
        r.blocks.push_back(b);
        PageRegion g;
        g.order = k + 1;
        g.kind = static_cast<RegionKind>(k % 4);
        // The role moves on once every four blocks while the kind changes at each one, so twelve
        // blocks go through all pairs of four kinds and three roles. For k = 5 that is kind 1 with
        // role 1.
        g.role = static_cast<TextRole>((k / 4) % 3);
        g.source = b.source;
        g.working = b.working;
        // Members are order numbers counted from 1, not indexes into r.blocks.
        g.blocks = {k + 1};
        r.regions.push_back(g);
    }
    return r;
}

// Runs one writer, old or new, over the pages and returns all its output as one string. A new
// writer is made for each call, so nothing carries over between runs. With `builder` set, any
// format but json gets the PAGE XML builder, so callers pass only json or page.
std::string write(bool builder, Format format, const DocumentSettings& settings,
                  const std::vector<PageResult>& pages) {
    std::unique_ptr<DocumentWriter> writer;
    if (builder)
        writer = format == Format::json ? builder_json_writer(settings) : builder_page_xml_writer(settings);
    else
        writer = host::make_writer(format, settings);
    std::string text;
    // Only the joined text counts: the two writers may split it differently between add_page and
    // finish.
    for (const PageResult& page : pages) text += writer->add_page(page);
    return text + writer->finish();
}

// expect_same_bytes: both writers of JSON and PAGE XML agree on `pages` for every level and both
// coordinate systems (PAGE XML on the first page, which is all a PAGE document holds).
void expect_same_bytes(const std::vector<PageResult>& pages, const std::string& what,
                       DocumentSettings settings = {}) {
    // Fixed values fill in only what the caller left empty, so a test can pass its own timestamp.
    // The settings are a copy, and the caller's object stays as it was.
    if (settings.version.empty()) settings.version = "0.1.0";
    if (settings.timestamp.empty()) settings.timestamp = "2024-01-31T12:00:00Z";
    // Set before any writer is made, since the settings are handed over when the writer is
    // created.
    settings.expected_pages = int32_t(pages.size());
    for (const Coords coords : {Coords::source, Coords::working}) {
        // An unset level is a case of its own beside the two explicit ones. With two coordinate
        // systems and two formats, one call makes 12 comparisons.
        for (const std::optional<Level> level : {std::optional<Level>(), std::optional(Level::kBlocks),
                                                 std::optional(Level::kRegions)}) {
            settings.coords = coords;
            settings.level = level;
            for (const Format format : {Format::json, Format::page}) {
                SCOPED_TRACE(what + ", " + host::format_option_name(format) +
                             (coords == Coords::source ? ", source" : ", working") + ", level " +
                             (level ? std::to_string(int(*level)) : "unset"));
                // A fatal failure leaves only this function, not the test that called it, so a
                // caller that wants to stop has to ask HasFatalFailure itself.
                ASSERT_EQ(write(false, format, settings, pages), write(true, format, settings, pages));
            }
        }
    }
}

TEST(DirectWriters, TableOfPagesGivesTheBuildersBytes) {
    PageResult empty = page_of(0);
    PageResult many = page_of(64);
    many.preprocessing = {"inverted", "despeckled"};
    PageResult members = page_of(6);
    // Region 3 keeps block 3 as well, so one block is listed by two regions, while region 2 has no
    // members at all.
    members.regions[0].blocks = {1, 2, 3};
    members.regions[1].blocks = {};
    PageResult turned = page_of(5);
    // 0.1 + 0.2 is not the double nearest 0.3, so a writer that rounds its digits differently
    // shows up here.
    turned.deskew = DeskewInfo{-1.2345678901, 0.1 + 0.2, 2.5};
    PageResult asked = page_of(3);
    asked.deskew = DeskewInfo{1e-7, 123456789.0, 0.0};  // asked for, not turned
    PageResult whole = page_of(2);
    // Negative zero has a sign to keep, and 1e21 is large enough for number formatters to differ
    // on using an exponent.
    whole.deskew = DeskewInfo{-0.0, 1e21, -3.0};
    PageResult roi = page_of(4);
    roi.roi = Rect{5, 6, 700, 800};
    roi.dpi_from = host::DpiFrom::kEstimated;
    PageResult stdin_page = page_of(1, "-");
    // Page 3 of 7 is what the page says of itself; the run still holds one page, so expected_pages
    // is 1.
    stdin_page.page = 3;
    stdin_page.pages = 7;

    // The NUL in the control character row is appended as a char, because a string built from a
    // literal ends at the first NUL. The invalid UTF-8 row mixes bytes that never occur, sequences
    // cut short by "(" or by the end, a surrogate (ed a0 80), a value above U+10FFFF (f4 90 80 80)
    // and an overlong form (c0 af).
    const std::vector<std::pair<std::string, PageResult>> table = {
        {"no blocks", empty},
        {"many blocks and steps", many},
        {"regions of several blocks and of none", members},
        {"straightened page", turned},
        {"deskew asked, not turned", asked},
        {"odd doubles", whole},
        {"rectangle of interest", roi},
        {"standard input", stdin_page},
        {"quotes, ampersands, brackets", page_of(2, "a \"b\" & <c> 'd'\\e.tif")},
        {"control characters", page_of(2, std::string("tab\there\nline\rcr\x01\x1f\x7f") + '\0' + "after")},
        {"valid UTF-8", page_of(1, "\xc3\xa9t\xc3\xa9-\xe2\x82\xac-\xf0\x9f\x93\x84.png")},
        {"invalid UTF-8", page_of(1, "\xff\xfe\xc3(\xe2\x82(\xed\xa0\x80\xf4\x90\x80\x80\xc0\xaf\xe2\x82")},
        {"U+FFFE and U+FFFF", page_of(1, "\xef\xbf\xbe\xef\xbf\xbf")},
        {"empty name", page_of(1, "")},
    };
    for (const auto& [what, page] : table) expect_same_bytes({page}, what);

    // JSON Lines: several pages, the last with odd steps (escaping outside the file name).
    PageResult steps = page_of(2);
    // The second step ends inside a three-byte sequence, the third breaks one off with a letter
    // and adds a stray continuation byte, and the last ends on a lone lead byte after a valid
    // character.
    steps.preprocessing = {"a\"\\\b\f\n\r\t\x01", "\xe2\x82", "\xe2\x82z\x80", "\xf0\x9f\x93\x84 \xc3"};
    expect_same_bytes({page_of(3, "p.tif"), empty, turned, steps}, "several pages");

    DocumentSettings odd;
    odd.program = "prog <&> \"q\"\t\x01";
    odd.timestamp = "\r\n&";
    expect_same_bytes({many}, "odd creator and timestamp", odd);

    // PAGE XML names a relative image path from the PAGE file's folder.
    DocumentSettings in_folder;
    in_folder.document_dir = "out/pages";
    expect_same_bytes({page_of(2, "scans/p 1&<2>.tif")}, "relative image path", in_folder);
    expect_same_bytes({page_of(2, "/data/scans/p.tif")}, "absolute image path", in_folder);
}

// Random pages: names of random bytes, random rectangles, kinds, roles, members and angles.
TEST(DirectWriters, RandomPagesGiveTheBuildersBytes) {
    // The fixed seed makes a failing round come back on the next run with the same standard
    // library.
    std::mt19937 rng(17);
    const auto pick = [&rng](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    for (int round = 0; round < 200; ++round) {
        std::vector<PageResult> pages;
        const int32_t count = pick(1, 3);
        for (int32_t p = 1; p <= count; ++p) {
            std::string name;
            // About half of the bytes come from the full range and half are lowercase letters, so
            // broken sequences end up between plain text. The length is drawn once, when the loop
            // starts.
            for (int32_t k = pick(0, 24); k > 0; --k) name += char(pick(0, 1) ? pick(0, 255) : pick('a', 'z'));
            PageResult r = page_of(pick(0, 30), name);
            r.page = p;
            r.pages = count;
            r.width = pick(1, 10000);
            r.height = pick(1, 10000);
            r.dpi = pick(1, 2400);
            r.dpi_from = static_cast<host::DpiFrom>(pick(0, 3));
            // Computed again because page_of used its own page size and resolution.
            r.working = host::working_geometry(r.width, r.height, r.dpi);
            for (PageBlock& b : r.blocks) {
                // Left may exceed right and top may exceed bottom: the writers have to agree on
                // such rectangles too. The working rectangles stay as page_of made them.
                b.source = {pick(0, r.width - 1), pick(0, r.height - 1), pick(0, r.width - 1), pick(0, r.height - 1)};
                b.type = uint8_t(pick(0, 3));
            }
            for (PageRegion& g : r.regions) {
                g.kind = static_cast<RegionKind>(pick(0, 3));
                g.role = static_cast<TextRole>(pick(0, 2));
                g.source = {pick(0, r.width - 1), pick(0, r.height - 1), pick(0, r.width - 1), pick(0, r.height - 1)};
                // Extra members are added to the one from page_of and may repeat it. A page
                // without blocks has no regions either, so the range never becomes 1 to 0.
                for (int32_t m = pick(0, 3); m > 0; --m) g.blocks.push_back(pick(1, int32_t(r.blocks.size())));
            }
            // The low corner stays below 100 and the high one starts there, so this rectangle is
            // always in order.
            if (pick(0, 2) == 0) r.roi = Rect{pick(0, 99), pick(0, 99), pick(100, 999), pick(100, 999)};
            if (pick(0, 1) == 0) {
                std::uniform_real_distribution<double> angle(-45.0, 45.0);
                // The last angle is either a double with many digits or a whole number of
                // hundredths, such as -12.34.
                r.deskew = DeskewInfo{angle(rng), angle(rng) / 7.0, pick(0, 1) ? angle(rng) : pick(-3000, 3000) / 100.0};
            }
            pages.push_back(r);
        }
        expect_same_bytes(pages, "random round " + std::to_string(round));
        // Stops at the first differing round, which would otherwise be followed by output from up
        // to 199 more.
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace blockseg::clitest
