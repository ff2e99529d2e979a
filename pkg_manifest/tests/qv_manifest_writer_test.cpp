/*
 * Checks the text that manifests are written to. Manifests are parsed from text or filled field by
 * field, written with toString and compared with fixed text; where reading back matters, that text
 * goes through quietParse again and the two manifests are compared. Some tests go below the
 * manifest and call the yaml_writer functions for quoting, quote removal and blocks directly. The
 * last test drives the same round trip with randomly damaged input. The tests share no state, but
 * they depend on the parser as well as the writer, so a failure may come from either.
 */
#include "qv_manifest_parse_p.h"
#include "qv_manifest_test_support.h"
#include "qv_yaml_writer_p.h"

#include <pkg_manifest/qv_manifest.h>
#include <test_support/qv_file_io.h>

#include <QFile>

#include <gtest/gtest.h>

namespace qv {
namespace {

QString readData(const char *name)
{
    // QV_TEST_DATA_DIR has to expand to a string literal, because QStringLiteral joins it with the
    // slash at compile time.
    return test::readText(QStringLiteral(QV_TEST_DATA_DIR "/") + QString::fromUtf8(name));
}

// Parses text that must cause no output on stderr. The check is an EXPECT, since ASSERT cannot be
// used in a function that returns a value, so a caller still gets a manifest after a failure.
// gtest allows one stderr capture at a time: don't call this while another capture is open.
QVManifest quietParse(const QString &text)
{
    testing::internal::CaptureStderr();
    QVManifest manifest = QVManifest::fromString(text);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, std::string()) << text.toStdString();
    return manifest;
}

// A manifest built from a path alone has no version, unlike a parsed one, which gets 0.0.0. It is
// written as an empty flow map, so the text is still a YAML map.
TEST(QVManifestWriter, EmptyManifest)
{
    const QVManifest manifest(QStringLiteral("."));
    EXPECT_EQ(manifest.toJson(), QVManifestMap());
    EXPECT_EQ(manifest.toString(), QStringLiteral("{}\n"));
}

// The input order is the reverse of the expected one where name and description are concerned, so
// the result cannot come from keeping the source order.
TEST(QVManifestWriter, ThreeKeysInTheirOrderAsPlainLines)
{
    const QVManifest manifest =
        quietParse(QStringLiteral("description: A tool.\nversion: 1.0.0\nname: my_app\n"));
    EXPECT_EQ(manifest.toJson().keys(),
        (QList<QString> {
            QStringLiteral("name"), QStringLiteral("version"), QStringLiteral("description") }));
    EXPECT_EQ(manifest.toString(),
        QStringLiteral("name: my_app\nversion: 1.0.0\ndescription: A tool.\n"));
}

// The unknown keys zzz and aaa keep their source order instead of being sorted, and both follow
// qv_before_make, which stood between them in the input. The version line comes from the parser's
// default, and the flow lists come out as block lists.
TEST(QVManifestWriter, UnparsedKeysComeLast)
{
    const QVManifest manifest =
        quietParse(QStringLiteral("zzz: 1\nqv_before_make: [b]\naaa: [x]\nname: app\n"));
    EXPECT_EQ(manifest.toJson().keys(),
        (QList<QString> { QStringLiteral("name"), QStringLiteral("version"),
            QStringLiteral("qv_before_make"), QStringLiteral("zzz"), QStringLiteral("aaa") }));
    EXPECT_EQ(manifest.toString(),
        QStringLiteral("name: app\nversion: 0.0.0\nqv_before_make:\n  - b\nzzz: 1\naaa:\n  - x\n"));
}

// A list of platforms is written as a map with empty values, here with linux before windows
// although the input has them the other way round. Each value is left as nothing after the colon
// and a blank; the blank is part of the expected text.
TEST(QVManifestWriter, PlatformsLoseTheQuotesOfTheirEmptyValues)
{
    const QVManifest manifest =
        quietParse(QStringLiteral("platforms: [windows, linux]\nexecutables: {tool: }\n"));
    EXPECT_EQ(manifest.toString(),
        QStringLiteral(
            "version: 0.0.0\nexecutables:\n  tool: \nplatforms:\n  linux: \n  windows: \n"));
}

// The stored file fixes the exact text. The second pass then shows that writing has settled: the
// reread manifest has equal values and gives the same text again, character for character.
TEST(QVManifestWriter, FullManifestWritesTheFixedKeyOrderAndReadsBack)
{
    const QVManifest manifest = quietParse(readData("full_manifest.yaml"));
    const QString written = manifest.toString();
    EXPECT_EQ(written, readData("full_manifest_written.yaml"));

    const QVManifest again = quietParse(written);
    EXPECT_EQ(again.toJson(), manifest.toJson());
    EXPECT_EQ(again.toString(), written);
}

// Each text is set as the description, written and read back. The table gives just the first
// written line, so for a block it checks the header, and the comparison after rereading covers the
// body.
TEST(QVManifestWriter, TextsThatNeedQuotesKeepThemAndReadBack)
{
    struct Row
    {
        const char *text;
        const char *line; // how the description is written
    };

    // The block header tells how many breaks end the text: |- for none, | for one, |+ for more, as
    // in "two breaks\n\n". A block has no escapes, so "two\nlines" with U+0085 is written in
    // double quotes, and so is " indented\nblock", whose leading blank would be taken for block
    // indentation. Inner quotes alone force nothing: say "hi" stays plain, while a"b: c is quoted
    // for its colon and blank. Some literals are split in two because a hex escape would otherwise
    // take the following b as another digit.
    static const Row rows[] = {
        { "true", "description: \"true\"" },
        { "42", "description: \"42\"" },
        { ">=1.0.0 <2.0.0", "description: \">=1.0.0 <2.0.0\"" },
        { "Tool: converts briefings", "description: \"Tool: converts briefings\"" },
        { "ends with colon:", "description: \"ends with colon:\"" },
        { "say \"hi\" twice", "description: say \"hi\" twice" },
        { "say \"hi\"", "description: say \"hi\"" },
        { "it's 'quoted'", "description: it's 'quoted'" },
        { "# not a comment", "description: \"# not a comment\"" },
        { "a #tag", "description: \"a #tag\"" },
        { "a\"b: c", "description: \"a\\\"b: c\"" },
        { "back\\slash: x", "description: \"back\\\\slash: x\"" },
        { "plain text, with commas", "description: plain text, with commas" },
        { "line one\nline two", "description: |-" },
        { "ends with break\n", "description: |" },
        { "two breaks\n\n", "description: |+" },
        { "True", "description: \"True\"" },
        { "1e3", "description: \"1e3\"" },
        { "0x1F", "description: \"0x1F\"" },
        { ".inf", "description: \".inf\"" },
        { "~", "description: \"~\"" },
        { "-", "description: \"-\"" },
        { "- item", "description: \"- item\"" },
        { "? key", "description: \"? key\"" },
        { " leading", "description: \" leading\"" },
        { "trailing ", "description: \"trailing \"" },
        { "!tag", "description: \"!tag\"" },
        { "'single'", "description: \"'single'\"" },
        { "\"double\"", "description: \"\\\"double\\\"\"" },
        { "{a}", "description: \"{a}\"" },
        { "@home", "description: \"@home\"" },
        { "cr\rhere", "description: \"cr\\rhere\"" },
        { " indented\nblock", "description: \" indented\\nblock\"" },
        { "bell\x07", "description: \"bell\\x07\"" },
        // Characters YAML does not allow raw, and the line breaks of older readers.
        { "c1\xC2\x80\xC2\x9F", "description: \"c1\\x80\\x9f\"" },
        { "next\xC2\x85line", "description: \"next\\x85line\"" },
        { "a\xE2\x80\xA8"
          "b\xE2\x80\xA9",
            "description: \"a\\u2028b\\u2029\"" },
        { "\xEF\xBF\xBE\xEF\xBF\xBF", "description: \"\\ufffe\\uffff\"" },
        { "two\nlines\xC2\x85", "description: \"two\\nlines\\x85\"" },
        { "a\xEF\xBB\xBF"
          "bom",
            "description: \"a\\ufeffbom\"" },
        { "yes", "description: yes" },
        { "Grüße", "description: Grüße" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        QVManifest manifest(QStringLiteral("."));
        manifest.description.setValue(QString::fromUtf8(row.text));
        const QString written = manifest.toString();
        EXPECT_EQ(written.split(QLatin1Char('\n')).front(), QString::fromUtf8(row.line));
        const QVManifest again = quietParse(written);
        EXPECT_EQ(again.description.value(), manifest.description.value()) << written.toStdString();
    }
    // A leading U+FEFF, which readers drop as a byte-order mark when it is not escaped.
    QVManifest bom(QStringLiteral("."));
    // The mark is added as a QChar because QString::fromUtf8 drops a leading U+FEFF, so a row of
    // the table above could not carry this text.
    bom.description.setValue(QChar(0xFEFF) + QStringLiteral("x"));
    EXPECT_EQ(bom.toString(), QStringLiteral("description: \"\\ufeffx\"\n"));
    EXPECT_EQ(quietParse(bom.toString()).description.value(), bom.description.value());
}

// Keys that would not read back as themselves written plain: a line break would end the key
// and start another, and "---" or "..." with a blank at the start of a line is a document marker.
TEST(QVManifestWriter, KeysThatWouldNotReadBackAreQuoted)
{
    QVManifest manifest(QStringLiteral("."));
    Executable executable(QStringLiteral("a\nb"));
    executable.setValue(QStringLiteral("main"));
    manifest.executables.setValue(std::vector<Executable> { executable });
    // This platform keeps the "" of its empty value, while linux and windows above lose theirs:
    // with the key quoted too, the line holds two pairs of quotes, and QuoteRemovalRule expects
    // such a line to stay unchanged.
    manifest.platforms.setValue(
        std::vector<TargetPlatform> { TargetPlatform(QStringLiteral("lin\nux")) });
    // The inner map checks that nested keys get the same care as top-level ones. "--x" is the
    // counterexample: two dashes and no blank make no marker, so it stays plain.
    manifest.unparsed = QVManifestMap { { QStringLiteral("--- x"), 1 },
        { QStringLiteral("... y"), QVManifestMap { { QStringLiteral("in\nner"), 2 } } },
        { QStringLiteral("---"), 3 }, { QStringLiteral("--x"), 4 } };
    const QString written = manifest.toString();
    EXPECT_EQ(written,
        QStringLiteral("executables:\n  \"a\\nb\": main\nplatforms:\n  \"lin\\nux\": \"\"\n"
                       "\"--- x\": 1\n\"... y\":\n  \"in\\nner\": 2\n\"---\": 3\n--x: 4\n"));
    QVManifestMap readBack = quietParse(written).toJson();
    readBack.remove(QStringLiteral("version")); // the parser's default
    EXPECT_EQ(readBack, manifest.toJson()) << written.toStdString();

    // A key of 600 characters in 1,200 bytes is beyond what a reader takes on its value's line.
    QVManifest wide(QStringLiteral("."));
    // YAML limits a key on its value's line to 1024 characters. This one has 600, so a writer that
    // counted characters instead of bytes would not choose the "? " form expected below.
    wide.unparsed = QVManifestMap { { QString(600, QChar(0xE9)), 5 } };
    const QString wideText = wide.toString();
    EXPECT_TRUE(wideText.startsWith(QStringLiteral("? "))) << wideText.toStdString();
    EXPECT_EQ(quietParse(wideText).unparsed, wide.unparsed);
}

// Reals are written so that every YAML reader loads them as the same number: with a point,
// also before an exponent, which older readers need to see a number at all.
TEST(QVManifestWriter, RealsKeepAPointEvenWithAnExponent)
{
    struct Row
    {
        double number;
        const char *written;
    };

    // The point goes in before the exponent, with a zero if the digits have none: 1e15 becomes
    // 1.0e+15, while 1.5e-7 already has its point and becomes 1.5e-07. The 3.0 row keeps its zero,
    // as a bare 3 would read back as an integer.
    static const Row rows[] = { { 1e15, "1.0e+15" }, { 1e-7, "1.0e-07" }, { 1e21, "1.0e+21" },
        { -2e300, "-2.0e+300" }, { 1.5e-7, "1.5e-07" }, { 3.0, "3.0" }, { 0.1, "0.1" },
        { 123456.5, "123456.5" } };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.written);
        QVManifest manifest(QStringLiteral("."));
        manifest.unparsed = QVManifestMap { { QStringLiteral("n"), row.number } };
        const QString written = manifest.toString();
        EXPECT_EQ(written, QStringLiteral("n: ") + QLatin1String(row.written) + QLatin1Char('\n'));
        EXPECT_EQ(
            *quietParse(written).unparsed.find(QStringLiteral("n")), QVManifestValue(row.number));
    }
}

// Covers values under a key the manifest has no field for: texts that look like numbers or flags
// next to real ones, empty and nested collections, a block text, and two keys of 1500 characters,
// too long to stand before a colon on one line.
TEST(QVManifestWriter, RawValuesReadBack)
{
    const QVManifest manifest =
        quietParse(QStringLiteral("custom:\n"
                                  "  \"1\": numeric text key\n"
                                  "  \"key: with colon\": x\n"
                                  "  list: [\"42\", \"\", \"true\", 42, 1.5, 1.0, -0.25, .nan, ~, "
                                  "[], {}, [[a, b], [c]], {x: {y: [1]}}]\n"
                                  "  block: \"a\\nb\\n\"\n"
                                  "  empty_list: []\n")
            + QStringLiteral("  ? ") + QString(1500, QLatin1Char('k'))
            + QStringLiteral("\n  : long key\n") + QStringLiteral("  ? ")
            + QString(1500, QLatin1Char('m')) + QStringLiteral("\n  : [a]\n"));
    const QVManifest again = quietParse(manifest.toString());
    // Compares the keys as a list, so their order has to survive as well as their names.
    EXPECT_EQ(again.unparsed.find(QStringLiteral("custom"))->toMap().keys(),
        manifest.unparsed.find(QStringLiteral("custom"))->toMap().keys());
    const QVManifestList &list = again.unparsed.find(QStringLiteral("custom"))
                                     ->toMap()
                                     .find(QStringLiteral("list"))
                                     ->toList();
    const QVManifestList &original = manifest.unparsed.find(QStringLiteral("custom"))
                                         ->toMap()
                                         .find(QStringLiteral("list"))
                                         ->toList();
    // Has to stop the test on a mismatch, because the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(list.size(), original.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        // The list holds a NaN, which as a double is unequal to itself, so the items are compared
        // by text form. The type is checked too, to tell the text "42" from the number 42.
        EXPECT_EQ(list[i].textForm(), original[i].textForm());
        EXPECT_EQ(list[i].type(), original[i].type());
    }
    EXPECT_EQ(again.toString(), manifest.toString());
    // Nested lists share a line: for [[a, b], [c]] the dash at column 4 belongs to the outer list,
    // the one at 6 to [a, b] and the one at 8 to a. So b lines up at column 8 and the second inner
    // list starts at 6.
    EXPECT_TRUE(manifest.toString().contains(QStringLiteral(
        "    - - - a\n        - b\n      - - c\n    - x:\n        y:\n          - 1\n")))
        << manifest.toString().toStdString();
}

// Works on one finished line, not on a value. A single pair of quotes goes, even in the middle of
// the text, and blanks at the end go with it: say 'hi' with two blanks after it becomes say hi.
// Lines with three or four quote marks stay, as does the pair around >=3.0.0 <4.0.0. Since "true"
// loses its quotes here but keeps them in a written description, the rule must not be applied to
// every line of a manifest.
TEST(QVManifestWriter, QuoteRemovalRule)
{
    struct Row
    {
        const char *line;
        const char *expected;
    };

    static const Row rows[] = {
        { "  linux: \"\"", "  linux: " },
        { "description: \"true\"", "description: true" },
        { "  - \"42\"", "  - 42" },
        { "  sdk: \">=3.0.0 <4.0.0\"", "  sdk: \">=3.0.0 <4.0.0\"" },
        { "description: \"a \\\"b\\\"\"", "description: \"a \\\"b\\\"\"" },
        { "description: a \"b\" and \"c\"", "description: a \"b\" and \"c\"" },
        { "description: say \"hi\"", "description: say hi" },
        { "description: say 'hi'  ", "description: say hi" },
        { "description: it's 'x'", "description: it's 'x'" },
        { "name: plain", "name: plain" },
        { "\"", "" },
        { "", "" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(yaml_writer::removeQuotes(QString::fromUtf8(row.line)),
            QString::fromUtf8(row.expected));
    }
}

// Many entries are near pairs that show where the limit lies. A colon or a dash matters before a
// blank or at the end, so "a: b", "a:" and "- a" need quotes but "a:b" and "-a" don't; a hash
// matters at the start or after a blank. "1.5" is a number and needs them, "1.2.3" is not.
TEST(QVManifestWriter, QuotingRules)
{
    static const char *const quoted[] = { "true", "false", "null", "~", "?", ":", "-", " a", "a ",
        "a\rb", "{a", "}a", "[a", "]a", ">a", ",a", "&a", "*a", "#a", "|a", "%a", "@a", "12", "-12",
        "1.5", "-1.5", ".5", "- a", "? a", "a:", "a:  ", "a: b", "a #b", "", "a\tb" };
    static const char *const plain[] = { "a", "a:b", "a#b", "1.2.3", "^1.0.0", "a-b", "-a", "?a",
        "yes", "on", "http://example.com/a#frag", "a b", "a, b" };
    for (const char *text : quoted) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(yaml_writer::needsQuotes(QString::fromUtf8(text)));
    }
    for (const char *text : plain) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(yaml_writer::needsQuotes(QString::fromUtf8(text)));
    }
}

// Looks at the writer's lines before they become a manifest's text. In the last value the empty
// line between x and y carries no indentation. That value ends in two breaks, yet the joined text
// ends in one, because join puts breaks between lines and none after the last.
TEST(QVManifestWriter, LiteralBlocks)
{
    QVManifestMap map { { QStringLiteral("a"), "one\ntwo" }, { QStringLiteral("b"), "one\n" },
        { QStringLiteral("c"), QVManifestList { "x\n\ny\n\n" } } };
    QStringList lines;
    for (const yaml_writer::Line &line : yaml_writer::write(map)) {
        lines.append(line.text);
    }
    EXPECT_EQ(lines.join(QLatin1Char('\n')),
        QStringLiteral("a: |-\n  one\n  two\nb: |\n  one\nc:\n  - |+\n    x\n\n    y\n"));
}

} // namespace
} // namespace qv

namespace qv {
namespace {

// Mutates the full manifest at random (fixed seed) and checks, for every text, that the parse
// either succeeds quietly or reports exactly its two lines, and that whatever it parsed writes
// out to a text that reads back quietly and then keeps reading back to the same manifest.
TEST(QVManifestWriter, MutatedManifestsParseSafelyAndWrittenOnesReadBack)
{
    // Edits work on UTF-8 bytes, so one may cut a multi-byte character; fromUtf8 later replaces
    // what is malformed.
    const QByteArray original = readData("full_manifest.yaml").toUtf8();
    static const char alphabet[] = " \n:-#\"'[]{},&*!|>%@`~?.0123456789abcdefTtrueNnull\t\\";
    std::uint32_t seed = 20261216;
    // A linear congruential generator that relies on unsigned arithmetic wrapping at 32 bits. The
    // low 8 bits are dropped because they repeat after short periods. The result lies in 0 to
    // bound - 1, and bound must not be zero. For the position below that means a non-empty text:
    // three edits remove at most 24 bytes before the fourth draws its position, so the original
    // has to be longer than that.
    const auto next = [&seed](std::uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    int clean = 0;
    int rereadable = 0;
    for (int round = 0; round < 1200; ++round) {
        QByteArray text = original;
        const int edits = 1 + int(next(4));
        for (int edit = 0; edit < edits; ++edit) {
            const int at = int(next(std::uint32_t(text.size())));
            // The - 1 leaves out the literal's terminating zero byte. The character is drawn even
            // when the edit turns out to be a removal; adding, dropping or reordering draws
            // changes every later mutant.
            const char c = alphabet[next(sizeof alphabet - 1)];
            switch (next(3)) {
            case 0:
                text[at] = c;
                break;
            case 1:
                text.insert(at, c);
                break;
            default:
                // Removes 1 to 8 bytes; near the end, QByteArray::remove cuts off what is there.
                text.remove(at, 1 + int(next(8)));
            }
        }
        SCOPED_TRACE(text.toStdString());
        testing::internal::CaptureStderr();
        const QVManifest manifest = QVManifest::fromString(QString::fromUtf8(text));
        const QString errors = QString::fromStdString(testing::internal::GetCapturedStderr());
        if (!errors.isEmpty()) {
            // The first reported line is a lone "." and exactly one more line may follow. ASSERT
            // ends the whole test at the first mutant that breaks this, with its text in the
            // trace.
            ASSERT_TRUE(errors.startsWith(QStringLiteral(".\n"))) << errors.toStdString();
            ASSERT_EQ(errors.count(QLatin1Char('\n')), 2) << errors.toStdString();
            continue;
        }
        ++clean;
        // The written text is always YAML. It may still not read back as a manifest where the
        // model cannot keep what it was given (a git address that did not parse is written as
        // null, which the parser refuses; a font family without fonts writes an empty map, which
        // reads back as no family); whatever reads back must then stay the same.
        const QString written = manifest.toString();
        ASSERT_NO_THROW(yaml_reader::load(written)) << written.toStdString();
        testing::internal::CaptureStderr();
        const QVManifest again = QVManifest::fromString(written);
        // Fetching the output also ends the capture, so this has to run before quietParse opens
        // its own.
        if (!testing::internal::GetCapturedStderr().empty()) {
            continue;
        }
        ++rereadable;
        const QString rewritten = again.toString();
        // Compares with again, not with manifest, since the first writing may lose something. From
        // the reread manifest on, nothing more may change.
        ASSERT_EQ(quietParse(rewritten).toJson(), again.toJson()) << rewritten.toStdString();
    }
    // Guards against a test that passes because nearly all mutants were skipped: more than a tenth
    // of the 1200 have to parse.
    EXPECT_GT(clean, 120) << "too few mutants parsed to say anything about the writer";
    // Integer arithmetic: with 205 clean parses the limit is 1845 / 10 = 184, so at least 185 must
    // read back.
    EXPECT_GT(rereadable, clean * 9 / 10);
}

} // namespace
} // namespace qv
