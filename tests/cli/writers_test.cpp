// writers_test.cpp - the five writers called directly: one convention for right and bottom per
// format, blocks and regions in each, schema validity, reading-order references, hOCR structure
// and escaping.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "cli_harness.h"
#include "output/writer.h"

namespace blockseg::clitest {
namespace {

using host::Coords;
using host::DocumentSettings;
using host::Format;
using host::Level;
using host::PageBlock;
using host::PageRegion;
using host::PageResult;
using host::Rect;
using host::RegionKind;
using host::TextRole;
using Json = nlohmann::json;

// A 200 x 100 page with one block of each type; the last one ends on the page's last column and
// row, so that an exclusive right or bottom would lie outside the page.  Three regions: a heading
// (block 1), a paragraph of blocks 2 and 3 (text found in a drawing block), a figure (block 4).
PageResult sample_page(const std::string& file = "scan.tif", int32_t page = 1, int32_t pages = 1) {
    // The working and source rectangles below are separate constants, not computed from one
    // another, so a test can tell which set a writer printed: the last block ends at column 71 in
    // working pixels and at column 199 in source pixels.
    PageResult r;
    r.file = file;
    r.page = page;
    r.pages = pages;
    r.width = 200;
    r.height = 100;
    r.dpi = 300;
    r.working = {72, 36};
    // Field order is order, type, working rectangle, source rectangle. Orders count from 1 and
    // types from 0, so block 4 has type 3. Tests index the JSON and TSV rows by position, which
    // makes block 4 element 3.
    r.blocks = {
        {1, 0, Rect{0, 0, 18, 7}, Rect{0, 0, 49, 19}},
        {2, 1, Rect{20, 0, 35, 20}, Rect{60, 0, 99, 59}},
        {3, 2, Rect{0, 10, 18, 30}, Rect{0, 30, 49, 89}},
        {4, 3, Rect{54, 29, 71, 35}, Rect{150, 80, 199, 99}},
    };
    // Field order is order, kind, role, working rectangle, source rectangle, orders of the blocks
    // held. Region 2 is the union of its blocks: {60, 0, 99, 59} and {0, 30, 49, 89} give {0, 0,
    // 99, 89}. The figure also carries a role because the field is there, and the tests check that
    // writers leave it out.
    r.regions = {
        {1, RegionKind::kText, TextRole::kHeading, Rect{0, 0, 18, 7}, Rect{0, 0, 49, 19}, {1}},
        {2, RegionKind::kText, TextRole::kParagraph, Rect{0, 0, 35, 30}, Rect{0, 0, 99, 89}, {2, 3}},
        {3, RegionKind::kFigure, TextRole::kParagraph, Rect{54, 29, 71, 35}, Rect{150, 80, 199, 99}, {4}},
    };
    return r;
}

// An unset level asks for the format's own default, which differs: TSV lists blocks, JSON lists
// blocks and regions, and the three XML formats write regions. The version and timestamp are fixed
// so that two renderings of the same page can be compared as whole strings.
DocumentSettings settings(int32_t pages = 1, Coords coords = Coords::source,
                          std::optional<Level> level = std::nullopt) {
    DocumentSettings s;
    s.level = level;
    s.version = "0.1.0";
    s.timestamp = "2024-01-31T12:00:00Z";
    s.expected_pages = pages;
    s.coords = coords;
    return s;
}

// Makes a new writer per call, so no state passes from one rendering to the next. The pieces
// returned by add_page and finish are joined, so the tests check the complete document and not
// which call produced which part.
std::string render(Format format, const std::vector<PageResult>& pages, Coords coords = Coords::source,
                   std::optional<Level> level = std::nullopt) {
    // The expected page count has to be known before the first add_page. It comes from the length
    // of the vector, not from the pages field of the results, so a test may pass pages whose own
    // numbering disagrees with it.
    auto writer = host::make_writer(format, settings(int32_t(pages.size()), coords, level));
    std::string text;
    for (const PageResult& p : pages) text += writer->add_page(p);
    return text + writer->finish();
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a parse error
// the test goes on with whatever was loaded; pugixml's empty nodes and attributes then read as
// empty strings, so later checks fail without crashing.
pugi::xml_document parse_xml(const std::string& text) {
    pugi::xml_document doc;
    const pugi::xml_parse_result ok = doc.load_string(text.c_str());
    EXPECT_TRUE(ok) << ok.description() << "\n" << text;
    return doc;
}

// The last block (type 3, source {150, 80, 199, 99}) as each format writes it.
TEST(Writers, RightAndBottomFollowOneConventionPerFormat) {
    const std::vector<PageResult> page = {sample_page()};

    const Json json = Json::parse(render(Format::json, page));
    EXPECT_EQ(json["blocks"][3]["right"], 199);  // inclusive
    EXPECT_EQ(json["blocks"][3]["bottom"], 99);
    EXPECT_EQ(json["blocks"][3]["working"]["right"], 71);

    const std::vector<Block> tsv = parse_tsv(render(Format::tsv, page));
    // Stops here on a wrong count, because the next check reads element 3.
    ASSERT_EQ(tsv.size(), 4u);
    EXPECT_EQ(tsv[3], (Block{150, 80, 199, 99, 3}));  // inclusive
    EXPECT_EQ(parse_tsv(render(Format::tsv, page, Coords::working))[3], (Block{54, 29, 71, 35, 3}));
    EXPECT_EQ(render(Format::tsv, page, Coords::source, Level::kBlocks), render(Format::tsv, page));  // the default
    // Region rows are left, top, right, bottom, kind, role and the orders of the blocks, joined by
    // commas. A figure has "-" in the role column, so the number of columns stays the same.
    EXPECT_EQ(render(Format::tsv, page, Coords::source, Level::kRegions),
              "0\t0\t49\t19\ttext\theading\t1\n"
              "0\t0\t99\t89\ttext\tparagraph\t2,3\n"
              "150\t80\t199\t99\tfigure\t-\t4\n");
    // With two pages the rows start with the file name and page number. The blank in the name
    // checks that it is copied as it is, which works because the columns are separated by tabs.
    const std::string two = render(Format::tsv, {sample_page("a b.tif", 1, 2), sample_page("a b.tif", 2, 2)},
                                   Coords::working, Level::kRegions);
    EXPECT_EQ(two.substr(0, two.find('\n') + 1), "a b.tif\t1\t0\t0\t18\t7\ttext\theading\t1\n");
    // Three regions on each of two pages make six lines, which leaves no room for a header or a
    // separator between pages.
    EXPECT_EQ(std::count(two.begin(), two.end(), '\n'), 6);

    const pugi::xml_document pagexml = parse_xml(render(Format::page, page));
    const pugi::xml_node region = pagexml.select_node("//ImageRegion").node();
    EXPECT_STREQ(region.child("Coords").attribute("points").value(), "150,80 199,80 199,99 150,99");  // corner pixels

    const pugi::xml_document hocr = parse_xml(render(Format::hocr, page));
    // hOCR boxes end one past the last pixel: 199 + 1 = 200 and 99 + 1 = 100, which here equals
    // the page size.
    EXPECT_STREQ(hocr.select_node("//div[@class='ocr_image']").node().attribute("title").value(),
                 "bbox 150 80 200 100");  // exclusive corner
    // Searched for instead of compared, because the page's title holds other properties besides
    // the box.
    EXPECT_NE(std::string(hocr.select_node("//div[@class='ocr_page']").node().attribute("title").value())
                  .find("bbox 0 0 200 100"),
              std::string::npos);

    const pugi::xml_document alto = parse_xml(render(Format::alto, page));
    // ALTO stores a size instead of a far corner, so inclusive edges need the + 1: 199 - 150 + 1 =
    // 50 columns and 99 - 80 + 1 = 20 rows.
    const pugi::xml_node illustration = alto.select_node("//Illustration[@TYPE='image']").node();
    EXPECT_STREQ(illustration.attribute("HPOS").value(), "150");
    EXPECT_STREQ(illustration.attribute("VPOS").value(), "80");
    EXPECT_STREQ(illustration.attribute("WIDTH").value(), "50");  // pixels covered
    EXPECT_STREQ(illustration.attribute("HEIGHT").value(), "20");
}

// one_region_per_block: the page with a region of each block's kind around each block.
PageResult one_region_per_block(PageResult page) {
    // Indexed by the block type, so the order must follow types 0 to 3, and a block type above 3
    // would need another entry here. Each region takes over its block's order and rectangles,
    // which makes the region level directly comparable with the block level.
    const RegionKind kinds[] = {RegionKind::kText, RegionKind::kVerticalText, RegionKind::kDrawing, RegionKind::kFigure};
    page.regions.clear();
    for (const PageBlock& b : page.blocks)
        page.regions.push_back({b.order, kinds[b.type], TextRole::kParagraph, b.working, b.source, {b.order}});
    return page;
}

// divided_page: the sample page with block 2 divided between two text regions, each also holding
// another block.
PageResult divided_page() {
    // The regions meet between source rows 29 and 30. Block 2 covers rows 0 to 59 and is listed in
    // both, so its piece is rows 0 to 29 in region 1 and rows 30 to 59 in region 2. The blocks
    // themselves stay undivided, and the writers have to do the cutting.
    PageResult page = sample_page("divided.tif");
    page.regions = {
        {1, RegionKind::kText, TextRole::kHeading, Rect{0, 0, 35, 10}, Rect{0, 0, 99, 29}, {1, 2}},
        {2, RegionKind::kText, TextRole::kCaption, Rect{0, 11, 35, 30}, Rect{0, 30, 99, 89}, {2, 3}},
        {3, RegionKind::kFigure, TextRole::kParagraph, Rect{54, 29, 71, 35}, Rect{150, 80, 199, 99}, {4}},
    };
    return page;
}

// children: "name" or "name/TYPE" (ALTO) or "name/class" (hOCR) of each element child of node.
std::vector<std::string> children(pugi::xml_node node, const char* type_attribute = nullptr) {
    std::vector<std::string> names;
    for (pugi::xml_node n : node.children()) {
        // pugixml also iterates over text and other non-element nodes, which would otherwise
        // appear in the list under empty names.
        if (n.type() != pugi::node_element) continue;
        // An attribute that is absent tests false, so such an element is listed by its bare name.
        // The expected lists thereby also check that an element has no type.
        const pugi::xml_attribute type = type_attribute != nullptr ? n.attribute(type_attribute) : pugi::xml_attribute();
        names.push_back(std::string(n.name()) + (type ? std::string("/") + type.value() : ""));
    }
    return names;
}

using Names = std::vector<std::string>;

TEST(Writers, BlocksMapToTheElementsOfEachFormatAtTheBlockLevel) {
    const std::vector<PageResult> page = {sample_page()};
    const pugi::xml_document pagexml = parse_xml(render(Format::page, page, Coords::source, Level::kBlocks));
    const pugi::xml_node p = pagexml.child("PcGts").child("Page");
    Names regions = children(p);
    regions.erase(regions.begin());  // ReadingOrder
    EXPECT_EQ(regions, (Names{"TextRegion", "TextRegion", "LineDrawingRegion", "ImageRegion"}));
    // At the block level the id is built from the block's order, so r2 is block 2, the one of type
    // 1 that is written as vertical text.
    const pugi::xml_node vertical = p.find_child_by_attribute("TextRegion", "id", "r2");
    EXPECT_STREQ(vertical.attribute("readingDirection").value(), "top-to-bottom");
    EXPECT_STREQ(vertical.attribute("textLineOrder").value(), "right-to-left");
    // The type attribute of a TextRegion carries a region's role, and a block on its own has none.
    EXPECT_FALSE(vertical.attribute("type"));

    const pugi::xml_document hocr = parse_xml(render(Format::hocr, page, Coords::source, Level::kBlocks));
    EXPECT_EQ(children(hocr.select_node("//div[@class='ocr_page']").node(), "class"),
              (Names{"div/ocr_carea", "div/ocr_carea", "div/ocr_linedrawing", "div/ocr_image"}));

    const pugi::xml_document alto = parse_xml(render(Format::alto, page, Coords::source, Level::kBlocks));
    EXPECT_EQ(children(alto.select_node("//PrintSpace").node(), "TYPE"),
              (Names{"TextBlock", "TextBlock", "Illustration/drawing", "Illustration/image"}));

    const Json json = Json::parse(render(Format::json, page));
    std::vector<std::string> names;
    for (const Json& b : json["blocks"]) names.push_back(b["type"]);
    EXPECT_EQ(names, (Names{"hbands", "vbands", "fine_strokes", "irregular"}));
}

TEST(Writers, RegionsMapToTheElementsOfEachFormatByDefault) {
    // Regions of every kind, one block each: each format's region elements, no nesting.
    const std::vector<PageResult> kinds = {one_region_per_block(sample_page())};
    const pugi::xml_document pagexml = parse_xml(render(Format::page, kinds));
    const pugi::xml_node p = pagexml.child("PcGts").child("Page");
    // The drawing and the figure are expected without a type although their region data says
    // kParagraph: the role is written for text regions alone.
    EXPECT_EQ(children(p, "type"),
              (Names{"ReadingOrder", "TextRegion/paragraph", "TextRegion/paragraph", "LineDrawingRegion", "ImageRegion"}));
    EXPECT_STREQ(p.find_child_by_attribute("TextRegion", "id", "r2").attribute("readingDirection").value(),
                 "top-to-bottom");
    const pugi::xml_document hocr = parse_xml(render(Format::hocr, kinds));
    EXPECT_EQ(children(hocr.select_node("//div[@class='ocr_page']").node(), "class"),
              (Names{"div/ocr_carea", "div/ocr_carea", "div/ocr_linedrawing", "div/ocr_image"}));
    EXPECT_EQ(hocr.select_nodes("//p[@class='ocr_par']").size(), 2u);  // one per text region's block
    const pugi::xml_document alto = parse_xml(render(Format::alto, kinds));
    EXPECT_EQ(children(alto.select_node("//PrintSpace").node(), "TYPE"),
              (Names{"TextBlock", "TextBlock", "Illustration/drawing", "Illustration/image"}));

    // A heading, a paragraph of two blocks, a figure.
    const std::vector<PageResult> grouped = {sample_page()};
    const pugi::xml_document page2 = parse_xml(render(Format::page, grouped));
    // The default level groups blocks 2 and 3 into one TextRegion, so four blocks become three
    // regions.
    EXPECT_EQ(children(page2.child("PcGts").child("Page"), "type"),
              (Names{"ReadingOrder", "TextRegion/heading", "TextRegion/paragraph", "ImageRegion"}));
    EXPECT_STREQ(page2.select_node("//TextRegion[@id='r2']/Coords").node().attribute("points").value(),
                 "0,0 99,0 99,89 0,89");

    const pugi::xml_document hocr2 = parse_xml(render(Format::hocr, grouped));
    // The id is made of the page and region numbers, and a paragraph's id adds the block:
    // par_1_2_2 is page 1, region 2, block 2.
    const pugi::xml_node paragraph = hocr2.select_node("//div[@id='block_1_2']").node();
    // The region's inclusive {0, 0, 99, 89} with 1 added to right and bottom.
    EXPECT_STREQ(paragraph.attribute("title").value(), "bbox 0 0 100 90");
    EXPECT_EQ(children(paragraph, "class"), (Names{"p/ocr_par", "p/ocr_par"}));
    EXPECT_STREQ(paragraph.first_child().attribute("id").value(), "par_1_2_2");
    EXPECT_STREQ(paragraph.first_child().attribute("title").value(), "bbox 60 0 100 60");  // block 2
    EXPECT_EQ(children(hocr2.select_node("//div[@id='block_1_3']").node()), Names{});  // figures hold no paragraphs

    const pugi::xml_document alto2 = parse_xml(render(Format::alto, grouped));
    const pugi::xml_node space = alto2.select_node("//PrintSpace").node();
    // A text region of one block becomes a plain TextBlock without a TYPE, so the heading role
    // does not show here. A text region of several blocks becomes a ComposedBlock with the role as
    // its TYPE and a TextBlock inside for each block.
    EXPECT_EQ(children(space, "TYPE"), (Names{"TextBlock", "ComposedBlock/paragraph", "Illustration/image"}));
    const pugi::xml_node composed = space.child("ComposedBlock");
    EXPECT_EQ(children(composed), (Names{"TextBlock", "TextBlock"}));  // the text found in block 3 too
    EXPECT_STREQ(composed.attribute("ID").value(), "p1_r2");
    EXPECT_STREQ(composed.last_child().attribute("ID").value(), "p1_r2_b3");
    EXPECT_STREQ(composed.last_child().attribute("HEIGHT").value(), "60");  // block 3: rows 30 to 89
}

// inside: whether every element of `xpath` lies within its parent element, by `box` of each.
template <typename BoxOf>
void expect_nested_inside(const pugi::xml_document& doc, const char* xpath, BoxOf box) {
    // Counts the matches so that an expression that finds nothing fails instead of passing without
    // a comparison.
    size_t seen = 0;
    for (const pugi::xpath_node& n : doc.select_nodes(xpath)) {
        // The same function reads both boxes, so the parent element must hold its box in the same
        // attributes as the child. Since both go through one conversion, the comparison works for
        // inclusive and exclusive edges alike.
        const Rect child = box(n.node()), parent = box(n.node().parent());
        // ALTO spells the attribute ID and hOCR id. The one that is absent prints as an empty
        // string, so the message fits both formats.
        EXPECT_TRUE(child.left >= parent.left && child.top >= parent.top && child.right <= parent.right &&
                    child.bottom <= parent.bottom)
            << n.node().name() << " " << n.node().attribute("ID").value() << n.node().attribute("id").value();
        ++seen;
    }
    EXPECT_GT(seen, 0u) << xpath;
}

TEST(Writers, APieceOfADividedBlockStaysInsideItsRegion) {
    const std::vector<PageResult> page = {divided_page()};
    const pugi::xml_document hocr = parse_xml(render(Format::hocr, page));
    expect_nested_inside(hocr, "//p[@class='ocr_par']", [](pugi::xml_node n) {
        Rect r;
        std::sscanf(n.attribute("title").value(), "bbox %d %d %d %d", &r.left, &r.top, &r.right, &r.bottom);
        return r;
    });
    // Block 2, {60, 0, 99, 59}, cut to region 1, {0, 0, 99, 29}, leaves {60, 0, 99, 29}, written
    // with exclusive edges as 60 0 100 30. The cut to region 2 starts at row 30 and ends at the
    // block's own last row, 59, hence 60 30 100 60.
    EXPECT_STREQ(hocr.select_node("//p[@id='par_1_1_2']").node().attribute("title").value(), "bbox 60 0 100 30");
    EXPECT_STREQ(hocr.select_node("//p[@id='par_1_2_2']").node().attribute("title").value(), "bbox 60 30 100 60");

    const std::string alto_text = render(Format::alto, page);
    EXPECT_EQ(validate_xml(alto_text, "alto-4-4.xsd"), "") << alto_text;
    const pugi::xml_document alto = parse_xml(alto_text);
    // Turns position and size back into inclusive edges by subtracting 1, the reverse of what the
    // writer does.
    expect_nested_inside(alto, "//ComposedBlock/*", [](pugi::xml_node n) {
        const int32_t x = n.attribute("HPOS").as_int(), y = n.attribute("VPOS").as_int();
        return Rect{x, y, x + n.attribute("WIDTH").as_int() - 1, y + n.attribute("HEIGHT").as_int() - 1};
    });
    // Both text regions hold two blocks, so both are composed, and their TYPE tells the heading
    // from the caption.
    EXPECT_EQ(children(alto.select_node("//PrintSpace").node(), "TYPE"),
              (Names{"ComposedBlock/heading", "ComposedBlock/caption", "Illustration/image"}));

    const Json json = Json::parse(render(Format::json, page));
    // Block 2 is named in both regions; JSON refers to blocks by order and does not cut them.
    EXPECT_EQ(json["regions"][0]["blocks"], Json::array({1, 2}));
    EXPECT_EQ(json["regions"][1]["role"], "caption");
}

// check_references: every reference names an element of the document, and the references list
// the elements in document order, each once.
void check_references(const pugi::xml_document& doc, const char* ref_xpath, const char* ref_attribute,
                      const char* element_xpath, const char* id_attribute) {
    // Comparing the two lists in order catches a missing, an extra and a misplaced reference at
    // once. The set then catches a repeated id, which the first comparison would accept if it were
    // repeated in both lists. A page without elements gives two empty lists and passes.
    std::vector<std::string> refs, ids;
    for (const pugi::xpath_node& n : doc.select_nodes(ref_xpath)) refs.push_back(n.node().attribute(ref_attribute).value());
    for (const pugi::xpath_node& n : doc.select_nodes(element_xpath)) ids.push_back(n.node().attribute(id_attribute).value());
    EXPECT_EQ(refs, ids);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
}

TEST(Writers, XmlDocumentsValidateAndTheirReadingOrdersReferToTheirRegions) {
    // A page without blocks or regions must still give a valid document.
    PageResult empty = sample_page("blank.png");
    empty.blocks.clear();
    empty.regions.clear();
    PageResult turned = sample_page("skewed.png");
    turned.deskew = host::DeskewInfo{1.5, 6.0, 1.5};
    turned.preprocessing = {"frame_cleared", "deskewed"};
    const std::string odd_name = "d\xc3\xa9j\xc3\xa0 <vu> & \"quoted\".tif";  // UTF-8, markup, quotes
    for (const std::optional<Level> level : {std::optional<Level>(), std::optional<Level>(Level::kBlocks)}) {
        for (const PageResult& p : {sample_page(), empty, turned, sample_page(odd_name), divided_page()}) {
            for (const Coords coords : {Coords::source, Coords::working}) {
                const std::string page_xml = render(Format::page, {p}, coords, level);
                EXPECT_EQ(validate_xml(page_xml, "pagecontent-2019-07-15.xsd"), "") << page_xml;
                const pugi::xml_document doc = parse_xml(page_xml);
                // XPath 1.0 has no ends-with, so the last six characters of the name are compared:
                // for TextRegion, 10 characters long, the substring starts at 5 and is "Region".
                // ReadingOrder gives "gOrder" and is left out.
                check_references(doc, "//RegionRefIndexed", "regionRef",
                                 "/PcGts/Page/*[substring(name(), string-length(name()) - 5) = 'Region']", "id");
                std::vector<std::string> indices;
                for (const pugi::xpath_node& n : doc.select_nodes("//RegionRefIndexed"))
                    indices.push_back(n.node().attribute("index").value());
                // The indices count from 0 without gaps, in the order in which the references are
                // written.
                for (size_t i = 0; i < indices.size(); ++i) EXPECT_EQ(indices[i], std::to_string(i));
                // With no level chosen the references stand for regions, otherwise for blocks. The
                // divided page shows the difference: three regions against four blocks.
                EXPECT_EQ(indices.size(), level ? p.blocks.size() : p.regions.size());
                EXPECT_EQ(bool(doc.select_node("//ReadingOrder")), !p.blocks.empty());
                // The parser has already resolved the entities, so the value must equal the raw
                // name, markup and quotes included.
                EXPECT_STREQ(doc.child("PcGts").child("Page").attribute("imageFilename").value(), p.file.c_str());
            }
        }
        // The page without content stands in the middle, so the reading order has to carry on
        // across it. All three results hold page number 1, so that number alone cannot keep the
        // ids of the document apart.
        const std::vector<PageResult> book = {sample_page("book.tif", 1, 3), empty, divided_page()};
        for (const auto& pages : {book, std::vector<PageResult>{empty}}) {
            const std::string alto = render(Format::alto, pages, Coords::source, level);
            EXPECT_EQ(validate_xml(alto, "alto-4-4.xsd"), "") << alto;
            const pugi::xml_document doc = parse_xml(alto);
            check_references(doc, "//ElementRef", "REF", "//PrintSpace/*", "ID");
            // A document of one page is written without a reading order, and check_references then
            // compares two empty lists because that page is blank.
            EXPECT_EQ(bool(doc.select_node("//ReadingOrder")), pages.size() > 1);
            EXPECT_EQ(doc.select_nodes("//Page").size(), pages.size());
            std::set<std::string> ids;
            // insert reports false for an id that is already in the set. The expression covers all
            // elements with an ID, not just the blocks.
            for (const pugi::xpath_node& n : doc.select_nodes("//*[@ID]"))
                EXPECT_TRUE(ids.insert(n.node().attribute("ID").value()).second) << n.node().attribute("ID").value();
        }
    }
}

// PAGE consumers open imageFilename and read the points on it: with --coords working the page
// still names the scan with the scan's size, resolution and pixels.
TEST(Writers, PageXmlDescribesTheScanWhateverTheCoordinates) {
    const PageResult p = sample_page();
    // A comparison of whole documents, which works because settings gives both the same timestamp.
    EXPECT_EQ(render(Format::page, {p}, Coords::working), render(Format::page, {p}, Coords::source));
    const pugi::xml_document doc = parse_xml(render(Format::page, {p}, Coords::working, Level::kBlocks));
    const pugi::xml_node page = doc.child("PcGts").child("Page");
    EXPECT_STREQ(page.attribute("imageFilename").value(), "scan.tif");
    EXPECT_STREQ(page.attribute("imageWidth").value(), "200");
    EXPECT_STREQ(page.attribute("imageHeight").value(), "100");
    EXPECT_STREQ(page.attribute("imageXResolution").value(), "300");
    EXPECT_STREQ(page.find_child_by_attribute("ImageRegion", "id", "r4").child("Coords").attribute("points").value(),
                 "150,80 199,80 199,99 150,99");
    // The metadata names the coordinates actually written, not the ones asked for.
    EXPECT_STREQ(doc.select_node("//MetadataItem[@name='coordinates']").node().attribute("value").value(), "source");
}

// The steps that changed a page, in order: a MetadataItem each in PAGE, a processingStepDescription
// each in the page's ALTO Processing; none for a page left as it was.
TEST(Writers, XmlDocumentsListThePreprocessingSteps) {
    PageResult done = sample_page("a.tif", 1, 2);
    done.preprocessing = {"turned", "inverted", "dpi_estimated"};
    const PageResult clean = sample_page("a.tif", 2, 2);
    // A null attribute name selects the element's text: PAGE keeps the step in an attribute and
    // ALTO in the element. The strings are copied out because the nodes belong to a document that
    // may be a temporary of the calling statement.
    const auto values = [](const pugi::xpath_node_set& nodes, const char* attribute) {
        std::vector<std::string> out;
        for (const pugi::xpath_node& n : nodes)
            out.push_back(attribute ? n.node().attribute(attribute).value() : n.node().text().get());
        return out;
    };
    const std::vector<std::string> steps = {"turned", "inverted", "dpi_estimated"};
    EXPECT_EQ(values(parse_xml(render(Format::page, {done})).select_nodes("//MetadataItem[@name='preprocessing']"), "value"),
              steps);
    EXPECT_TRUE(parse_xml(render(Format::page, {clean})).select_nodes("//MetadataItem[@name='preprocessing']").empty());
    // The step names belong to a page, not to the file: both pages come from a.tif, and the steps
    // of page 1 must not show up under page 2.
    const std::string alto = render(Format::alto, {done, clean});
    EXPECT_EQ(validate_xml(alto, "alto-4-4.xsd"), "") << alto;
    const pugi::xml_document doc = parse_xml(alto);
    EXPECT_EQ(values(doc.select_nodes("//Processing[@ID='proc_p1']/processingStepDescription"), nullptr), steps);
    EXPECT_TRUE(doc.select_nodes("//Processing[@ID='proc_p2']/processingStepDescription").empty());
}

TEST(Writers, DeskewedPagesRecordTheAngle) {
    PageResult p = sample_page();
    p.deskew = host::DeskewInfo{2.0, 5.0, 2.0};
    const pugi::xml_document doc = parse_xml(render(Format::page, {p}, Coords::source, Level::kBlocks));
    const pugi::xml_node page = doc.child("PcGts").child("Page");
    // A whole angle is written without decimals.
    EXPECT_STREQ(page.attribute("orientation").value(), "2");
    // The straightened rectangle {60, 0, 99, 59} turned back onto the scan: a rotated quadrilateral
    // whose points all lie on the page.
    std::istringstream points(page.find_child_by_attribute("TextRegion", "id", "r2").child("Coords").attribute("points").value());
    std::string point;
    std::set<std::string> distinct;
    while (points >> point) {
        // Starts outside the page, so a coordinate that was never read could not pass the range
        // check.
        int x = -1, y = -1;
        ASSERT_EQ(std::sscanf(point.c_str(), "%d,%d", &x, &y), 2) << point;
        // The last valid column is 199 and the last valid row 99. A corner at row 0 can leave the
        // page when it is turned, so the writer has to keep the points within these limits.
        EXPECT_TRUE(x >= 0 && x < 200 && y >= 0 && y < 100) << point;
        distinct.insert(point);
    }
    EXPECT_EQ(distinct.size(), 4u);
    // The straightened rectangle's own corner must be gone, which shows that the points were
    // turned back and not copied.
    EXPECT_EQ(distinct.count("60,0"), 0u);

    const Json json = Json::parse(render(Format::json, {p}));
    EXPECT_EQ(json["deskew"]["angle"], 2.0);
    const std::string hocr = render(Format::hocr, {p});
    EXPECT_NE(hocr.find("x_deskew_angle 2"), std::string::npos);
    const std::string alto = render(Format::alto, {p});
    EXPECT_NE(alto.find("straightened by 2 degrees clockwise"), std::string::npos);
}

TEST(Writers, HocrListsItsClassesAndGivesEveryAreaABox) {
    PageResult odd = sample_page("a \"quoted\" \\ name.png", 2, 2);
    const std::string text = render(Format::hocr, {sample_page("book.tif", 1, 2), odd});
    const pugi::xml_document doc = parse_xml(text);
    EXPECT_NE(text.find("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\""), std::string::npos);
    const std::string capabilities =
        doc.select_node("//meta[@name='ocr-capabilities']").node().attribute("content").value();
    // The capabilities are one string of words separated by blanks; a set makes the lookup by
    // class simple.
    std::set<std::string> listed;
    std::istringstream words(capabilities);
    for (std::string w; words >> w;) listed.insert(w);
    EXPECT_STREQ(doc.select_node("//meta[@name='ocr-number-of-pages']").node().attribute("content").value(), "2");
    EXPECT_EQ(doc.select_nodes("//meta[@name='ocr-system']").size(), 1u);
    std::set<std::string> ids;
    for (const pugi::xpath_node& n : doc.select_nodes("//*[@class]")) {
        const std::string cls = n.node().attribute("class").value();
        EXPECT_EQ(listed.count(cls), 1u) << cls << " is not in ocr-capabilities";
        EXPECT_NE(std::string(n.node().attribute("title").value()).find("bbox "), std::string::npos) << cls;
        // An element with a class also needs an id of its own across both pages. A missing id
        // reads as an empty string, so a second one would fail here.
        EXPECT_TRUE(ids.insert(n.node().attribute("id").value()).second);
    }
    // Empty areas are written as <div ...></div>, which HTML parsers read as XHTML means.
    EXPECT_EQ(text.find("/>"), std::string::npos);
    const std::string second = doc.select_node("//div[@id='page_2']").node().attribute("title").value();
    // Position 0 means the title starts with this text. Inside the quoted name a quote and a
    // backslash each get a backslash in front. ppageno counts from 0, so page 2 has the value 1.
    EXPECT_EQ(second.find("image \"a \\\"quoted\\\" \\\\ name.png\"; bbox 0 0 200 100; ppageno 1"), 0u) << second;
}

TEST(Writers, JsonIsOneObjectPerPageAndJsonLinesForSeveral) {
    const std::string one = render(Format::json, {sample_page()});
    EXPECT_NE(one.find("\n  \"file\""), std::string::npos);  // indented
    const Json page = Json::parse(one);
    // The sample page has no deskew and no roi set, yet their keys are expected: a reader can rely
    // on the same keys for a page without these values.
    for (const char* key : {"file", "page", "pages", "width", "height", "dpi", "dpi_from", "working", "coords", "roi",
                            "deskew", "blocks", "regions"})
        EXPECT_TRUE(page.contains(key)) << key;
    EXPECT_EQ(page["blocks"][0]["order"], 1);

    const std::string lines = render(Format::json, {sample_page("a.tif", 1, 2), sample_page("a.tif", 2, 2)});
    std::istringstream in(lines);
    std::string line;
    // Goes up by one per line and is compared with that line's page number, so it checks the order
    // of the pages and, after the loop, their count.
    int n = 0;
    while (std::getline(in, line)) EXPECT_EQ(Json::parse(line)["page"], ++n);
    EXPECT_EQ(n, 2);

    const Json working = Json::parse(render(Format::json, {sample_page()}, Coords::working));
    EXPECT_EQ(working["coords"], "working");
    EXPECT_EQ(working["blocks"][3]["right"], 71);
    // The nested working rectangle is there to accompany source coordinates. When the main ones
    // are already working pixels it would repeat them, so it is left out.
    EXPECT_FALSE(working["blocks"][3].contains("working"));
}

TEST(Writers, JsonListsRegionsBesideBlocksUnlessALevelIsChosen) {
    const Json both = Json::parse(render(Format::json, {sample_page()}));
    ASSERT_EQ(both["regions"].size(), 3u);
    const Json& paragraph = both["regions"][1];
    EXPECT_EQ(paragraph["order"], 2);
    EXPECT_EQ(paragraph["kind"], "text");
    EXPECT_EQ(paragraph["role"], "paragraph");
    EXPECT_EQ(paragraph["blocks"], Json::array({2, 3}));
    EXPECT_EQ(paragraph["right"], 99);  // inclusive, source pixels
    // The region carries both rectangles like a block does: bottom is 30 in working pixels and 89
    // in source pixels.
    EXPECT_EQ(paragraph["working"]["bottom"], 30);
    EXPECT_EQ(both["regions"][0]["role"], "heading");
    EXPECT_EQ(both["regions"][2]["kind"], "figure");
    EXPECT_FALSE(both["regions"][2].contains("role"));  // figures have none
    EXPECT_EQ(both["blocks"].size(), 4u);

    const Json working = Json::parse(render(Format::json, {sample_page()}, Coords::working));
    EXPECT_EQ(working["regions"][1]["right"], 35);
    EXPECT_FALSE(working["regions"][1].contains("working"));

    const Json blocks = Json::parse(render(Format::json, {sample_page()}, Coords::source, Level::kBlocks));
    EXPECT_TRUE(blocks.contains("blocks"));
    EXPECT_FALSE(blocks.contains("regions"));
    const Json regions = Json::parse(render(Format::json, {sample_page()}, Coords::source, Level::kRegions));
    EXPECT_FALSE(regions.contains("blocks"));
    // Choosing a level drops the other list and leaves the chosen one exactly as it is in the
    // default output.
    EXPECT_EQ(regions["regions"], both["regions"]);
}

TEST(Writers, FileNamesOfAnyBytesGiveValidDocuments) {
    // Latin-1 bytes and control characters: a file name may hold them, a UTF-8 document may not.
    const std::string latin1 = "caf\xe9.tif", control = "tab\there\nline\x01.tif";
    // U+FFFD, the Unicode replacement character, in UTF-8.
    const std::string replacement = "\xEF\xBF\xBD";
    for (const std::string& name : {latin1, control}) {
        const std::vector<PageResult> page = {sample_page(name)};
        const Json json = Json::parse(render(Format::json, page));
        const std::string file = json["file"];
        // JSON can hold a control character as an escape, so parsing returns it unchanged. The
        // Latin-1 byte has no such form and becomes the replacement character.
        EXPECT_NE(file.find(name == latin1 ? "caf" + replacement + ".tif" : "\x01"), std::string::npos);
        // The bytes of a name that is not UTF-8 can be had back from "file_escaped".
        if (name == latin1) EXPECT_EQ(json["file_escaped"], "caf%E9.tif");
        else EXPECT_FALSE(json.contains("file_escaped"));
        EXPECT_EQ(validate_xml(render(Format::page, page), "pagecontent-2019-07-15.xsd"), "") << name;
        EXPECT_EQ(validate_xml(render(Format::alto, page), "alto-4-4.xsd"), "") << name;
        // The returned document is not needed, since parse_xml itself reports a failure to parse.
        parse_xml(render(Format::hocr, page));
        const std::vector<PageResult> two = {sample_page(name, 1, 2), sample_page(name, 2, 2)};
        const std::string tsv = render(Format::tsv, two);
        EXPECT_EQ(tsv.find("\xe9"), std::string::npos);
        // Seven columns, file, page, four edges and type, mean six tabs per line. A tab left in
        // the name would add one, and a line break would split the row, so neither may reach the
        // output.
        std::istringstream lines(tsv);
        for (std::string line; std::getline(lines, line);)
            EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 6) << line;
    }
    const pugi::xml_document doc = parse_xml(render(Format::page, {sample_page(control)}));
    // XML 1.0 does not allow U+0001 even as a character reference, so it is replaced. Tab and line
    // break come back unchanged only if they were written as references, because a parser turns
    // the bare characters in an attribute into blanks.
    EXPECT_EQ(std::string(doc.child("PcGts").child("Page").attribute("imageFilename").value()),
              "tab\there\nline" + replacement + ".tif");
}

TEST(Writers, NoPageNoDocument) {
    // finish is called without any add_page, so a format with an opening and a closing part must
    // write neither.
    for (const Format f : {Format::json, Format::tsv, Format::page, Format::hocr, Format::alto})
        EXPECT_EQ(host::make_writer(f, settings())->finish(), "") << host::format_option_name(f);
}

}  // namespace
}  // namespace blockseg::clitest
