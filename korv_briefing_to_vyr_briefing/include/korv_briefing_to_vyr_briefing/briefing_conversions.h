#pragma once

#include <korv_briefing_to_vyr_briefing/import_file_pair.h>

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// Where a conversion sends what it reports while it runs: plain log texts (row reports, rename
// lines) and error lines (a PDF that could not be given its item name).
struct BriefingReporter
{
    std::function<void(const QString &)> text;
    std::function<void(const QString &)> error;
};

// True when the input's name (the last segment of its path), lower-cased, starts with
// "briefing": such inputs are static briefings, all others variable ones.
bool isStaticBriefing(const QString &inputFile);

// --- variable briefings ---------------------------------------------------------------------

// Reads a whole number the way the count cells are read: optional white space, an optional "+"
// or "-", then decimal digits, or "0x"/"0X" and hexadecimal digits. Empty when the text is not
// such a number or does not fit 64 bits.
std::optional<std::int64_t> parseWholeNumber(std::string_view text);

// Replaces each UTF-16 code unit that is an accented Latin-1 letter of the diacritics table by
// its plain letter; every other code unit passes unchanged, so the length stays the same.
QString removeDiacritics(const QString &text);

// The description part of a variable item name: diacritics removed, lower-cased, blanks to "_",
// ",", "'" and "." removed, then the first 15 UTF-16 code units.
QString briefingDescriptionPart(const QString &text);
// The same for a UTF-8 text, in UTF-8 (a half surrogate pair left by the cut becomes U+FFFD).
std::string briefingDescriptionPart(std::string_view text);

// The store types that a variable briefing's file name gives: the name after its last "_", up
// to its last ".", lower-cased; "korv" gives "KORV,FRIMLE,GLIMRA", "aspkorv" "ASPKORV", anything
// else "".
QString briefingStoreTypes(const QString &inputFile);

// Converts the rows of a variable briefing's first sheet (row 0 being the header) into the lines
// of the import file pair, each file starting with its key and header lines. Reports each data
// row before converting it. Throws FormatException (a count cell that is not a whole number) or
// RangeError (a missing cell), naming row and cell, at the first row that cannot be converted.
void convertVariableBriefing(const QString &inputFile, const BriefingSheet &rows,
    const BriefingReporter &reporter, TsvLines &items, TsvLines &specs);
// The same into a pair kept in memory.
ImportFilePair convertVariableBriefing(
    const QString &inputFile, const BriefingSheet &rows, const BriefingReporter &reporter);

// --- static briefings -----------------------------------------------------------------------

// The item name of a static row: cell 1 padded on the left with "0" to four UTF-16 code units,
// "_", cell 3 and ".pdf".
QString staticItemName(const QString &cell1, const QString &cell3);

// The folder of a static briefing's PDFs: the input's path up to its last "/", then "/media".
QString briefingMediaFolder(const QString &inputFile);

// Gives the PDF "<media name>.pdf" in the media folder the item name. Sends "File renamed to: "
// with the new path, or "PDF file not found: " with the media name when there is no such file.
// Renames nothing and sends an error line when a name would leave the media folder or when a
// file of the item name already exists there. Throws FileSystemException when the file system
// refuses the rename.
void renameBriefingMedia(const QString &mediaFolder, const QString &mediaName,
    const QString &itemName, const BriefingReporter &reporter);

// Converts the rows of a static briefing's first sheet into the lines of the import file pair,
// renaming each kept row's PDF in the media folder beside the input as it goes. Throws
// RangeError at the first row that lacks a cell; PDFs of earlier rows stay renamed.
void convertStaticBriefing(const QString &inputFile, const BriefingSheet &rows,
    const BriefingReporter &reporter, TsvLines &items, TsvLines &specs);
// The same into a pair kept in memory.
ImportFilePair convertStaticBriefing(
    const QString &inputFile, const BriefingSheet &rows, const BriefingReporter &reporter);

} // namespace qv
