// writers_test.cpp - the five writers called directly: one convention for right and bottom per
// format, schema validity, reading-order references, hOCR structure and escaping.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <algorithm>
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
    PageResult r;
    r.file = file;
    r.page = page;
    r.pages = pages;
    r.width = 200;
    r.height = 100;
    r.dpi = 300;
    r.working = {72, 36};
    r.blocks = {
        {1, 0, Rect{0, 0, 18, 7}, Rect{0, 0, 49, 19}},
        {2, 1, Rect{20, 0, 35, 20}, Rect{60, 0, 99, 59}},
        {3, 2, Rect{0, 10, 18, 30}, Rect{0, 30, 49, 89}},
        {4, 3, Rect{54, 29, 71, 35}, Rect{150, 80, 199, 99}},
    };
    r.regions = {
        {1, RegionKind::kText, TextRole::kHeading, Rect{0, 0, 18, 7}, Rect{0, 0, 49, 19}, {1}},
        {2, RegionKind::kText, TextRole::kParagraph, Rect{0, 0, 35, 30}, Rect{0, 0, 99, 89}, {2, 3}},
        {3, RegionKind::kFigure, TextRole::kParagraph, Rect{54, 29, 71, 35}, Rect{150, 80, 199, 99}, {4}},
    };
    return r;
}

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

std::string render(Format format, const std::vector<PageResult>& pages, Coords coords = Coords::source,
                   std::optional<Level> level = std::nullopt) {
    auto writer = host::make_writer(format, settings(int32_t(pages.size()), coords, level));
    std::string text;
    for (const PageResult& p : pages) text += writer->add_page(p);
    return text + writer->finish();
}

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
    ASSERT_EQ(tsv.size(), 4u);
    EXPECT_EQ(tsv[3], (Block{150, 80, 199, 99, 3}));  // inclusive
    EXPECT_EQ(parse_tsv(render(Format::tsv, page, Coords::working))[3], (Block{54, 29, 71, 35, 3}));

    const pugi::xml_document pagexml = parse_xml(render(Format::page, page));
    const pugi::xml_node region = pagexml.select_node("//ImageRegion").node();
    EXPECT_STREQ(region.child("Coords").attribute("points").value(), "150,80 199,80 199,99 150,99");  // corner pixels

    const pugi::xml_document hocr = parse_xml(render(Format::hocr, page));
    EXPECT_STREQ(hocr.select_node("//div[@class='ocr_image']").node().attribute("title").value(),
                 "bbox 150 80 200 100");  // exclusive corner
    EXPECT_NE(std::string(hocr.select_node("//div[@class='ocr_page']").node().attribute("title").value())
                  .find("bbox 0 0 200 100"),
              std::string::npos);

    const pugi::xml_document alto = parse_xml(render(Format::alto, page));
    const pugi::xml_node illustration = alto.select_node("//Illustration[@TYPE='image']").node();
    EXPECT_STREQ(illustration.attribute("HPOS").value(), "150");
    EXPECT_STREQ(illustration.attribute("VPOS").value(), "80");
    EXPECT_STREQ(illustration.attribute("WIDTH").value(), "50");  // pixels covered
    EXPECT_STREQ(illustration.attribute("HEIGHT").value(), "20");
}

TEST(Writers, TypesMapToTheRegionClassesOfEachFormat) {
    const std::vector<PageResult> page = {sample_page()};
    const pugi::xml_document pagexml = parse_xml(render(Format::page, page));
    const pugi::xml_node p = pagexml.child("PcGts").child("Page");
    std::vector<std::string> regions;
    for (pugi::xml_node n = p.child("ReadingOrder").next_sibling(); n; n = n.next_sibling()) regions.push_back(n.name());
    EXPECT_EQ(regions, (std::vector<std::string>{"TextRegion", "TextRegion", "LineDrawingRegion", "ImageRegion"}));
    const pugi::xml_node vertical = p.find_child_by_attribute("TextRegion", "id", "r2");
    EXPECT_STREQ(vertical.attribute("readingDirection").value(), "top-to-bottom");
    EXPECT_STREQ(vertical.attribute("textLineOrder").value(), "right-to-left");

    const pugi::xml_document hocr = parse_xml(render(Format::hocr, page));
    std::vector<std::string> classes;
    for (pugi::xml_node n : hocr.select_node("//div[@class='ocr_page']").node().children("div"))
        classes.push_back(n.attribute("class").value());
    EXPECT_EQ(classes, (std::vector<std::string>{"ocr_carea", "ocr_carea", "ocr_linedrawing", "ocr_image"}));

    const pugi::xml_document alto = parse_xml(render(Format::alto, page));
    std::vector<std::string> blocks;
    for (pugi::xml_node n : alto.select_node("//PrintSpace").node().children())
        blocks.push_back(std::string(n.name()) + (n.attribute("TYPE") ? std::string("/") + n.attribute("TYPE").value() : ""));
    EXPECT_EQ(blocks, (std::vector<std::string>{"TextBlock", "TextBlock", "Illustration/drawing", "Illustration/image"}));

    const Json json = Json::parse(render(Format::json, page));
    std::vector<std::string> names;
    for (const Json& b : json["blocks"]) names.push_back(b["type"]);
    EXPECT_EQ(names, (std::vector<std::string>{"hbands", "vbands", "fine_strokes", "irregular"}));
}

// check_references: every reference names an element of the document, and the references list
// the elements in document order, each once.
void check_references(const pugi::xml_document& doc, const char* ref_xpath, const char* ref_attribute,
                      const char* element_xpath, const char* id_attribute) {
    std::vector<std::string> refs, ids;
    for (const pugi::xpath_node& n : doc.select_nodes(ref_xpath)) refs.push_back(n.node().attribute(ref_attribute).value());
    for (const pugi::xpath_node& n : doc.select_nodes(element_xpath)) ids.push_back(n.node().attribute(id_attribute).value());
    EXPECT_EQ(refs, ids);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
}

TEST(Writers, XmlDocumentsValidateAndTheirReadingOrdersReferToTheirRegions) {
    PageResult empty = sample_page("blank.png");
    empty.blocks.clear();
    PageResult turned = sample_page("skewed.png");
    turned.deskew = host::DeskewInfo{1.5, 6.0, 1.5};
    const std::string odd_name = "d\xc3\xa9j\xc3\xa0 <vu> & \"quoted\".tif";  // UTF-8, markup, quotes
    for (const PageResult& p : {sample_page(), empty, turned, sample_page(odd_name)}) {
        for (const Coords coords : {Coords::source, Coords::working}) {
            const std::string page_xml = render(Format::page, {p}, coords);
            EXPECT_EQ(validate_xml(page_xml, "pagecontent-2019-07-15.xsd"), "") << page_xml;
            const pugi::xml_document doc = parse_xml(page_xml);
            check_references(doc, "//RegionRefIndexed", "regionRef",
                             "/PcGts/Page/*[substring(name(), string-length(name()) - 5) = 'Region']", "id");
            std::vector<std::string> indices;
            for (const pugi::xpath_node& n : doc.select_nodes("//RegionRefIndexed")) indices.push_back(n.node().attribute("index").value());
            for (size_t i = 0; i < indices.size(); ++i) EXPECT_EQ(indices[i], std::to_string(i));
            EXPECT_EQ(bool(doc.select_node("//ReadingOrder")), !p.blocks.empty());
            EXPECT_STREQ(doc.child("PcGts").child("Page").attribute("imageFilename").value(), p.file.c_str());
        }
    }
    const std::vector<PageResult> book = {sample_page("book.tif", 1, 3), empty, sample_page("book.tif", 3, 3)};
    for (const auto& pages : {book, std::vector<PageResult>{empty}}) {
        const std::string alto = render(Format::alto, pages);
        EXPECT_EQ(validate_xml(alto, "alto-4-4.xsd"), "") << alto;
        const pugi::xml_document doc = parse_xml(alto);
        check_references(doc, "//ElementRef", "REF", "//PrintSpace/*", "ID");
        EXPECT_EQ(bool(doc.select_node("//ReadingOrder")), pages.size() > 1);
        EXPECT_EQ(doc.select_nodes("//Page").size(), pages.size());
    }
}

TEST(Writers, DeskewedPagesRecordTheAngle) {
    PageResult p = sample_page();
    p.deskew = host::DeskewInfo{2.0, 5.0, 2.0};
    const pugi::xml_document doc = parse_xml(render(Format::page, {p}));
    const pugi::xml_node page = doc.child("PcGts").child("Page");
    EXPECT_STREQ(page.attribute("orientation").value(), "2");
    // The straightened rectangle {60, 0, 99, 59} turned back onto the scan: a rotated quadrilateral
    // whose points all lie on the page.
    std::istringstream points(page.find_child_by_attribute("TextRegion", "id", "r2").child("Coords").attribute("points").value());
    std::string point;
    std::set<std::string> distinct;
    while (points >> point) {
        int x = -1, y = -1;
        ASSERT_EQ(std::sscanf(point.c_str(), "%d,%d", &x, &y), 2) << point;
        EXPECT_TRUE(x >= 0 && x < 200 && y >= 0 && y < 100) << point;
        distinct.insert(point);
    }
    EXPECT_EQ(distinct.size(), 4u);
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
        EXPECT_TRUE(ids.insert(n.node().attribute("id").value()).second);
    }
    // Empty areas are written as <div ...></div>, which HTML parsers read as XHTML means.
    EXPECT_EQ(text.find("/>"), std::string::npos);
    const std::string second = doc.select_node("//div[@id='page_2']").node().attribute("title").value();
    EXPECT_EQ(second.find("image \"a \\\"quoted\\\" \\\\ name.png\"; bbox 0 0 200 100; ppageno 1"), 0u) << second;
}

TEST(Writers, JsonIsOneObjectPerPageAndJsonLinesForSeveral) {
    const std::string one = render(Format::json, {sample_page()});
    EXPECT_NE(one.find("\n  \"file\""), std::string::npos);  // indented
    const Json page = Json::parse(one);
    for (const char* key : {"file", "page", "pages", "width", "height", "dpi", "dpi_from", "working", "coords", "roi",
                            "deskew", "blocks", "regions"})
        EXPECT_TRUE(page.contains(key)) << key;
    EXPECT_EQ(page["blocks"][0]["order"], 1);

    const std::string lines = render(Format::json, {sample_page("a.tif", 1, 2), sample_page("a.tif", 2, 2)});
    std::istringstream in(lines);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) EXPECT_EQ(Json::parse(line)["page"], ++n);
    EXPECT_EQ(n, 2);

    const Json working = Json::parse(render(Format::json, {sample_page()}, Coords::working));
    EXPECT_EQ(working["coords"], "working");
    EXPECT_EQ(working["blocks"][3]["right"], 71);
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
    EXPECT_EQ(regions["regions"], both["regions"]);
}

TEST(Writers, FileNamesOfAnyBytesGiveValidDocuments) {
    // Latin-1 bytes and control characters: a file name may hold them, a UTF-8 document may not.
    const std::string latin1 = "caf\xe9.tif", control = "tab\there\nline\x01.tif";
    const std::string replacement = "\xEF\xBF\xBD";
    for (const std::string& name : {latin1, control}) {
        const std::vector<PageResult> page = {sample_page(name)};
        const Json json = Json::parse(render(Format::json, page));
        const std::string file = json["file"];
        EXPECT_NE(file.find(name == latin1 ? "caf" + replacement + ".tif" : "\x01"), std::string::npos);
        EXPECT_EQ(validate_xml(render(Format::page, page), "pagecontent-2019-07-15.xsd"), "") << name;
        EXPECT_EQ(validate_xml(render(Format::alto, page), "alto-4-4.xsd"), "") << name;
        parse_xml(render(Format::hocr, page));
        const std::vector<PageResult> two = {sample_page(name, 1, 2), sample_page(name, 2, 2)};
        const std::string tsv = render(Format::tsv, two);
        EXPECT_EQ(tsv.find("\xe9"), std::string::npos);
        std::istringstream lines(tsv);
        for (std::string line; std::getline(lines, line);)
            EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 6) << line;
    }
    const pugi::xml_document doc = parse_xml(render(Format::page, {sample_page(control)}));
    EXPECT_EQ(std::string(doc.child("PcGts").child("Page").attribute("imageFilename").value()),
              "tab\there\nline" + replacement + ".tif");
}

TEST(Writers, NoPageNoDocument) {
    for (const Format f : {Format::json, Format::tsv, Format::page, Format::hocr, Format::alto})
        EXPECT_EQ(host::make_writer(f, settings())->finish(), "") << host::format_option_name(f);
}

}  // namespace
}  // namespace blockseg::clitest
