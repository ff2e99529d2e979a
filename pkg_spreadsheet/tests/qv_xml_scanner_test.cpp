#include "qv_fuzz_support.h"
#include "qv_text_p.h"
#include "qv_xml_scanner_p.h"

#include <pkg_spreadsheet/qv_spreadsheet_error.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using qv::fuzz::Scan;
using qv::fuzz::Walk;

// Piece sizes for the walks: whole, and a few seeds of 1 to 17 bytes so elements straddle the
// buffer's end.
constexpr std::uint32_t kSeeds[] = { 0, 0x101, 0x1a7, 0x1ff };

std::string inRow(std::string_view cells)
{
    return "<worksheet><sheetData><row r=\"7\">" + std::string(cells)
        + "</row></sheetData></worksheet>";
}

TEST(XmlScanner, LeafElementsGiveTheNodesOfTheNodeByNodeWalk)
{
    struct Case
    {
        const char *what;
        std::string xml;
        std::size_t leaves; // elements taken whole when the document is read at once
    };

    static const Case cases[] = {
        { "compact cells",
            inRow("<c r=\"B7\" s=\"2\" t=\"s\"><v>123</v></c><c r=\"C7\"><v>4.5</v></c>"), 2 },
        { "self-closing cell and child",
            inRow("<c r=\"A7\" s=\"1\"/><c r=\"B7\"><v/></c><c></c><c><v></v></c>"), 4 },
        { "formula and value", inRow("<c r=\"A7\"><f>SUM(A1:A6)</f><v>3</v></c>"), 1 },
        { "child attributes",
            inRow("<c r=\"A7\"><f t=\"shared\" ref=\"A7:A9\" si=\"0\"/><v>1</v></c>"), 1 },
        { "entities in text",
            inRow("<c "
                  "t=\"str\"><v>a&amp;b&lt;&gt;&quot;&apos;&#65;&#x42;&#xe9;&#x1F600;</"
                  "v><f>x&amp;</f></c>"),
            1 },
        { "line ends in text", inRow("<c t=\"str\"><v>a\r\nb\rc\nd\te</v></c>"), 1 },
        { "attributes with entities, quotes, white space",
            inRow("<c r='A7' t = \"s&amp;'\" s='&quot;\"&#x9;'\r\n b=\"a\tb\r\nc\"><v>1</v></c>"),
            1 },
        { "non-ASCII names and text", inRow("<x:c x:y=\"\xC3\xA9\"><x:v>\xE2\x82\xAC</x:v></x:c>"),
            1 },
        { "white space between children",
            inRow("<c><v>1</v> <f>2</f></c><c>\n<v>1</v></c><c><v>1</v>\n</c>"), 0 },
        { "text beside children", inRow("<c>x<v>1</v></c><c><v>1</v>y</c>"), 0 },
        { "inline string", inRow("<c t=\"inlineStr\"><is><t>x</t></is></c><c><v>2</v></c>"), 2 },
        { "CDATA, comment, processing instruction",
            inRow("<c><v><![CDATA[a]]></v></c><c><!--x--><v>1</v></c><c><v>1<?p?></v></c>"), 0 },
        { "root element alone", "<?xml version=\"1.0\"?><a b=\"1\"/>", 0 },
        { "leaf before the root's end", "<a>\n<b c=\"1\"><d>x</d></b></a>\n", 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (std::uint32_t seed : kSeeds) {
            SCOPED_TRACE("seed " + std::to_string(seed));
            const Scan events = qv::fuzz::scan(c.xml, seed, Walk::Events);
            const Scan leaves = qv::fuzz::scan(c.xml, seed, Walk::Leaves);
            ASSERT_EQ(events.error, "");
            EXPECT_EQ(leaves.error, "");
            EXPECT_EQ(leaves.nodes, events.nodes);
            if (seed == 0) {
                EXPECT_EQ(leaves.leaves, c.leaves);
            }
        }
    }
}

// Read in place from a read-ahead source's chunks, each with the bytes the scanner holds carried
// in front of it, a document gives the nodes and the errors (message and offset) of one read by
// copies in the same pieces: nodes that straddle chunks, and nodes longer than the carry, which
// the scanner reads into its own buffer.
TEST(XmlScanner, ReadsChunksInPlaceAsItReadsCopies)
{
    const std::string longText(300, 'x');
    const std::string longValue(200, 'v');

    struct Case
    {
        const char *what;
        std::string xml;
    };

    const Case cases[] = {
        { "cells",
            inRow("<c r=\"B7\" t=\"s\"><v>12</v></c><c r=\"C7\"><v>4.5</v></c>"
                + std::string("<c t=\"str\"><v>a&amp;b\r\nc</v></c>")) },
        { "long text and attribute",
            inRow("<c r=\"" + longValue + "\"><v>" + longText + "</v></c><c><v>1</v></c>") },
        { "comment, CDATA and declaration",
            "<?xml version=\"1.0\"?><!DOCTYPE a><a><!--" + longText + "--><![CDATA[" + longText
                + "]]><b/></a>" },
        { "multi-byte characters",
            inRow("<c><v>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" + longText + "\xC3\xA9</v></c>") },
        { "invalid UTF-8", inRow("<c><v>" + longText + "\xC3(</v></c>") },
        { "NUL character", inRow("<c><v>ab" + std::string(1, '\0') + "</v></c>") },
        { "mismatched end tag", inRow("<c><v>" + longText + "</w></c>") },
        { "unclosed", "<a><b>" + longText },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (std::uint32_t seed : kSeeds) {
            SCOPED_TRACE("seed " + std::to_string(seed));
            for (const Walk walk : { Walk::Events, Walk::Leaves }) {
                const Scan copied = qv::fuzz::scan(c.xml, seed, walk);
                for (const std::size_t carry : { 1u, 8u, 64u, 1u << 16 }) {
                    SCOPED_TRACE("carry " + std::to_string(carry));
                    const Scan inPlace = qv::fuzz::scan(c.xml, seed, walk, carry);
                    EXPECT_EQ(inPlace.nodes, copied.nodes);
                    EXPECT_EQ(inPlace.error, copied.error);
                }
            }
        }
    }
}

TEST(XmlScanner, LeafElementsRejectWhatTheNodeByNodeWalkRejects)
{
    struct Case
    {
        const char *what;
        std::string xml;
        const char *message; // part of the error both walks give
    };

    static const Case cases[] = {
        { "mismatched child end", inRow("<c><v>1</x></c>"), "the end tag 'x' does not match 'v'" },
        { "mismatched end", inRow("<c><v>1</v></d>"), "the end tag 'd' does not match 'c'" },
        { "mismatched end of a self-closing child", inRow("<c><v/></cc>"),
            "the end tag 'cc' does not match 'c'" },
        { "end tag without a name", inRow("<c><v>1</ ></c>"), "an end tag without a name" },
        { "end tag with a bad name", inRow("<c><v>1</v!></c>"), "an end tag with an invalid name" },
        { "duplicate attribute", inRow("<c r=\"A1\" s=\"1\" r=\"A2\"><v>1</v></c>"),
            "the attribute 'r' is given twice" },
        { "duplicate child attribute", inRow("<c r=\"A1\"><f t=\"a\" t=\"b\"/></c>"),
            "the attribute 't' is given twice" },
        { "unknown entity", inRow("<c><v>a&nbsp;b</v></c>"), "the unknown entity '&nbsp;'" },
        { "bare ampersand", inRow("<c><v>a & b</v></c>"), "an '&' that starts no entity" },
        { "bad character reference", inRow("<c><v>&#xD800;</v></c>"),
            "a character reference to a character XML does not allow" },
        { "unknown entity in an attribute", inRow("<c r=\"&x;\"><v>1</v></c>"),
            "the unknown entity '&x;'" },
        { "'<' in an attribute", inRow("<c r=\"A<1\"><v>1</v></c>"),
            "'<' in the value of the attribute 'r'" },
        { "unquoted attribute", inRow("<c r=A1><v>1</v></c>"),
            "the value of the attribute 'r' is not quoted" },
        { "attribute without value", inRow("<c><v r>1</v></c>"), "the attribute 'r' has no value" },
        { "attributes without space", inRow("<c r=\"1\"s=\"2\"><v>1</v></c>"),
            "an invalid attribute in the tag 'c'" },
        { "'/' inside a tag", inRow("<c><v / >1</v></c>"), "'/' inside the tag 'v'" },
        { "invalid UTF-8 in text", inRow("<c><v>\xC3(</v></c>"), "not valid UTF-8" },
        { "cut off inside a cell", "<worksheet><sheetData><row><c r=\"A1\"><v>1</v></c",
            "the document ends inside an end tag" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (std::uint32_t seed : kSeeds) {
            SCOPED_TRACE("seed " + std::to_string(seed));
            const Scan events = qv::fuzz::scan(c.xml, seed, Walk::Events);
            const Scan leaves = qv::fuzz::scan(c.xml, seed, Walk::Leaves);
            EXPECT_NE(events.error.find(c.message), std::string::npos) << events.error;
            EXPECT_EQ(leaves.error, events.error);
        }
    }
    // Read at once, the element is in the buffer and the leaf path finds the fault itself (but
    // for the UTF-8 check of the bytes as they arrive and a cell cut off).
    for (const Case &c : cases) {
        const bool leafThrew = qv::fuzz::scan(c.xml, 0, Walk::Leaves).leafThrew;
        if (std::string_view(c.what) == "invalid UTF-8 in text"
            || std::string_view(c.what) == "cut off inside a cell") {
            EXPECT_FALSE(leafThrew) << c.what;
        } else {
            EXPECT_TRUE(leafThrew) << c.what;
        }
    }
}

// The check of a part's bytes made as they are read ahead, which spares the scanner its own:
// it passes a text exactly when it is valid UTF-8 without a NUL, wherever a fault stands against
// the blocks the check takes at once, in the ASCII before or after them.
TEST(XmlScanner, ReadAheadCheckPassesExactlyValidUtf8WithoutNul)
{
    struct Piece
    {
        const char *what;
        std::string bytes;
        bool valid;
    };

    const Piece pieces[] = {
        { "ASCII", "a<", true },
        { "two bytes", "\xC3\xA9", true },
        { "three bytes", "\xE2\x82\xAC", true },
        { "four bytes", "\xF0\x9F\x98\x80", true },
        { "NUL", std::string(1, '\0'), false },
        { "a lead byte without its tail", "\xC3(", false },
        { "an overlong form", "\xE0\x80\x80", false },
        { "a surrogate", "\xED\xA0\x80", false },
        { "a byte that starts nothing", "\xFF", false },
    };
    for (const std::size_t length : { 0, 10, 64, 130, 300 }) {
        for (const std::size_t at : { 0, 17, 63, 64, 127, 128, 299 }) {
            if (at > length) {
                continue;
            }
            for (const Piece &piece : pieces) {
                SCOPED_TRACE(std::string(piece.what) + " at " + std::to_string(at) + " of "
                    + std::to_string(length));
                std::string text(length, 'x');
                text.insert(at, piece.bytes);
                EXPECT_EQ(qv::text::isUtf8WithoutNul(text), piece.valid);
            }
        }
    }
    // A character cut off by the end is not valid.
    EXPECT_FALSE(qv::text::isUtf8WithoutNul(std::string(100, 'x') + "\xE2\x82"));
}

// The accessors for a cell taken whole, and the walk going on with next() around it.
TEST(XmlScanner, LeafElementHandsOutTheCellAndLeavesTheScannerWhereNextGoesOn)
{
    using Event = qv::XmlScanner::Event;
    const std::string xml =
        inRow("<c r=\"B7\" s=\"2\" t=\"s\"><v>123</v></c><c r=\"C&#55;\"><f t=\"shared\" si=\"0\"/>"
              "<v>a&amp;b</v></c> <c r=\"D7\"><v>1</v>\n</c>");
    std::size_t position = 0;
    qv::XmlScanner scanner(
        [&](char *buffer, std::size_t size) {
            const std::size_t piece = std::min(size, xml.size() - position);
            std::copy_n(xml.data() + position, piece, buffer);
            position += piece;
            return piece;
        },
        "sheet.xml");
    EXPECT_FALSE(scanner.tryLeafElement()); // before the root element
    while (scanner.next() != Event::StartElement || scanner.name() != "row") { }
    ASSERT_TRUE(scanner.tryLeafElement());
    EXPECT_EQ(scanner.name(), "c");
    EXPECT_EQ(scanner.depth(), 3u);
    EXPECT_EQ(scanner.attribute("r"), "B7");
    EXPECT_EQ(scanner.attribute("t"), "s");
    EXPECT_EQ(scanner.attribute("s"), "2");
    EXPECT_EQ(scanner.attribute("v"), std::nullopt);
    ASSERT_EQ(scanner.childCount(), 1u);
    EXPECT_EQ(scanner.childName(0), "v");
    EXPECT_EQ(scanner.childText(0), "123");

    ASSERT_TRUE(scanner.tryLeafElement());
    EXPECT_EQ(scanner.attribute("r"), "C7");
    ASSERT_EQ(scanner.childCount(), 2u);
    EXPECT_EQ(scanner.childName(0), "f");
    EXPECT_EQ(scanner.childText(0), "");
    EXPECT_EQ(scanner.childAttribute(0, "t"), "shared");
    EXPECT_EQ(scanner.childAttribute(0, "si"), "0");
    EXPECT_EQ(scanner.childAttribute(0, "r"), std::nullopt); // the element's own attribute
    EXPECT_EQ(scanner.childName(1), "v");
    EXPECT_EQ(scanner.childText(1), "a&b");
    EXPECT_EQ(scanner.childAttribute(1, "t"), std::nullopt);

    // White space, then a cell with white space inside: next() takes over and the attributes of
    // the last node stay as they were.
    EXPECT_FALSE(scanner.tryLeafElement());
    EXPECT_EQ(scanner.attribute("r"), "C7");
    EXPECT_EQ(scanner.next(), Event::Text);
    EXPECT_FALSE(scanner.tryLeafElement());
    EXPECT_EQ(scanner.next(), Event::StartElement);
    EXPECT_EQ(scanner.attribute("r"), "D7");
    EXPECT_EQ(scanner.depth(), 4u);
    EXPECT_FALSE(scanner.tryLeafElement()); // <v>1</v>: text right in the element
    EXPECT_EQ(scanner.next(), Event::StartElement);
    EXPECT_EQ(scanner.next(), Event::Text);
    EXPECT_EQ(scanner.text(), "1");
    EXPECT_EQ(scanner.next(), Event::EndElement);
    EXPECT_EQ(scanner.next(), Event::Text);
    EXPECT_EQ(scanner.next(), Event::EndElement);
    EXPECT_EQ(scanner.name(), "c");
    EXPECT_EQ(scanner.next(), Event::EndElement);
    EXPECT_EQ(scanner.name(), "row");
    EXPECT_EQ(scanner.next(), Event::EndElement);
    EXPECT_EQ(scanner.next(), Event::EndElement);
    EXPECT_FALSE(scanner.tryLeafElement()); // after the root element
    EXPECT_EQ(scanner.next(), Event::End);
}

} // namespace
