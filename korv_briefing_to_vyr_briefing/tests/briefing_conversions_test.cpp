
/*
 * Pins down how rows of cells become two tab-separated texts, one of campaign items and one of
 * print specifications, by feeding literal rows to the converters and comparing the resulting
 * bytes. Progress and non-fatal errors arrive through callbacks that a recorder turns into an
 * ordered list, so the tests can check what was reported before a conversion finished or threw.
 * The variable tests derive item names from a row counter, a cleaned description and the input
 * file name. The static tests also work on real files in a temporary folder, because that
 * conversion renames PDFs in a "media" folder beside the input path. Cell indices count from zero
 * here, while error messages use spreadsheet names such as L2.
 */
#include <korv_briefing_to_vyr_briefing/briefing_conversions.h>
#include <pkg_core/qv_exceptions.h>
#include <test_support/qv_file_io.h>
#include <test_support/qv_qstring_printer.h>
#include <test_support/qv_test_support.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace qv {
namespace {

// Collects what a conversion reports, in order; error lines are marked "ERROR|".
struct Recorder
{
    // Both callbacks append to this one list, so the relative order of normal and error lines is
    // kept and can be compared as a whole.
    QStringList lines;

    // The two lambdas capture this, so the recorder must stay alive and in place for as long as
    // the returned reporter is used. The first callback takes ordinary progress, the second takes
    // errors.
    BriefingReporter reporter()
    {
        return { [this](const QString &text) { lines << text; },
            [this](const QString &text) { lines << QStringLiteral("ERROR|") + text; } };
    }
};

// Joins the lines with a newline between them and none at the end, which is the exact form the
// converters' bytes are compared with. The views may point into temporary strings built with +,
// since those live until the end of the full expression that contains the call.
std::string tsv(std::initializer_list<std::string_view> lines)
{
    std::string text;
    // The separator depends on whether text is still empty, not on the position in the list, so an
    // empty first line would vanish: "" and "a" give just "a". Begin the list with a non-empty
    // line, as the callers do with a key row.
    for (std::string_view line : lines) {
        if (!text.empty()) {
            text += '\n';
        }
        text += line;
    }
    return text;
}

// Keys and headers are two parallel rows of 27 columns. A column that is added or moved must
// change in both, and in the item lines spelled out in the tests, because the comparison is by
// position.
const std::string_view kVariableKeys =
    "tp_faskel_panel\ttp_faskel_panel_extra\tpdflib_block_template\tname\t"
    "campaignItemDescription\ttp_heading\ttp_heading_artikel\ttp_platte_tekst\ttp_van_prijs\t"
    "tp_voor_prijs\ttp_actiepanel\ttp_actiepanel_extra\ttp_gift\ttp_disclaimer\ttp_looptijd\t"
    "campaignItemOrderAmount\tactive\tcampaignItemOrder\tcampaignItemOrderAmountMaximum\t"
    "campaignItemOrderAmountMinimum\tcampaignItemOrderAmountFixed\tsortCampaign\tsortItem\t"
    "campaignItemKind\tcampaignWinkeltypes\tproduction_output\tTemplate Type";
const std::string_view kVariableHeaders =
    "Faskel panel\tFaskel panel extra\tTemplate\tNaam\tOmschrijving\tHeadingMerk\t"
    "HeadingDeelassortimentArtikel\tPlatte tekst\tVan prijs\tVoor prijs\tActiepanel 1\t"
    "Actiepanel 2\tGift\tDisclaimer\tLooptijd\tAantal\tActief\tBestellen\tMaximum\tMinimum\t"
    "Vast aantal\tSorteer Campagne\tSorteer item\tSoort\tType winkel\tProduction\tfileType";
// The ten specification columns are shared by variable and static briefings, so a change here
// affects the expectations of both groups of tests.
const std::string_view kSpecsKeys =
    "name\tsortItem\tcampaignWinkeltypes\tcampaignProductionOutputType\t"
    "campaignProductionSize\tcampaignProductionMaterial\tcampaignProductionFinishing\t"
    "campaignProductionPrinting\tcampaignProductionEzDZ\tcampaignProductionProducer";
const std::string_view kSpecsHeaders = "Naam\tSorteer item\tType winkel\tProduction\tFormaat\t"
                                       "Materiaal\tAfwerking\tUitvoering\tEZDZ\tProducent";
// Static items have 12 columns, and the amounts stand in another order than in a variable
// briefing: fixed, amount, minimum, maximum here, against amount, then maximum, minimum, fixed
// there.
const std::string_view kStaticKeys =
    "name\tactive\tcampaignItemOrder\tcampaignItemOrderAmountFixed\tcampaignItemOrderAmount\t"
    "campaignItemOrderAmountMinimum\tcampaignItemOrderAmountMaximum\tsortCampaign\tsortItem\t"
    "campaignItemKind\tcampaignItemDescription\tcampaignWinkeltypes";
const std::string_view kStaticHeaders = "Naam\tActief\tBestellen\tVast aantal\tAantal\tMinimum\t"
                                        "Maximum\tSorteer Campagne\tSorteer item\tSoort\t"
                                        "Omschrijving\tType winkel";

// Builds the first row, which the converters skip: its "Kop" texts appear in no expected report or
// output. It still counts as row 1, so the first data row is row 2 in error messages.
BriefingRow header(std::size_t cells)
{
    BriefingRow row;
    for (std::size_t i = 0; i < cells; ++i) {
        row.push_back("Kop " + std::to_string(i));
    }
    return row;
}

// --- variable briefings ---------------------------------------------------------------------

TEST(VariableBriefing, ConvertsRowsIntoItemsOfEachCountedKind)
{
    // Cells 11, 12 and 13 are the counts for Schapkaart, OTC kaart and Wobbler. A count above zero
    // yields an item of that kind: 2, 0, 1 gives two items, 0, 0, 0 gives none, and 007, -1, 0x0
    // gives one, since the negative count and the hexadecimal zero are passed over.
    const BriefingRows rows {
        header(14),
        { "x", "Crème Brûlée, 2 st.", "Deel", "Tekst", "2,99", "1,99", "1+1", "gratis", "Gift",
            "Disc", "wk12&hrt;wk13&crlf;end", "2", "0", "1" },
        { "y", "Niets", "", "", "", "", "", "", "", "", "", "0", "0", "0" },
        { "z", "ŸOLO's Öl", "", "", "", "", "", "", "", "", "", "007", "-1", "0x0" },
    };
    Recorder recorder;
    const ImportFilePair pair = convertVariableBriefing(
        QStringLiteral("/in/2026wk12_korv.xlsx"), rows, recorder.reporter());

    // A row is reported whether or not it yields items, with its raw cells joined by a comma and a
    // space. Commas inside a cell are not escaped, so this text can't be split back into cells.
    EXPECT_EQ(recorder.lines,
        (QStringList {
            QStringLiteral("Row: x, Crème Brûlée, 2 st., Deel, Tekst, 2,99, 1,99, 1+1, "
                           "gratis, Gift, Disc, wk12&hrt;wk13&crlf;end, 2, 0, 1"),
            QStringLiteral("Row: y, Niets, , , , , , , , , , 0, 0, 0"),
            QStringLiteral("Row: z, ŸOLO's Öl, , , , , , , , , , 007, -1, 0x0"),
        }));

    // The number is 1000 plus the position of the data row, so items of one row share it and row y
    // uses up 1002 without an item. The double underscore arises because the description, cut to
    // 15 units, already ends in "_" and another one precedes the store part.
    const std::string shelf1 = "1001_schapkrt_creme_brulee_2__KORV-FRIMLE-GLIMRA_2026wk12_EZ";
    const std::string wobbler1 = "1001_wobbler_creme_brulee_2__KORV-FRIMLE-GLIMRA_2026wk12_EZ";
    const std::string shelf3 = "1003_schapkrt_ÿolos_ol_KORV-FRIMLE-GLIMRA_2026wk12_EZ";
    // Cell 1 fills both the description and the first heading column, and cell 0 is not written at
    // all. In the last of these cells "&hrt;" has become a space while "&crlf;" is left as it is.
    const std::string texts1 = "Crème Brûlée, 2 st.\tCrème Brûlée, 2 st.\tDeel\tTekst\t2,99\t1,99\t"
                               "1+1\tgratis\tGift\tDisc\twk12 wk13&crlf;end";
    const std::string texts3 = "ŸOLO's Öl\tŸOLO's Öl\t\t\t\t\t\t\t\t\t";
    // Follows the amount: active, order, an empty maximum, an empty minimum, fixed amount and
    // campaign sort. The final tab leaves the place for the kind's own columns.
    const std::string tail = "\tja\tja\t\t\tnee\tFolder\t";
    // Items follow the order of the rows and, within a row, the order of the count cells. The
    // amount is the cell's text and not the parsed number, which is why 007 keeps its zeros.
    EXPECT_EQ(pair.items.bytes(),
        tsv({ kVariableKeys, kVariableHeaders,
            "Blocks/Parts/faskel_panel\tBlocks/Parts/faskel_panel_extra\tTP_KORV_001\t" + shelf1
                + "\t" + texts1 + "\t2" + tail
                + "Schapkaart\trvt_sm_schapkaart\tKORV,FRIMLE,GLIMRA\tdigitaal\tblocks",
            "Blocks/Parts/faskel_panel\tBlocks/Parts/faskel_panel_extra\tTP_KORV_003\t" + wobbler1
                + "\t" + texts1 + "\t1" + tail
                + "Wobbler\trvt_sm_wobbler\tKORV,FRIMLE,GLIMRA\tdigitaal\tblocks",
            "Blocks/Parts/faskel_panel\tBlocks/Parts/faskel_panel_extra\tTP_KORV_001\t" + shelf3
                + "\t" + texts3 + "\t007" + tail
                + "Schapkaart\trvt_sm_schapkaart\tKORV,FRIMLE,GLIMRA\tdigitaal\tblocks" }));
    // The specification lines run parallel to the item lines, with one difference in the name:
    // here it carries ".pdf", while the item text has it without.
    EXPECT_EQ(pair.specs.bytes(),
        tsv({ kSpecsKeys, kSpecsHeaders,
            shelf1
                + ".pdf\tSchapkaart\tKORV,FRIMLE,GLIMRA\tdigitaal\t130x78\t250 grs hv "
                  "silk mc\tSchoonsnijden\t4/0\tez\tqvp",
            wobbler1
                + ".pdf\tWobbler\tKORV,FRIMLE,GLIMRA\tdigitaal\t90x90\t300 grs 1zijdig "
                  "sulfaat\tStansen\t4/0\tez\tqvp",
            shelf3
                + ".pdf\tSchapkaart\tKORV,FRIMLE,GLIMRA\tdigitaal\t130x78\t250 grs hv "
                  "silk mc\tSchoonsnijden\t4/0\tez\tqvp" }));
}

TEST(VariableBriefing, OtcCardsAndStoreCodesShapeTheNames)
{
    // The week part is the file name up to its first underscore, in its original case, or the
    // whole name with extension when there is none, as in "korv.xlsx". The store code must end the
    // name once one extension is removed, in upper or lower case. So "actie_korv_wk2" and
    // "x_korv.tsv" match no stores, which leaves an empty column and a double underscore in the
    // name.
    static const struct
    {
        const char *input;
        const char *name; // of the OTC card made from description "A b"
        const char *storeTypes;
    } cases[] = {
        { "/in/2026wk12_korv.xlsx", "1001_otckrt_a_b_KORV-FRIMLE-GLIMRA_2026wk12_EZ",
            "KORV,FRIMLE,GLIMRA" },
        { "/in/WEEK12_KORV.XLSX", "1001_otckrt_a_b_KORV-FRIMLE-GLIMRA_WEEK12_EZ",
            "KORV,FRIMLE,GLIMRA" },
        { "/in/wk3_AspKorv.xlsx", "1001_otckrt_a_b_ASPKORV_wk3_EZ", "ASPKORV" },
        { "/in/actie_korv_wk2.xlsx", "1001_otckrt_a_b__actie_EZ", "" },
        { "/in/korv.xlsx", "1001_otckrt_a_b_KORV-FRIMLE-GLIMRA_korv.xlsx_EZ",
            "KORV,FRIMLE,GLIMRA" },
        { "/in/x_korv", "1001_otckrt_a_b_KORV-FRIMLE-GLIMRA_x_EZ", "KORV,FRIMLE,GLIMRA" },
        { "/in/x_korv.tsv.xlsx", "1001_otckrt_a_b__x_EZ", "" },
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        // Only the middle count is above zero, so the OTC card is the single item and therefore
        // the last line of both texts.
        const BriefingRows rows { header(14),
            { "", "A b", "", "", "", "", "", "", "", "", "", "0", "3", "0" } };
        Recorder recorder;
        const ImportFilePair pair =
            convertVariableBriefing(QString::fromUtf8(c.input), rows, recorder.reporter());
        const std::string &items = pair.items.bytes();
        // Taking everything after the last newline works because the texts don't end in one. With
        // a trailing newline this would be an empty string.
        const std::string line = items.substr(items.rfind('\n') + 1);
        EXPECT_EQ(line,
            std::string("Blocks/Parts/faskel_panel\tBlocks/Parts/faskel_panel_extra\t"
                        "TP_KORV_002\t")
                + c.name + "\tA b\tA b\t\t\t\t\t\t\t\t\t\t3\tja\tja\t\t\tnee\tFolder\t"
                + "OTC kaart\trvt_sm_otckaart\t" + c.storeTypes + "\tdigitaal\tblocks");
        const std::string &specs = pair.specs.bytes();
        EXPECT_EQ(specs.substr(specs.rfind('\n') + 1),
            std::string(c.name) + ".pdf\tOTC kaart\t" + c.storeTypes
                + "\tdigitaal\t80x78\t250 grs hv silk mc\tSchoonsnijden\t4/0\tez\tqvp");
    }
}

TEST(VariableBriefing, DescriptionCutInsideASurrogatePairIsWrittenAsReplacementCharacter)
{
    // Fourteen letters and an emoji: the cut after 15 UTF-16 units keeps half of the emoji.
    const BriefingRows rows { header(14),
        { "", "abcdefghijklmn\U0001F600", "", "", "", "", "", "", "", "", "", "1", "0", "0" } };
    Recorder recorder;
    const ImportFilePair pair =
        convertVariableBriefing(QStringLiteral("/in/a_b.xlsx"), rows, recorder.reporter());
    // The description is 16 UTF-16 units long, so the cut at 15 leaves a lone high surrogate. That
    // has no UTF-8 form and comes out as the three bytes EF BF BD.
    EXPECT_NE(pair.specs.bytes().find("1001_schapkrt_abcdefghijklmn\xEF\xBF\xBD__a_EZ.pdf\t"),
        std::string::npos);
    // The cut applies to the name alone: the description column still holds the complete emoji.
    EXPECT_NE(pair.items.bytes().find("\tabcdefghijklmn\U0001F600\t"), std::string::npos);
}

TEST(VariableBriefing, RowCounterAdvancesOnEveryDataRow)
{
    // Only the last of the 9000 rows has a count, so its number shows whether the rows without
    // items were counted: 1000 + 9000 = 10000. The number simply grows to five digits.
    BriefingRows rows { header(14) };
    for (int i = 0; i < 9000; ++i) {
        rows.push_back(
            { "", "", "", "", "", "", "", "", "", "", "", i == 8999 ? "1" : "0", "0", "0" });
    }
    Recorder recorder;
    const ImportFilePair pair =
        convertVariableBriefing(QStringLiteral("/in/a_b.xlsx"), rows, recorder.reporter());
    EXPECT_EQ(recorder.lines.size(), 9000);
    // Three lines are the keys, the headers and the one item.
    ASSERT_EQ(pair.items.lineCount(), 3u);
    const std::string &items = pair.items.bytes();
    // An empty description is followed directly by the "_" before the store types.
    EXPECT_NE(items.find("\tTP_KORV_001\t10000_schapkrt___a_EZ\t"), std::string::npos);
}

TEST(VariableBriefing, DescriptionPartNormalisesCellOne)
{
    // Comma, full stop and apostrophe are dropped before the cut, so they don't use up any of the
    // 15 units, and a space becomes "_". The length is in UTF-16 units: seven emoji take 14, which
    // leaves room for the x but not the y.
    static const struct
    {
        const char16_t *in;
        const char16_t *out;
    } cases[] = {
        { u"Crème Brûlée, 2 st.", u"creme_brulee_2_" },
        { u"", u"" },
        { u"\u0178", u"\u00FF" }, // Ÿ is not in the table: only lower-cased
        { u"ÀÉÎÕÜÝÑÇ áàâäãå", u"aeiouync_aaaaaa" },
        { u"æøß Æ", u"æøß_æ" },
        { u"e\u0301t\u00E9", u"e\u0301te" }, // a combining accent stays
        { u"a&hrt;b", u"a&hrt;b" },
        { u"It's a.b,c", u"its_abc" },
        { u"ABCDEFGHIJKLMNOPQ", u"abcdefghijklmno" },
        { u"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600xy",
            u"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600x" },
    };

    for (const auto &c : cases) {
        // Both overloads must give the same answer, the one for QString and the one for UTF-8.
        const QString in = QString::fromUtf16(c.in);
        SCOPED_TRACE(in.toStdString());
        EXPECT_EQ(briefingDescriptionPart(in), QString::fromUtf16(c.out));
        EXPECT_EQ(
            briefingDescriptionPart(in.toStdString()), QString::fromUtf16(c.out).toStdString());
    }
    // The table does turn ÿ into y but doesn't know Ÿ. Together with the case above, where Ÿ ends
    // as ÿ, this fixes the order: accents are removed first and lower-casing comes second. The
    // other way round Ÿ would end as y.
    EXPECT_EQ(removeDiacritics(QStringLiteral("ÿÿŸ")), QStringLiteral("yyŸ"));
}

// The part of a UTF-8 text, worked on as bytes where the text holds Latin-1 letters only, is the
// part of the same text as a QString: for every Latin-1 character, at the start, inside and at
// the cut, and for texts with characters beyond Latin-1 or bytes that are not UTF-8.
TEST(VariableBriefing, DescriptionPartOfUtf8IsThePartOfTheText)
{
    std::vector<QString> texts;
    for (char16_t c = 1; c <= 0xFF; ++c) {
        const QString ch(QChar { c });
        // The character stands first, followed by letters, a space and the three removed marks.
        texts.push_back(ch + QStringLiteral("Ab c,d.E'f"));
        // Fourteen letters put the two copies at units 15 and 16, on either side of the cut. For a
        // character that is dropped, both copies disappear and the part is just the 14 letters.
        texts.push_back(QStringLiteral("ABCDEFGHIJKLMN") + ch + ch);
        // U+0100 lies beyond Latin-1, so the same character is also tried in a text that can't be
        // handled as Latin-1 bytes.
        texts.push_back(QStringLiteral("x ") + ch + QStringLiteral(" \u0100\u00C0 ") + ch);
    }
    texts.push_back(QStringLiteral("\u0178\u00C9\u0130 I"));
    // An emoji and 14 accented letters are 16 units but 32 bytes in UTF-8. The part must keep the
    // emoji and 13 letters, which goes wrong if bytes or whole characters are counted instead of
    // units.
    texts.push_back(QString::fromUtf16(u"\U0001F600\u00C0\u00C0\u00C0\u00C0\u00C0\u00C0\u00C0\u00C0"
                                       u"\u00C0\u00C0\u00C0\u00C0\u00C0\u00C0"));
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const std::string utf8 = text.toStdString();
        const QString part = briefingDescriptionPart(text);
        EXPECT_EQ(QString::fromStdString(briefingDescriptionPart(utf8)), part);
    }
    // A byte that is not UTF-8 reads as the replacement character, as QString reads it.
    const std::string notUtf8 = std::string("A") + char(0xE9) + "b";
    EXPECT_EQ(briefingDescriptionPart(std::string_view(notUtf8)),
        briefingDescriptionPart(QString::fromUtf8(notUtf8)).toStdString());
}

TEST(VariableBriefing, WholeNumbersOfTheCountCells)
{
    // Surrounding white space is ignored, including a no-break space, but otherwise the whole text
    // must be a number in ASCII digits. Hexadecimal may fill all 64 bits and is then read as
    // signed, so sixteen F's give -1, while a decimal one above INT64_MAX is refused.
    static const struct
    {
        const char *text;
        // An empty optional means that the text is no whole number. This keeps an empty cell apart
        // from a cell holding 0, a difference on which the conversion below relies: 0 is a valid
        // count and an empty cell ends it.
        std::optional<std::int64_t> value;
    } cases[] = {
        { "0", 0 },
        { "007", 7 },
        { "+3", 3 },
        { "-12", -12 },
        { "0x1F", 31 },
        { "0X1f", 31 },
        { "-0x10", -16 },
        { "9223372036854775807", INT64_MAX },
        { "-9223372036854775808", INT64_MIN },
        { "0xFFFFFFFFFFFFFFFF", -1 },
        { "\xC2\xA0"
          "5 ",
            5 },
        { "", std::nullopt },
        { "-", std::nullopt },
        { "1.5", std::nullopt },
        { "1,0", std::nullopt },
        { "2 st", std::nullopt },
        { "0x", std::nullopt },
        { "0xG", std::nullopt },
        { "1e3", std::nullopt },
        { "9223372036854775808", std::nullopt },
        { "0x10000000000000000", std::nullopt },
        { "٣", std::nullopt },
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseWholeNumber(c.text), c.value);
    }
}

TEST(VariableBriefing, BadCountEndsTheConversionNamingRowAndCell)
{
    // The counts are checked from left to right and the first bad one is named, so the row with
    // nothing but empty cells reports L3. The good row in front makes the failing one row 3.
    static const struct
    {
        BriefingRow row;
        const char *cell;
    } cases[] = {
        { { "", "a", "", "", "", "", "", "", "", "", "", "1", "1.5", "0" }, "M3" },
        { { "", "a", "", "", "", "", "", "", "", "", "", "", "1", "0" }, "L3" },
        { { "", "", "", "", "", "", "", "", "", "", "", "", "", "" }, "L3" },
        { { "", "a", "", "", "", "", "", "", "", "", "", "0", "0", "drie" }, "N3" },
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.cell);
        const BriefingRows rows { header(14),
            { "", "a", "", "", "", "", "", "", "", "", "", "1", "1", "1" }, c.row };
        Recorder recorder;
        try {
            convertVariableBriefing(QStringLiteral("/in/a_korv.xlsx"), rows, recorder.reporter());
            FAIL() << "expected a number-format error";
        } catch (const FormatException &error) {
            const QString message = error.message();
            // Only the start and the reason are compared here; the full wording is checked in the
            // test for long cells.
            EXPECT_TRUE(message.startsWith(QStringLiteral("Row 3, cell ") + QLatin1String(c.cell)))
                << error.what();
            EXPECT_TRUE(message.contains(QStringLiteral("not a whole number"))) << error.what();
        }
        // Both rows were reported, the failing one last.
        EXPECT_EQ(recorder.lines.size(), 2);
    }
}

// A count cell may hold a million characters: the error quotes the first 200 and "…".
TEST(VariableBriefing, BadCountQuotesTheStartOfALongCell)
{
    // Makes 199 letters of two bytes each, so that the character after them is the 200th and last
    // one to be quoted.
    const std::string accents = [] {
        std::string text;
        for (int i = 0; i < 199; ++i) {
            text += "\xC3\xA9";
        }
        return text;
    }();

    // Exactly 200 characters are quoted in full without "…", and 201 is the first length that is
    // shortened. Counting is by code point here: 199 letters plus an emoji make 200, though they
    // take 201 UTF-16 units. The description cut counts differently.
    static const struct
    {
        std::string cell;
        QString quoted;
    } cases[] = {
        { std::string(200, 'x'), QString(200, QLatin1Char('x')) },
        { std::string(201, 'x'), QString(200, QLatin1Char('x')) + QChar(0x2026) },
        { std::string(1'000'000, 'x'), QString(200, QLatin1Char('x')) + QChar(0x2026) },
        // Characters, not bytes: a character of two bytes and one of four stay whole.
        { accents + "\xF0\x9F\x98\x80" + "tail",
            QString(199, QChar(0xE9)) + QString::fromUtf8("\xF0\x9F\x98\x80") + QChar(0x2026) },
    };

    for (const auto &c : cases) {
        // The trace shows the size, since printing the cell itself could put a million characters
        // in a failure message.
        SCOPED_TRACE(c.cell.size());
        const BriefingRows rows { header(14),
            { "", "a", "", "", "", "", "", "", "", "", "", c.cell, "1", "0" } };
        Recorder recorder;
        try {
            convertVariableBriefing(QStringLiteral("/in/a_korv.xlsx"), rows, recorder.reporter());
            FAIL() << "expected a number-format error";
        } catch (const FormatException &error) {
            EXPECT_EQ(error.message(),
                QStringLiteral("Row 2, cell L2 (column 12): the count '") + c.quoted
                    + QStringLiteral("' is not a whole number."));
        }
    }
}

TEST(VariableBriefing, TooFewCellsEndTheConversionAtTheFirstDataRow)
{
    // The row stops at L, so its first count is valid and the second is absent. A missing cell
    // raises a RangeError, unlike an empty one, which is a FormatException.
    const BriefingRows rows { header(12), { "", "a", "", "", "", "", "", "", "", "", "", "1" } };
    Recorder recorder;
    try {
        convertVariableBriefing(QStringLiteral("/in/a_korv.xlsx"), rows, recorder.reporter());
        FAIL() << "expected a missing-cell error";
    } catch (const RangeError &error) {
        EXPECT_EQ(
            error.message(), QStringLiteral("Row 2 has 12 cells: cell M2 (column 13) is missing."));
    }
    // The row was reported before its missing cell was noticed, so the log shows which row was
    // being handled.
    EXPECT_EQ(recorder.lines.size(), 1);
}

TEST(VariableBriefing, HeaderOnlyGivesKeysAndHeadersAlone)
{
    Recorder recorder;
    // No rows at all and a header alone give the same result, and the header's three cells show
    // that its width isn't checked. One recorder serves both passes, so the final check covers
    // both.
    for (const BriefingRows &rows : { BriefingRows {}, BriefingRows { header(3) } }) {
        const ImportFilePair pair =
            convertVariableBriefing(QStringLiteral("/in/x.xlsx"), rows, recorder.reporter());
        EXPECT_EQ(pair.items.bytes(), tsv({ kVariableKeys, kVariableHeaders }));
        EXPECT_EQ(pair.specs.bytes(), tsv({ kSpecsKeys, kSpecsHeaders }));
    }
    EXPECT_TRUE(recorder.lines.isEmpty());
}

TEST(Briefing, KindIsChosenByTheStartOfTheFileName)
{
    // The file name has to begin with "briefing", in upper or lower case, and may continue with
    // anything. Folder names don't count, and a backslash ends a folder just as a slash does:
    // "x\Briefing.xlsx" is judged by "Briefing.xlsx".
    EXPECT_TRUE(isStaticBriefing(QStringLiteral("/a/BRIEFING.xlsx")));
    EXPECT_TRUE(isStaticBriefing(QStringLiteral("/a/Briefing week 12.xlsx")));
    EXPECT_TRUE(isStaticBriefing(QStringLiteral("/a/briefingen.xlsx")));
    EXPECT_TRUE(isStaticBriefing(QStringLiteral("/briefing/x\\Briefing.xlsx")));
    EXPECT_FALSE(isStaticBriefing(QStringLiteral("/briefing/actie_briefing.xlsx")));
    EXPECT_FALSE(isStaticBriefing(QStringLiteral("/a/Actiebriefing.xlsx")));
    EXPECT_FALSE(isStaticBriefing(QStringLiteral("/a/week12_briefing.xlsx")));
}

// --- static briefings -----------------------------------------------------------------------

TEST(StaticBriefing, ConvertsKeptRowsAndRenamesTheirPdfs)
{
    test::TempDir dir;
    // The workbook itself is never created. The conversion gets its rows as an argument and needs
    // this path only to find the media folder next to it.
    const QString input = dir.file(QStringLiteral("Briefing wk12.xlsx"));
    const QString media = dir.file(QStringLiteral("media"));
    ASSERT_TRUE(QDir().mkpath(media));
    test::writeFile(media + QStringLiteral("/wk12 koffie.pdf"), "koffie");
    test::writeFile(media + QStringLiteral("/thee.pdf"), "thee");

    const BriefingRows rows {
        header(11),
        { "x", "7", "", "wk12 koffie", "Schapkaart", "Koffie", "", "297 x 420 mm", "", "4/0",
            "25" },
        { "", "", " ", "", "Wobbler", "overgeslagen", "", "A4", "", "4/0", "9" },
        { "", "12345", "", "thee", "schapkaart", "Thee", "", "420 MM", "", "4/4", "5" },
        { "", "", "z", "", "Wobblers", "", "", "A4", "", "", "1" },
        { "", "1", "", "", "Plafondflap", "", "", "m m", "", "4/0 4/0", "" },
    };
    Recorder recorder;
    // The second data row is dropped without a report: its first four cells are blank, a single
    // space included, even though later cells hold text.
    const ImportFilePair pair = convertStaticBriefing(input, rows, recorder.reporter());

    // A kept row gives its own line and then the outcome of its rename. A PDF that isn't found is
    // an ordinary line, not an error, and the conversion goes on.
    EXPECT_EQ(recorder.lines,
        (QStringList {
            QStringLiteral("Row: x, 7, , wk12 koffie, Schapkaart, Koffie, , 297 x 420 mm, "
                           ", 4/0, 25"),
            QStringLiteral("File renamed to: ") + media + QStringLiteral("/0007_wk12 koffie.pdf"),
            QStringLiteral("Row: , 12345, , thee, schapkaart, Thee, , 420 MM, , 4/4, 5"),
            QStringLiteral("File renamed to: ") + media + QStringLiteral("/12345_thee.pdf"),
            QStringLiteral("Row: , , z, , Wobblers, , , A4, , , 1"),
            QStringLiteral("PDF file not found: "),
            QStringLiteral("Row: , 1, , , Plafondflap, , , m m, , 4/0 4/0, "),
            QStringLiteral("PDF file not found: "),
        }));
    EXPECT_EQ(test::readFile(media + QStringLiteral("/0007_wk12 koffie.pdf")), "koffie");
    EXPECT_EQ(test::readFile(media + QStringLiteral("/12345_thee.pdf")), "thee");
    EXPECT_FALSE(QFileInfo::exists(media + QStringLiteral("/wk12 koffie.pdf")));

    const std::string stores = "KORV,FRIMLE,GLIMRA";
    // In a static briefing the item name includes ".pdf". The kind is looked up from cell 4 with
    // case mattering: "Schapkaart" is known, while "schapkaart" is not and is copied unchanged as
    // its own kind.
    EXPECT_EQ(pair.items.bytes(),
        tsv({ kStaticKeys, kStaticHeaders,
            "0007_wk12 koffie.pdf\tja\tja\t\t25\t\t\tFolder\tSchapkaart\trvt_sm_schapkaart\t"
            "Koffie\t"
                + stores,
            "12345_thee.pdf\tja\tja\t\t5\t\t\tFolder\tschapkaart\tschapkaart\tThee\t" + stores,
            "0000_.pdf\tja\tja\t\t1\t\t\tFolder\tWobblers\trvt_sm_wobbler\t\t" + stores,
            "0001_.pdf\tja\tja\t\t\t\t\tFolder\tPlafondflap\trvt_sm_plafondflappen\t\t"
                + stores }));
    // In the size, "mm" is removed before the spaces: "297 x 420 mm" becomes "297x420", but "m m"
    // ends as "mm" and the capitals in "420 MM" stay. The value "ez" needs a printing cell of
    // exactly "4/0"; "4/4", an empty cell and "4/0 4/0" all give "dzzb". An unknown kind leaves
    // production, material and finishing empty.
    EXPECT_EQ(pair.specs.bytes(),
        tsv({ kSpecsKeys, kSpecsHeaders,
            "0007_wk12 koffie.pdf\tSchapkaart\t" + stores
                + "\tdigitaal\t297x420\t250 grs hv silk mc\tSchoonsnijden\t4/0\tez\tqvp",
            "12345_thee.pdf\tschapkaart\t" + stores + "\t\t420MM\t\t\t4/4\tdzzb\tqvp",
            "0000_.pdf\tWobblers\t" + stores
                + "\tdigitaal\tA4\t300 grs 1zijdig sulfaat\tSchoonsnijden\t\tdzzb\tqvp",
            "0001_.pdf\tPlafondflap\t" + stores
                + "\toffset\tmm\t300 grs 2zijdig sulfaat\tSchoonsnijden, rillen\t4/0 "
                  "4/0\tdzzb\tqvp" }));

    // A second run finds no PDF under its old name and builds the same lines.
    Recorder again;
    // Files are looked up under the name in cell 3, which the first run has already changed. The
    // output must depend on the rows alone, so that converting again is harmless to the result.
    const ImportFilePair second = convertStaticBriefing(input, rows, again.reporter());
    EXPECT_EQ(again.lines.filter(QStringLiteral("PDF file not found: ")),
        (QStringList { QStringLiteral("PDF file not found: wk12 koffie"),
            QStringLiteral("PDF file not found: thee"), QStringLiteral("PDF file not found: "),
            QStringLiteral("PDF file not found: ") }));
    EXPECT_EQ(second.items.bytes(), pair.items.bytes());
    EXPECT_EQ(second.specs.bytes(), pair.specs.bytes());
}

TEST(StaticBriefing, NeverOverwritesAFileOfTheItemName)
{
    test::TempDir dir;
    const QString media = dir.file(QStringLiteral("media"));
    ASSERT_TRUE(QDir().mkpath(media));
    test::writeFile(media + QStringLiteral("/a.pdf"), "new");
    test::writeFile(media + QStringLiteral("/0001_a.pdf"), "old");
    Recorder recorder;
    // Calls the rename step directly with a target that already exists. The clash is reported
    // through the error callback and not thrown, and both files keep their content.
    renameBriefingMedia(
        media, QStringLiteral("a"), QStringLiteral("0001_a.pdf"), recorder.reporter());
    ASSERT_EQ(recorder.lines.size(), 1);
    EXPECT_TRUE(recorder.lines[0].startsWith(QStringLiteral("ERROR|Error: ")));
    EXPECT_TRUE(recorder.lines[0].contains(media + QStringLiteral("/a.pdf")));
    EXPECT_TRUE(recorder.lines[0].contains(media + QStringLiteral("/0001_a.pdf")));
    EXPECT_EQ(test::readFile(media + QStringLiteral("/a.pdf")), "new");
    EXPECT_EQ(test::readFile(media + QStringLiteral("/0001_a.pdf")), "old");
}

TEST(StaticBriefing, NamesThatLeaveTheMediaFolderRenameNothing)
{
    test::TempDir dir;
    const QString media = dir.file(QStringLiteral("media"));
    ASSERT_TRUE(QDir().mkpath(media + QStringLiteral("/sub")));
    // This file really exists one level above the media folder, so "../secret" would find
    // something to rename if such names were followed.
    test::writeFile(dir.file(QStringLiteral("secret.pdf")), "secret");
    test::writeFile(media + QStringLiteral("/sub/x.pdf"), "x");
    test::writeFile(media + QStringLiteral("/b.pdf"), "b");

    // Cell 3 gives the present name and cell 1 goes into the new one, so either can point outside
    // the folder. The first three cases test the source, the last two the target.
    static const struct
    {
        const char *cell1;
        const char *cell3;
    } cases[] = {
        { "1", "../secret" },
        { "1", "sub/x" },
        { "1", "/etc/passwd" },
        { "../../1", "b" },
        { "x\\y", "b" },
    };

    const BriefingRow filler { "", "", "", "", "Schapkaart", "", "", "", "", "", "1" };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.cell1) + " " + c.cell3);
        BriefingRow row = filler;
        row[1] = c.cell1;
        row[3] = c.cell3;
        Recorder recorder;
        const BriefingRows rows { header(11), row };
        const ImportFilePair pair = convertStaticBriefing(
            dir.file(QStringLiteral("briefing.xlsx")), rows, recorder.reporter());
        // The two lines are the row itself and the refusal of its rename.
        ASSERT_EQ(recorder.lines.size(), 2);
        EXPECT_TRUE(recorder.lines[1].startsWith(QStringLiteral("ERROR|Error: ")))
            << recorder.lines[1].toStdString();
        // A refused rename doesn't drop the item: the keys, the headers and one item are still
        // written.
        EXPECT_EQ(pair.items.lineCount(), 3u);
    }
    EXPECT_EQ(test::readFile(dir.file(QStringLiteral("secret.pdf"))), "secret");
    EXPECT_EQ(test::readFile(media + QStringLiteral("/sub/x.pdf")), "x");
    EXPECT_EQ(test::readFile(media + QStringLiteral("/b.pdf")), "b");
    // The listing leaves out folders, so "sub" doesn't appear. It would show a file that had been
    // moved into the media folder under a new name.
    EXPECT_EQ(QDir(media).entryList(QDir::Files), QStringList { QStringLiteral("b.pdf") });
}

TEST(StaticBriefing, MissingCellsFailBeforeAnythingOfTheRowHappens)
{
    test::TempDir dir;
    const QString media = dir.file(QStringLiteral("media"));
    ASSERT_TRUE(QDir().mkpath(media));
    test::writeFile(media + QStringLiteral("/a.pdf"), "a");
    test::writeFile(media + QStringLiteral("/b.pdf"), "b");
    const QString input = dir.file(QStringLiteral("briefing.xlsx"));

    // Ten cells: the first row's PDF is renamed, the second row fails on its missing amount.
    {
        // The amount "x" in the first row passes, as static amounts are copied without being
        // parsed as numbers.
        const BriefingRows rows { header(10), { "", "1", "", "a", "", "", "", "", "", "", "x" },
            { "", "2", "", "b", "", "", "", "", "", "" } };
        Recorder recorder;
        try {
            convertStaticBriefing(input, rows, recorder.reporter());
            FAIL() << "expected a missing-cell error";
        } catch (const RangeError &error) {
            EXPECT_EQ(error.message(),
                QStringLiteral("Row 3 has 10 cells: cell K3 (column 11) is missing."));
        }
        // Two lines belong to the first row and the third to the failing one. The cells are
        // checked after the row is reported but before its PDF is touched, so b.pdf keeps its
        // name. The rename of a.pdf is not undone.
        EXPECT_EQ(recorder.lines.size(), 3);
        EXPECT_EQ(test::readFile(media + QStringLiteral("/0001_a.pdf")), "a");
        EXPECT_EQ(test::readFile(media + QStringLiteral("/b.pdf")), "b");
    }
    // Three columns: the row filter fails before any report.
    {
        // The three cells are blank, so the filter has to look at a fourth one to decide whether
        // the row is kept, and that cell is absent.
        const BriefingRows rows { header(3), { "", "", "" } };
        Recorder recorder;
        EXPECT_THROW(convertStaticBriefing(input, rows, recorder.reporter()), RangeError);
        EXPECT_TRUE(recorder.lines.isEmpty());
    }
}

TEST(StaticBriefing, ItemNamesPadCellOneToFourUnits)
{
    // Zeros are added on the left up to four units and longer texts are left whole, so 12345 isn't
    // cut. An emoji counts as two units and gets only two zeros.
    EXPECT_EQ(staticItemName(QStringLiteral("7"), QStringLiteral("wk12 koffie")),
        QStringLiteral("0007_wk12 koffie.pdf"));
    EXPECT_EQ(staticItemName(QStringLiteral("12345"), QStringLiteral("t")),
        QStringLiteral("12345_t.pdf"));
    EXPECT_EQ(staticItemName(QString(), QString()), QStringLiteral("0000_.pdf"));
    EXPECT_EQ(staticItemName(QStringLiteral("\U0001F600"), QStringLiteral("t")),
        QStringLiteral("00\U0001F600_t.pdf"));
    EXPECT_EQ(briefingMediaFolder(QStringLiteral("/data/wk 12/Briefing.xlsx")),
        QStringLiteral("/data/wk 12/media"));
}

} // namespace
} // namespace qv
