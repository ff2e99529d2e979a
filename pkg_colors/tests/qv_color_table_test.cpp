/*
 * Checks the six built-in colour tables, the registry that searches them by name, and the
 * comparators that sort them. The tests work from two fixed lists: one gives the accessors,
 * comparator and size of each table, the other gives known rows with their positions. Sizes, order
 * and uniqueness are checked for whole tables, and the naming patterns of the numbered tables are
 * rebuilt by formula and compared entry by entry. The registry tests then rely on names being
 * unique across tables, since a look-up returns the first table that holds a name. Small tables
 * made on the spot cover repeated names, which the built-in ones do not have.
 */
#include "color/colors_p.h"

#include <pkg_colors/qv_color_table.h>
#include <pkg_colors/qv_colors.h>

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

using qv::ColorEntry;
using qv::ColorTable;

// Holds accessor functions and not tables, so setting up the list below calls none of them; a
// table is first asked for inside a test. The comparator must be the one that the table is sorted
// with, because the order check uses it on neighbouring entries.
struct TableCase
{
    const char *label;
    const ColorTable &(*table)();
    const std::shared_ptr<qv::ColorList> &(*list)();
    qv::ColorComparator comparator;
    size_t size;
};

const TableCase kTables[] = {
    { "named", qv::p_named, qv::_aNAMED, qv::compareBySortName, 501 },
    { "guide coated", qv::p_guide_coated, qv::_aGUIDE_COATED, qv::compareBySortName, 2140 },
    { "guide uncoated", qv::p_guide_uncoated, qv::_aGUIDE_UNCOATED, qv::compareBySortName, 2140 },
    { "process coated", qv::p_cmyk_coated, qv::_aCMYK_COATED, qv::compareBySortNameLowerCase,
        2864 },
    { "process uncoated", qv::p_cmyk_uncoated, qv::_aCMYK_UNCOATED, qv::compareBySortNameLowerCase,
        2864 },
    { "ral", qv::p_ral, qv::_aRAL, qv::compareBySortName, 213 },
};

// The position counts from 0 in sorted order, so adding or removing an entry shifts the expected
// position of each row behind it. The sort name differs from the name where numbers are padded, as
// in "P 001-09 U" for "P 1-9 U".
struct Row
{
    const ColorTable &(*table)();
    int position;
    const char *hex;
    const char *sortName;
    const char *name;
};

// The anchor rows of every table at their positions in the sorted list.
const Row kRows[] = {
    { qv::p_named, 0, "F0F8FF", "AliceBlue", "AliceBlue" },
    { qv::p_named, 500, "9ACD32", "YellowGreen", "YellowGreen" },
    { qv::p_ral, 0, "BEBD7F", "RAL 1000", "RAL 1000" },
    { qv::p_ral, 212, "828283", "RAL 9023", "RAL 9023" },
    { qv::p_cmyk_uncoated, 0, "FCFAF1", "P 001-01 U", "P 1-1 U" },
    { qv::p_cmyk_uncoated, 8, "F9F6E5", "P 001-09 U", "P 1-9 U" },
    { qv::p_cmyk_uncoated, 9, "F8F2CE", "P 001-10 U", "P 1-10 U" },
    { qv::p_cmyk_uncoated, 15, "D1BC36", "P 001-16 U", "P 1-16 U" },
    { qv::p_cmyk_uncoated, 16, "F1EABE", "P 002-01 U", "P 2-1 U" },
    { qv::p_cmyk_uncoated, 144, "FBE4B7", "P 010-01 U", "P 10-1 U" },
    { qv::p_cmyk_uncoated, 1583, "524A6E", "P 099-16 U", "P 99-16 U" },
    { qv::p_cmyk_uncoated, 1584, "DFDCE6", "P 100-01 U", "P 100-1 U" },
    { qv::p_cmyk_uncoated, 1593, "B1ACC3", "P 100-10 U", "P 100-10 U" },
    { qv::p_cmyk_uncoated, 2848, "F5F5F1", "P 179-01 U", "P 179-1 U" },
    { qv::p_cmyk_uncoated, 2863, "544F4B", "P 179-16 U", "P 179-16 U" },
    { qv::p_cmyk_coated, 0, "F8F7F2", "P 001-01 C", "P 1-1 C" },
    { qv::p_cmyk_coated, 8, "F6F4EA", "P 001-09 C", "P 1-9 C" },
    { qv::p_cmyk_coated, 9, "F2EBC2", "P 001-10 C", "P 1-10 C" },
    { qv::p_cmyk_coated, 15, "DFCB00", "P 001-16 C", "P 1-16 C" },
    { qv::p_cmyk_coated, 16, "F1EBC9", "P 002-01 C", "P 2-1 C" },
    { qv::p_cmyk_coated, 144, "F6E4C2", "P 010-01 C", "P 10-1 C" },
    { qv::p_cmyk_coated, 1583, "382E73", "P 099-16 C", "P 99-16 C" },
    { qv::p_cmyk_coated, 1584, "E1E0E9", "P 100-01 C", "P 100-1 C" },
    { qv::p_cmyk_coated, 1593, "B7B7CF", "P 100-10 C", "P 100-10 C" },
    { qv::p_cmyk_coated, 2848, "F2F1F0", "P 179-01 C", "P 179-1 C" },
    { qv::p_cmyk_coated, 2863, "2D2A29", "P 179-16 C", "P 179-16 C" },
    { qv::p_guide_uncoated, 0, "FEF380", "0100 U", "100 U" },
    { qv::p_guide_uncoated, 620, "88674D", "0732 U", "732 U" },
    { qv::p_guide_uncoated, 621, "FFE495", "1205 U", "1205 U" },
    { qv::p_guide_uncoated, 1723, "FEE5A5", "7401 U", "7401 U" },
    { qv::p_guide_uncoated, 2093, "67655A", "7771 U", "7771 U" },
    { qv::p_guide_uncoated, 2099, "6C6864", "Black 7 U", "Black 7 U" },
    { qv::p_guide_uncoated, 2126, "DBD5CD", "Warm Gray 01 U", "Warm Gray 1 U" },
    { qv::p_guide_uncoated, 2135, "827C78", "Warm Gray 10 U", "Warm Gray 10 U" },
    { qv::p_guide_uncoated, 2138, "FFE000", "Yellow 012 U", "Yellow 012 U" },
    { qv::p_guide_uncoated, 2139, "FFE800", "Yellow U", "Yellow U" },
    { qv::p_guide_coated, 0, "F6EB61", "0100 C", "100 C" },
    { qv::p_guide_coated, 620, "623412", "0732 C", "732 C" },
    { qv::p_guide_coated, 621, "F8E08E", "1205 C", "1205 C" },
    { qv::p_guide_coated, 1723, "F5E1A4", "7401 C", "7401 C" },
    { qv::p_guide_coated, 2093, "4E4934", "7771 C", "7771 C" },
    { qv::p_guide_coated, 2099, "3D3935", "Black 7 C", "Black 7 C" },
    { qv::p_guide_coated, 2103, "D9D9D6", "Cool Gray 1 C", "Cool Gray 1 C" },
    { qv::p_guide_coated, 2104, "63666A", "Cool Gray 10 C", "Cool Gray 10 C" },
    { qv::p_guide_coated, 2106, "D0D0CE", "Cool Gray 2 C", "Cool Gray 2 C" },
    { qv::p_guide_coated, 2126, "D7D2CB", "Warm Gray 1 C", "Warm Gray 1 C" },
    { qv::p_guide_coated, 2136, "83786F", "Warm Gray 9 C", "Warm Gray 9 C" },
    { qv::p_guide_coated, 2138, "FFD700", "Yellow 012 C", "Yellow 012 C" },
    { qv::p_guide_coated, 2139, "FEDD00", "Yellow C", "Yellow C" },
};

// Keeps the table's order, so an index into the result is also an index into colors().
QStringList namesOf(const ColorTable &table)
{
    QStringList names;
    for (const ColorEntry &entry : table.colors()) {
        names << entry.name();
    }
    return names;
}

// Both ends are included: 2 to 7 gives six texts. The numbers are not padded.
QStringList range(const QString &prefix, int first, int last, const QString &suffix)
{
    QStringList out;
    for (int i = first; i <= last; ++i) {
        out << prefix + QString::number(i) + suffix;
    }
    return out;
}

TEST(ColorTable, EveryTableHasItsSizeOrderAndUniqueNamesAndHexValues)
{
    // \A and \z tie the pattern to the whole text; a closing $ would also accept a line break
    // after the sixth digit.
    static const QRegularExpression hexForm(QStringLiteral("\\A[0-9A-F]{6}\\z"));
    for (const TableCase &c : kTables) {
        SCOPED_TRACE(c.label);
        const ColorTable &table = c.table();
        // An ASSERT, because the checks below are pointless for a table of the wrong size; it ends
        // the test for the remaining tables too.
        ASSERT_EQ(table.colors().size(), c.size);
        // The map has one key for each distinct name, so an equal size already means that no name
        // repeats.
        EXPECT_EQ(table.name2hex().size(), static_cast<qsizetype>(c.size));
        QSet<QString> names, sortNames, hexes;
        for (size_t i = 0; i < table.colors().size(); ++i) {
            const ColorEntry &entry = table.colors()[i];
            EXPECT_TRUE(hexForm.match(entry.hex()).hasMatch()) << entry.hex().toStdString();
            EXPECT_EQ(table.name2hex().value(entry.name()), entry.hex());
            names << entry.name();
            // Lower case, because the comparators ignore case: two sort names that differ in case
            // alone would tie and have no fixed order.
            sortNames << entry.sortName().toLower();
            hexes << entry.hex();
            if (i > 0) {
                // Strictly less, so neighbours that compare equal fail as well as neighbours in
                // the wrong order.
                EXPECT_LT(c.comparator(table.colors()[i - 1], entry), 0)
                    << entry.name().toStdString();
            }
        }
        EXPECT_EQ(static_cast<size_t>(names.size()), c.size);
        EXPECT_EQ(static_cast<size_t>(sortNames.size()), c.size);
        EXPECT_EQ(static_cast<size_t>(hexes.size()), c.size);
        // A sort name is never the look-up name of another entry.
        for (const ColorEntry &entry : table.colors()) {
            // If a sort name such as "0100 U" were the name of some other entry, looking it up
            // would quietly give the wrong colour. A hit is fine only where the entry uses one
            // text for both.
            const auto it = table.name2hex().constFind(entry.sortName());
            EXPECT_TRUE(it == table.name2hex().constEnd() || entry.sortName() == entry.name())
                << entry.sortName().toStdString();
        }
    }
}

TEST(ColorTable, NoHexValueOccursTwiceOverAllSixTables)
{
    // Maps each hex value to the name last seen with it, so that a clash can report both entries.
    QHash<QString, QString> owner;
    size_t total = 0;
    for (const ColorTable *table : qv::aCOLORS()) {
        for (const ColorEntry &entry : table->colors()) {
            ++total;
            const auto it = owner.constFind(entry.hex());
            // The message reads the iterator only when the check fails, and then it points at a
            // real entry, so the end iterator is never dereferenced.
            EXPECT_TRUE(it == owner.constEnd())
                << entry.hex().toStdString() << " of " << entry.name().toStdString() << " also in "
                << it->toStdString();
            owner.insert(entry.hex(), entry.name());
        }
    }
    // The sizes in the table list add up to this: 501 + 2 x 2140 + 2 x 2864 + 213 = 10722. It also
    // guards against a loop that passes because it visited nothing.
    EXPECT_EQ(total, 10722u);
}

TEST(ColorTable, AnchorRowsSitAtTheirPositions)
{
    for (const Row &row : kRows) {
        SCOPED_TRACE(row.name);
        const ColorEntry &entry = row.table().colors().at(static_cast<size_t>(row.position));
        EXPECT_EQ(entry.hex(), QLatin1String(row.hex));
        EXPECT_EQ(entry.sortName(), QLatin1String(row.sortName));
        EXPECT_EQ(entry.name(), QLatin1String(row.name));
    }
}

TEST(ColorTable, TablesKeepTheirListsAndAreBuiltOnce)
{
    for (const TableCase &c : kTables) {
        SCOPED_TRACE(c.label);
        // Two calls must return the same object; a table built anew for each call would have
        // another address.
        EXPECT_EQ(&c.table(), &c.table());
        // The table must refer to the shared list itself and not to a copy with equal contents.
        EXPECT_EQ(&c.table().colors(), c.list().get());
        // Where the sort name is the name, the entry holds one text for both.
        for (const ColorEntry &e : c.table().colors()) {
            if (e.sortName() == e.name()) {
                // Compares the addresses of the character data. Two QStrings with equal text in
                // separate buffers would pass an ordinary comparison but fail here.
                ASSERT_EQ(e.sortName().constData(), e.name().constData());
            }
        }
    }
}

// The list keeps both entries, but the map has one key "a", and the later 222222 replaces 111111.
TEST(ColorTable, MapKeepsTheLastHexOfARepeatedName)
{
    auto list = std::make_shared<qv::ColorList>();
    list->emplace_back(QStringLiteral("111111"), QStringLiteral("a"), QStringLiteral("a"));
    list->emplace_back(QStringLiteral("222222"), QStringLiteral("b"), QStringLiteral("a"));
    const ColorTable table(list);
    EXPECT_EQ(&table.colors(), list.get());
    EXPECT_EQ(table.name2hex().size(), 1);
    EXPECT_EQ(table.name2hex().value(QStringLiteral("a")), QStringLiteral("222222"));
}

TEST(ColorTable, SortingDoesNotDependOnTheOrderOfTheLiterals)
{
    for (const TableCase &c : kTables) {
        SCOPED_TRACE(c.label);
        const qv::ColorList &colors = c.table().colors();
        // Owns the characters that the literals below point to. It has to be filled completely
        // first: growing the vector moves the strings, which can leave pointers from c_str()
        // dangling.
        std::vector<std::string> texts;
        for (const ColorEntry &e : colors) {
            texts.push_back(e.hex().toStdString());
            texts.push_back(e.sortName().toStdString());
            texts.push_back(e.name().toStdString());
        }
        std::vector<qv::ColorLiteral> literals;
        for (size_t i = 0; i < colors.size(); ++i) {
            // Each colour has three texts in a row, so colour 1 uses the texts 3, 4 and 5.
            literals.push_back(
                { texts[3 * i].c_str(), texts[3 * i + 1].c_str(), texts[3 * i + 2].c_str() });
        }
        std::reverse(literals.begin(), literals.end());
        // After the reversal the rotation moves the first third to the end: 5 4 3 2 1 0 becomes 3
        // 2 1 0 5 4. The input is then neither ascending nor simply descending.
        std::rotate(literals.begin(), literals.begin() + literals.size() / 3, literals.end());
        const auto sorted = qv::sortedColorList(literals, c.comparator);
        const auto inPlace = qv::sortedInPlaceColorList(literals, c.comparator);
        ASSERT_EQ(sorted->size(), colors.size());
        for (size_t i = 0; i < colors.size(); ++i) {
            // Names are enough for the comparison, because they are unique within a table, as the
            // first test checks.
            EXPECT_EQ((*sorted)[i].name(), colors[i].name());
            EXPECT_EQ((*inPlace)[i].name(), colors[i].name());
        }
    }
}

TEST(ColorTable, NamedAndRalTablesHoldExactlyTheirNames)
{
    const QStringList named = namesOf(qv::p_named());
    EXPECT_EQ(named.front(), QStringLiteral("AliceBlue"));
    EXPECT_EQ(named.back(), QStringLiteral("YellowGreen"));
    for (const ColorEntry &entry : qv::p_named().colors()) {
        EXPECT_EQ(entry.sortName(), entry.name());
        // No name in this table has a blank, which sets it apart from the other five, where a
        // letter or number follows one.
        EXPECT_FALSE(entry.name().contains(QLatin1Char(' ')));
        // The database values of gold1 and gray30 belong to other tables.
        EXPECT_NE(entry.hex(), QStringLiteral("FFD700"));
        EXPECT_NE(entry.hex(), QStringLiteral("4D4D4D"));
    }
    // X11 names that have another name for the same value are left out.
    for (const char *absent : { "gray0", "gray100", "gray41", "gray96", "DarkBlue", "blue3", "gold",
             "DarkGray", "magenta1" }) {
        EXPECT_FALSE(named.contains(QLatin1String(absent))) << absent;
    }

    const QStringList ral = namesOf(qv::p_ral());
    // Four digits, of which the second is 0 and the third at most 4.
    static const QRegularExpression ralForm(QStringLiteral("\\ARAL [1-9]0[0-4][0-9]\\z"));
    for (const QString &name : ral) {
        EXPECT_TRUE(ralForm.match(name).hasMatch()) << name.toStdString();
    }
    EXPECT_EQ(ral.front(), QStringLiteral("RAL 1000"));
    EXPECT_EQ(ral.back(), QStringLiteral("RAL 9023"));
}

TEST(ColorTable, ProcessTablesFollowPagesAndRows)
{
    // Both editions have the same layout and differ only in the closing letter and the hex values,
    // so one loop covers them.
    for (const QChar letter : { QLatin1Char('U'), QLatin1Char('C') }) {
        const ColorTable &table =
            letter == QLatin1Char('U') ? qv::p_cmyk_uncoated() : qv::p_cmyk_coated();
        SCOPED_TRACE(letter.toLatin1());
        for (int page = 1; page <= 179; ++page) {
            for (int row = 1; row <= 16; ++row) {
                // 179 pages of 16 rows make 2864 entries. Page 100, row 10 sits at 99 x 16 + 9 =
                // 1593, the position that the anchor rows give as well.
                const ColorEntry &entry =
                    table.colors().at(static_cast<size_t>((page - 1) * 16 + (row - 1)));
                ASSERT_EQ(
                    entry.name(), QStringLiteral("P %1-%2 %3").arg(page).arg(row).arg(letter));
                // The padding makes text order follow page and row. Unpadded, "P 10-1 U" would
                // sort before "P 2-1 U"; with three and two digits, "P 002-01 U" comes first.
                ASSERT_EQ(entry.sortName(),
                    QStringLiteral("P %1-%2 %3")
                        .arg(page, 3, 10, QLatin1Char('0'))
                        .arg(row, 2, 10, QLatin1Char('0'))
                        .arg(letter));
            }
        }
    }
}

TEST(ColorTable, GuideTablesHoldTheNumbersAndNamedColoursInOrder)
{
    for (const QString &letter : { QStringLiteral("U"), QStringLiteral("C") }) {
        SCOPED_TRACE(letter.toStdString());
        const ColorTable &table =
            letter == QLatin1String("U") ? qv::p_guide_uncoated() : qv::p_guide_coated();
        const QStringList names = namesOf(table);
        const QString suffix = QLatin1Char(' ') + letter;
        // Numbered entries in ascending guide number.
        int previous = 0;
        // The 2094 numbered entries come first because digits sort before letters; the 46 named
        // ones fill the rest of the 2140.
        for (int i = 0; i < 2094; ++i) {
            const QString &name = names.at(i);
            ASSERT_TRUE(name.endsWith(suffix));
            bool ok = false;
            // Cuts off the blank and the letter, so "732 U" leaves 732. Any other character left
            // over makes the conversion fail.
            const int number = name.chopped(2).toInt(&ok);
            ASSERT_TRUE(ok) << name.toStdString();
            EXPECT_GT(number, previous);
            previous = number;
            const QString sortName = table.colors()[static_cast<size_t>(i)].sortName();
            // One zero brings three-digit numbers to four digits. Without it, "732 U" would sort
            // behind "1205 U", although its number is smaller.
            EXPECT_EQ(sortName, (number < 1000 ? QStringLiteral("0") : QString()) + name);
        }
        // The numbered blacks precede plain "Black U", because at the first difference a digit
        // sorts before the letter. "Yellow 012" stands before "Yellow" for the same reason.
        QStringList named = range(QStringLiteral("Black "), 2, 7, suffix);
        named << QStringLiteral("Black") + suffix << QStringLiteral("Blue 072") + suffix
              << QStringLiteral("Bright Red") + suffix;
        const QStringList grays1to11 = range(QString(), 1, 11, suffix);
        QStringList grayOrder = grays1to11;
        if (letter == QLatin1String("C")) { // unpadded sort names: 1, 10, 11, 2, ..., 9
            // Picks 1, 10 and 11 by index and then the eight texts from 2 to 9. The uncoated table
            // pads its sort names and so keeps plain number order.
            grayOrder =
                QStringList { grays1to11[0], grays1to11[9], grays1to11[10] } + grays1to11.mid(1, 8);
        }
        for (const QString &g : grayOrder) {
            named << QStringLiteral("Cool Gray ") + g;
        }
        for (const char *n :
            { "Dark Blue", "Green", "Medium Purple", "Orange 021", "Pink", "Process Blue", "Purple",
                "Red 032", "Reflex Blue", "Rhodamine Red", "Rubine Red", "Violet" }) {
            named << QLatin1String(n) + suffix;
        }
        for (const QString &g : grayOrder) {
            named << QStringLiteral("Warm Gray ") + g;
        }
        named << QStringLiteral("Warm Red") + suffix << QStringLiteral("Yellow 012") + suffix
              << QStringLiteral("Yellow") + suffix;
        // Compares the whole tail at once, so a missing, extra or misplaced name fails.
        EXPECT_EQ(names.mid(2094), named);
        for (size_t i = 2094; i < table.colors().size(); ++i) {
            const ColorEntry &e = table.colors()[i];
            // "Warm Gray 1 U" has 13 characters and "Warm Gray 10 U" has 14, so the size picks out
            // the one-digit grays. Only the uncoated table pads them.
            const bool padded = letter == QLatin1String("U")
                && (e.name().startsWith(QLatin1String("Warm Gray "))
                    || e.name().startsWith(QLatin1String("Cool Gray ")))
                && e.name().size() == 13;
            // The digit stands at index 10, so the zero inserted there gives "Warm Gray 01 U". The
            // insertion works on a copy, because it changes the string it is called on.
            EXPECT_EQ(
                e.sortName(), padded ? QString(e.name()).insert(10, QLatin1Char('0')) : e.name());
        }
    }
}

// The same guide number exists in both editions with different values: "100 C" is F6EB61 and "100
// U" is FEF380.
TEST(ColorTable, GuideEditionsShareNoHexValue)
{
    QSet<QString> uncoated;
    for (const ColorEntry &e : qv::p_guide_uncoated().colors()) {
        uncoated << e.hex();
    }
    for (const ColorEntry &e : qv::p_guide_coated().colors()) {
        EXPECT_FALSE(uncoated.contains(e.hex())) << e.name().toStdString();
    }
}

// The order is part of the behaviour, since a name held by two tables resolves to the earlier one.
// Comparing addresses also shows that the registry refers to the tables that the accessors return.
TEST(ColorRegistry, HoldsTheSixTablesInLookUpOrder)
{
    const auto &tables = qv::aCOLORS();
    EXPECT_EQ(tables[0], &qv::p_named());
    EXPECT_EQ(tables[1], &qv::p_guide_coated());
    EXPECT_EQ(tables[2], &qv::p_guide_uncoated());
    EXPECT_EQ(tables[3], &qv::p_cmyk_coated());
    EXPECT_EQ(tables[4], &qv::p_cmyk_uncoated());
    EXPECT_EQ(tables[5], &qv::p_ral());
}

// Checks the table as well as the hex value, so a right colour found in the wrong table still
// fails.
TEST(ColorRegistry, LooksUpNamesExactlyInTheFirstTableThatHoldsThem)
{
    struct Case
    {
        const char *name;
        const char *hex;
        const ColorTable &(*table)();
    };

    const Case cases[] = {
        { "AliceBlue", "F0F8FF", qv::p_named },
        { "gold1", "FFD702", qv::p_named },
        { "gray30", "4D4D4E", qv::p_named },
        { "light", "EEDD82", qv::p_named },
        { "black", "000000", qv::p_named },
        { "gray", "BEBEBE", qv::p_named },
        { "NavyBlue", "000080", qv::p_named },
        { "white", "FFFFFF", qv::p_named },
        { "RAL 3020", "CC0605", qv::p_ral },
        { "RAL 9005", "0A0A0B", qv::p_ral },
        { "RAL 1023", "FAD201", qv::p_ral },
        { "RAL 3000", "AF2B1E", qv::p_ral },
        { "RAL 5015", "2271B3", qv::p_ral },
        { "RAL 6018", "57A639", qv::p_ral },
        { "RAL 7016", "293133", qv::p_ral },
        { "RAL 7035", "CBD0CC", qv::p_ral },
        { "RAL 9010", "FFFFFE", qv::p_ral },
        { "RAL 9016", "F6F6F6", qv::p_ral },
        { "100 C", "F6EB61", qv::p_guide_coated },
        { "100 U", "FEF380", qv::p_guide_uncoated },
        { "Warm Gray 1 U", "DBD5CD", qv::p_guide_uncoated },
        { "Warm Gray 1 C", "D7D2CB", qv::p_guide_coated },
        { "Process Blue U", "0083C3", qv::p_guide_uncoated },
        { "Dark Blue U", "444795", qv::p_guide_uncoated },
        { "Dark Blue C", "00249C", qv::p_guide_coated },
        { "Black 6 C", "101820", qv::p_guide_coated },
        { "P 1-1 U", "FCFAF1", qv::p_cmyk_uncoated },
        { "P 100-10 U", "B1ACC3", qv::p_cmyk_uncoated },
        { "P 1-1 C", "F8F7F2", qv::p_cmyk_coated },
        { "P 100-10 C", "B7B7CF", qv::p_cmyk_coated },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qv::name2table(QLatin1String(c.name)), &c.table());
        EXPECT_EQ(qv::name2hex(QLatin1String(c.name)), QLatin1String(c.hex));
    }
    // Names must match exactly. The list has wrong case, sort names such as "0100 U", pages and
    // rows just outside 1 to 179 and 1 to 16, a leading blank and the empty text.
    for (const char *absent :
        { "aliceblue", "alice blue", "gold", "DarkGray", "grey50", "RAL9005", "RAL 9009", "0100 U",
            "Warm Gray 01 U", "100 u", "warm gray 1 u", "0100 C", "P 001-01 U", "p 1-1 u",
            "P 0-1 U", "P 180-1 U", "P 1-17 C", "P 1-0 C", "", " AliceBlue" }) {
        SCOPED_TRACE(absent);
        EXPECT_EQ(qv::name2table(QLatin1String(absent)), nullptr);
        // A miss gives an empty text and no error; RGB::fromString depends on this to go on and
        // read its input as hex.
        EXPECT_TRUE(qv::name2hex(QLatin1String(absent)).isEmpty());
    }
    EXPECT_FALSE(qv::p_guide_coated().name2hex().contains(QStringLiteral("100 U")));
}

TEST(ColorRegistry, NameSharedByTwoTablesResolvesToTheEarlierOne)
{
    // Builds a table with a single entry that uses the name as its sort name too.
    const auto tableOf = [](const char *hex, const char *name) {
        auto list = std::make_shared<qv::ColorList>();
        list->emplace_back(QLatin1String(hex), QLatin1String(name), QLatin1String(name));
        return ColorTable(list);
    };
    const ColorTable first = tableOf("111111", "shared");
    const ColorTable second = tableOf("222222", "shared");
    const ColorTable third = tableOf("333333", "own");
    const ColorTable *tables[] = { &first, &second, &third };
    // Both the first and the second table hold "shared", so the result shows that the search stops
    // at the first hit.
    EXPECT_EQ(qv::firstTableHolding(tables, QStringLiteral("shared")), &first);
    EXPECT_EQ(qv::firstTableHolding(tables, QStringLiteral("own")), &third);
    EXPECT_EQ(qv::firstTableHolding(tables, QStringLiteral("none")), nullptr);
}

// A name that also occurred in an earlier table would resolve there and fail for the later one. A
// new entry therefore needs a name that is new to all six tables.
TEST(ColorRegistry, EveryNameResolvesToItsOwnTable)
{
    // The shipped tables share no name, so each name is found in the table that holds it.
    for (size_t i = 0; i < qv::aCOLORS().size(); ++i) {
        const ColorTable *table = qv::aCOLORS()[i];
        for (const ColorEntry &e : table->colors()) {
            ASSERT_EQ(qv::name2table(e.name()), table) << e.name().toStdString();
        }
    }
}

TEST(ColorRegistry, ColorsInitLeavesEverySixDigitHexUpperCase)
{
    // Called twice on purpose: a repeated call must leave the values as they are.
    qv::colorsInit();
    qv::colorsInit();
    for (const ColorTable *table : qv::aCOLORS()) {
        for (const ColorEntry &e : table->colors()) {
            ASSERT_EQ(e.hex().size(), 6);
            ASSERT_EQ(e.hex(), e.hex().toUpper());
            // The map has its own hex value for each name, so it must agree with the list after
            // the calls as well.
            ASSERT_EQ(table->name2hex().value(e.name()), e.hex());
        }
    }
}

TEST(ColorRegistry, ConcurrentFirstReadsBuildEachTableOnce)
{
    // The first read of the registry happens here, from several threads at once.
    std::vector<std::thread> threads;
    // Sized before the threads start, so each thread writes to its own element and the vector
    // never reallocates under them.
    std::vector<QString> results(8);
    for (int i = 0; i < 8; ++i) {
        // The index is captured by value, because the loop changes it while the threads run. The
        // results are captured by reference and outlive the threads, which are joined below.
        threads.emplace_back([i, &results] {
            results[static_cast<size_t>(i)] =
                qv::name2hex(i % 2 ? QStringLiteral("P 179-16 U") : QStringLiteral("Yellow C"));
        });
    }
    // All threads must be joined before the results are read; a std::thread destroyed while still
    // joinable would also end the program.
    for (std::thread &t : threads) {
        t.join();
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(results[static_cast<size_t>(i)],
            i % 2 ? QStringLiteral("544F4B") : QStringLiteral("FEDD00"));
    }
}

TEST(ColorComparators, CompareSortNamesWithoutRegardToCase)
{
    // Hex value and name are the same for each entry, so only the sort name can decide the result.
    const auto entry = [](const char *sortName) {
        return ColorEntry(
            QStringLiteral("000000"), QString::fromUtf8(sortName), QStringLiteral("x"));
    };

    struct Case
    {
        const char *a;
        const char *b;
        int expected;
    };

    const Case cases[] = {
        { "P 001-09 U", "P 001-10 U", -1 },
        { "P 002-01 U", "P 001-16 U", 1 },
        { "P 001-01 U", "P 001-01 U", 0 },
        { "P 001-01 U", "p 001-01 u", 0 },
        { "AliceBlue", "antiquewhite", -1 },
        { "Black 2 U", "Black U", -1 },
        { "Cool Gray 1 C", "Cool Gray 10 C", -1 },
        { "Cool Gray 10 C", "Cool Gray 2 C", -1 },
        { "abc", "ab", 1 },
        { "7771 U", "Black 2 U", -1 },
        { "\u00C9a", "\u00E9b", -1 },
        { "\u00C9", "f", 1 }, // beyond ASCII: Unicode lower case
        { "\u00C4", "\u00E4", 0 },
    };
    // Both comparators must return exactly -1, 0 or 1 and agree on each case. "Cool Gray 10 C"
    // precedes "Cool Gray 2 C" because the texts are compared character by character and not as
    // numbers.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(qv::compareBySortName(entry(c.a), entry(c.b)), c.expected);
        EXPECT_EQ(qv::compareBySortNameLowerCase(entry(c.a), entry(c.b)), c.expected);
    }
}

} // namespace
