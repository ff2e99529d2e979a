/*
 * Turns the raw fields of worksheet cells into column numbers, display texts and style entries of
 * a table. The free functions work out references and number texts, and TableReader applies them
 * as the scan hands over cells and row ends. A cell first pads the open row up to its column, then
 * adds its value, its charge and its style; the row end puts skipped rows in front and closes the
 * row. The length of the open row and m_rowHasValue carry the state between calls, so a row's
 * cells must come before its rowEnd.
 */
#include "qv_xlsx_cell_rules_p.h"
#include "qv_xlsx_decoder_p.h"

namespace qv {

namespace {

// 2^40 lies far above the last column (16384), yet leaves enough room in 64 bits that the products
// and sums of lettersToNumeric cannot overflow before it stops.
constexpr std::int64_t kColumnSaturation = std::int64_t(1) << 40;

// The length of the number's text where it is the start of the raw text itself: an integer of up
// to 18 digits without leading zeros ("-0" aside), or a decimal of up to 15 significant digits
// without leading zeros between 1e-6 and 1e15, which reads back as the same shortest form once
// the zeros that end its fraction are dropped. npos where the text must be worked out.
std::size_t plainNumberLength(std::string_view raw)
{
    constexpr std::size_t kWorkOut = std::string_view::npos;
    std::size_t i = 0;
    const bool negative = !raw.empty() && raw[0] == '-';
    if (negative) {
        ++i;
    }
    const std::size_t intStart = i;
    while (i < raw.size() && raw[i] >= '0' && raw[i] <= '9') {
        ++i;
    }
    const std::size_t intDigits = i - intStart;
    // Texts such as ".5" or "007" are not in the form a number is shown in, so they cannot be
    // handed back as they stand.
    if (intDigits == 0 || (intDigits > 1 && raw[intStart] == '0')) {
        return kWorkOut;
    }
    const bool zero = intDigits == 1 && raw[intStart] == '0';
    if (i == raw.size()) {
        // 18 digits fit a signed 64-bit integer, whose largest value has 19, so the text is
        // already what parsing and printing would give.
        return intDigits <= 18 && !(negative && zero) ? raw.size() : kWorkOut;
    }
    if (raw[i] != '.') {
        return kWorkOut;
    }
    ++i;
    const std::size_t fracStart = i;
    while (i < raw.size() && raw[i] >= '0' && raw[i] <= '9') {
        ++i;
    }
    if (i != raw.size()) {
        return kWorkOut;
    }
    // The point stops the loop: a fraction of zeros only ends at fracStart.
    std::size_t end = raw.size();
    // Trailing zeros are cut from the end: "12.500" has end 6 and stops at 4, which leaves "12.5".
    while (raw[end - 1] == '0') {
        --end;
    }
    // Cutting "3.00" here would leave "3." with a bare point.
    if (end == fracStart) {
        return kWorkOut;
    }
    const std::size_t fracDigits = end - fracStart;
    if (!zero) {
        // A double keeps 15 significant decimal digits through a round trip; "12.500" counts 2 + 1
        // = 3. At least one fraction digit is left, so the integer part has at most 14 digits and
        // the number stays below 1e15.
        return intDigits + fracDigits <= 15 ? end : kWorkOut;
    }
    std::size_t leadingZeros = 0;
    // The loop stops inside the fraction, because the digit before end is not a zero.
    while (raw[fracStart + leadingZeros] == '0') {
        ++leadingZeros;
    }
    // Zeros right after the point are not significant: "0.00000123" has five of them and three
    // digits that count. A sixth zero would put the number below 1e-6.
    return leadingZeros <= 5 && fracDigits - leadingZeros <= 15 ? end : kWorkOut;
}

} // namespace

// Reads the letters from the right as digits 1 to 26 in base 26, without a zero digit: "AB" is 2 x
// 1 + 1 x 26 = 28. Empty text gives 0.
std::int64_t lettersToNumeric(std::string_view letters)
{
    std::int64_t sum = 0;
    std::int64_t weight = 1;
    for (std::size_t i = letters.size(); i-- > 0;) {
        const char c = letters[i];
        // A character that is no ASCII letter would count as 1, like 'A'; the callers here pass
        // letters only.
        std::int64_t value = 1;
        if (c >= 'A' && c <= 'Z') {
            value = c - 'A' + 1;
        } else if (c >= 'a' && c <= 'z') {
            value = c - 'a' + 1;
        }
        sum += value * weight;
        // Far beyond the last column the number only has to stay too large.
        if (sum >= kColumnSaturation || weight >= kColumnSaturation / 26) {
            return kColumnSaturation;
        }
        weight *= 26;
    }
    return sum;
}

// Tries three readings, the cheapest first: the usual short capital form, then ASCII letters and
// digits of any length or case, then a decoding of each character. A reference without letters
// gives column 0.
std::pair<std::int64_t, std::int64_t> cellCoordsFromCellId(std::string_view reference)
{
    std::int64_t usualRow = 0;
    if (const std::int64_t column = xlsx::usualCellColumn(reference, &usualRow)) {
        return { column, usualRow };
    }
    // The usual form, ASCII letters then ASCII digits, needs no decoding or copying.
    std::size_t letterCount = 0;
    while (letterCount < reference.size()
        && ((reference[letterCount] >= 'A' && reference[letterCount] <= 'Z')
            || (reference[letterCount] >= 'a' && reference[letterCount] <= 'z'))) {
        ++letterCount;
    }
    std::size_t digitEnd = letterCount;
    while (
        digitEnd < reference.size() && reference[digitEnd] >= '0' && reference[digitEnd] <= '9') {
        ++digitEnd;
    }
    // The digits reach the end of the text, so nothing else follows: "ab12" gives column 28 and
    // row 12.
    if (digitEnd == reference.size()) {
        const auto row = text::parseInteger(reference.substr(letterCount));
        if (!row) {
            throw SpreadsheetError(
                "The cell reference '" + std::string(reference) + "' has no row number");
        }
        return { lettersToNumeric(reference.substr(0, letterCount)), *row };
    }

    // Collects the ASCII letters in capitals and passes over other characters; decodeAt moves pos
    // on, which ends the loop.
    std::string letters;
    std::size_t pos = 0;
    while (pos < reference.size()) {
        const std::uint32_t cp = text::decodeAt(reference, pos);
        if (cp >= 'A' && cp <= 'Z') {
            letters.push_back(static_cast<char>(cp));
        } else if (cp >= 'a' && cp <= 'z') {
            letters.push_back(static_cast<char>(cp - 'a' + 'A'));
        }
    }
    // The row starts after as many characters as there are letters (letters come first).
    std::size_t start = 0;
    // The steps are whole characters rather than bytes, so a character of several bytes counts
    // once.
    for (std::size_t k = 0; k < letters.size() && start < reference.size(); ++k) {
        text::decodeAt(reference, start);
    }
    const auto row = text::parseInteger(
        letters.size() <= reference.size() ? reference.substr(start) : std::string_view());
    if (!row) {
        throw SpreadsheetError(
            "The cell reference '" + std::string(reference) + "' has no row number");
    }
    return { lettersToNumeric(letters), *row };
}

// The integer is tried before the double because 64 bits keep digits that a double rounds away
// beyond 2^53. The view returned points into raw or scratch, so it must be used before either
// changes.
std::optional<std::string_view> numberCellText(std::string_view raw, std::string &scratch)
{
    if (const std::size_t length = plainNumberLength(raw); length != std::string_view::npos) {
        return raw.substr(0, length);
    }
    if (const auto integer = text::parseInteger(raw)) {
        scratch = std::to_string(*integer);
    } else if (const auto number = text::parseDouble(raw)) {
        scratch = text::formatDouble(*number);
    } else {
        return std::nullopt;
    }
    return std::string_view(scratch);
}

// One worksheet's cells, as the scan hands them over.

XlsxDecoder::TableReader::TableReader(
    XlsxDecoder &decoder, SpreadsheetTable &table, const std::string &where)
    : m_decoder(decoder)
    , m_table(table)
    , m_cells(*table.cells)
    , m_where(where)
    , m_paletteOfFormat(decoder._cellStyleDefinitions.size(), -1)
    , m_sharedStringsRead(decoder.m_sharedStringsLoad ? 0 : decoder._sharedStrings->size())
{ }

void XlsxDecoder::TableReader::cell(const CellFields &cell)
{
    if (!cell.reference) {
        throw SpreadsheetError("A cell without a reference (r) in " + m_where);
    }
    // Only the column is taken from the reference; the row's place comes from the number given to
    // rowEnd.
    std::int64_t column = xlsx::usualCellColumn(*cell.reference);
    if (column == 0) {
        // The reference rules know nothing of the sheet, so its name is added to their error here.
        try {
            column = cellCoordsFromCellId(*cell.reference).first;
        } catch (const SpreadsheetError &error) {
            throw SpreadsheetError(std::string(error.what()) + " in " + m_where);
        }
    }
    const std::size_t length = m_cells.openRowCells();
    // With two cells in the open row, "E3" is column 5 and the gap is 5 - 1 - 2 = 2. The gap is
    // charged before it is filled, so a far column named in a few bytes is counted before memory
    // goes to it. Where the column is already reached, the cell simply follows the last one.
    if (static_cast<std::int64_t>(length) < column - 1) {
        const std::uint64_t gap = static_cast<std::uint64_t>(column - 1) - length;
        m_decoder.chargeCells(gap, [&] { return cellWhere(cell); });
        m_cells.addEmpty(static_cast<std::size_t>(gap));
        m_cells.addStyle(0, static_cast<std::size_t>(gap));
    }
    // A cell without children adds no value and does not mark the row as filled; the padding of a
    // later cell covers its place.
    if (!cell.hasChildren) {
        return;
    }
    if ((cell.value && text::longerThan(*cell.value, limits::kMaxCellTextCharacters))
        || (cell.inlineText
            && text::longerThan(*cell.inlineText, limits::kMaxCellTextCharacters))) {
        refuseLongCellText(*cell.reference, m_where);
    }
    addValue(cell);
}

std::string XlsxDecoder::TableReader::cellWhere(const CellFields &cell) const
{
    return "the cell '" + std::string(cell.reference.value_or(std::string_view())) + "' of "
        + m_where;
}

std::string_view XlsxDecoder::TableReader::requireValue(const CellFields &cell) const
{
    if (!cell.value) {
        throw SpreadsheetError(
            "The cell '" + std::string(*cell.reference) + "' of " + m_where + " has no value (v)");
    }
    return *cell.value;
}

void XlsxDecoder::TableReader::addValue(const CellFields &cell)
{
    const auto where = [&] { return cellWhere(cell); };
    // -1 stands for a cell without a style attribute. The index is parsed before a value is added,
    // so a bad one fails first.
    std::int64_t styleIndex = -1;
    if (cell.style) {
        styleIndex =
            xlsx::integerOrFail(*cell.style, [&] { return "The style index of " + where(); });
    }
    // One-letter types compared without a call.
    const char kind = cell.type && cell.type->size() == 1 ? cell.type->front() : '\0';
    if (kind == 's') {
        const std::string_view raw = requireValue(cell);
        const std::optional<std::int64_t> index = text::parseInteger(raw);
        SharedStringsLoad *const load = m_decoder.m_sharedStringsLoad.get();
        // The count is a cached one, so the load's lock is taken only for an index at or beyond
        // it. With 500 strings known, index 620 waits until at least 621 are read, and the newer
        // count serves the following cells.
        if (index && *index >= 0 && static_cast<std::uint64_t>(*index) >= m_sharedStringsRead
            && load) {
            m_sharedStringsRead = load->waitBeyond(static_cast<std::uint64_t>(*index));
        }
        // If the index is still not covered after the wait, the strings have ended and it is truly
        // out of range.
        if (!index || *index < 0 || static_cast<std::uint64_t>(*index) >= m_sharedStringsRead) {
            throw SpreadsheetError("The shared string index '" + std::string(raw) + "' of "
                + where() + " is out of range (" + std::to_string(m_sharedStringsRead)
                + " shared strings)");
        }
        m_cells.addShared(static_cast<std::uint32_t>(*index));
        m_decoder.chargeSharedText(static_cast<std::uint32_t>(*index), where);
    } else if (kind == 'b') {
        // Only the exact text "1" gives "true"; any other value gives "false".
        m_decoder.chargeText(
            m_cells.addPlainText(requireValue(cell) == "1" ? "true" : "false"), where);
    } else if (kind == 'e' || (cell.type && *cell.type == "str")) {
        m_decoder.chargeText(m_cells.addText(requireValue(cell)), where);
    } else if (cell.type && *cell.type == "inlineStr") {
        if (!cell.inlineText) {
            throw SpreadsheetError("The inline string cell '" + std::string(*cell.reference)
                + "' of " + m_where + " has no text (t)");
        }
        m_decoder.chargeText(m_cells.addText(*cell.inlineText), where);
    } else {
        // A missing type, and any type not named above, is read as a number.
        addNumber(cell, requireValue(cell), styleIndex);
    }
    m_decoder.chargeCells(1, where);
    m_rowHasValue = true;
    addStyle(styleIndex);
    // Comes after the value is added, since the length of the open row then names this cell's
    // column.
    _countFilledColumn(m_table, m_cells.openRowCells(), true);
}

void XlsxDecoder::TableReader::addNumber(
    const CellFields &cell, std::string_view raw, std::int64_t styleIndex)
{
    const auto where = [&] { return cellWhere(cell); };
    NumberDisplay display = NumberDisplay::Number;
    if (cell.style) {
        const std::size_t formats = m_decoder._numFormats.size();
        // The index is checked before the display is looked up by it; a cell without a style keeps
        // the plain number display.
        if (styleIndex < 0 || static_cast<std::uint64_t>(styleIndex) >= formats) {
            throw SpreadsheetError("The style index '" + std::string(*cell.style) + "' of "
                + where() + " has no cell format (" + std::to_string(formats) + " cell formats)");
        }
        display = m_decoder.numberDisplay(styleIndex);
    }
    switch (display) {
    case NumberDisplay::Number: {
        // The text may lie in m_scratch, which the next number cell overwrites, so it is handed to
        // the cells at once.
        const auto shown = numberCellText(raw, m_scratch);
        if (!shown) {
            throw SpreadsheetError(
                "The value '" + std::string(raw) + "' of " + where() + " is not a number");
        }
        m_decoder.chargeText(m_cells.addPlainText(*shown), where);
        break;
    }
    case NumberDisplay::WholeOrFraction: {
        const auto number = text::parseDouble(raw);
        if (!number) {
            throw SpreadsheetError(
                "The value '" + std::string(raw) + "' of " + where() + " is not a number");
        }
        std::string form = text::formatDouble(*number);
        // A whole number loses its ending: "5.0" becomes "5", while "2.5" stays.
        if (form.size() >= 2 && form.compare(form.size() - 2, 2, ".0") == 0) {
            form.resize(form.rfind('.'));
        }
        m_decoder.chargeText(m_cells.addPlainText(form), where);
        break;
    }
    case NumberDisplay::Text:
        // The raw text is not parsed, so "007" keeps its zeros and a value that is no number
        // raises no error.
        m_decoder.chargeText(m_cells.addText(raw), where);
        break;
    case NumberDisplay::Date:
        // The first date cell fills m_dateEpochUtc and later ones reuse it. Serial 2 is
        // 172,800,000 ms, two days after 30 December 1899.
        m_decoder.chargeText(
            m_cells.addPlainText(xlsx::dateText(raw, where, m_dateEpochUtc)), where);
        break;
    case NumberDisplay::Time:
        // Times count from a midnight of their own, hence the separate epoch; 0.75 is 64,800,000
        // ms, or 18 hours.
        m_decoder.chargeText(
            m_cells.addPlainText(xlsx::timeText(raw, where, m_timeEpochUtc)), where);
        break;
    }
}

// The cell's style entry; a cell format without a cell style adds none.
void XlsxDecoder::TableReader::addStyle(std::int64_t styleIndex)
{
    const auto &definitions = m_decoder._cellStyleDefinitions;
    if (styleIndex < 0) {
        // Entry 0 is also what the padding cells get.
        m_cells.addStyle(0);
    } else if (static_cast<std::uint64_t>(styleIndex) < definitions.size()) {
        const auto format = static_cast<std::size_t>(styleIndex);
        std::int64_t &entry = m_paletteOfFormat[format];
        // A negative entry means the format has not been looked up for this table yet, so the
        // palette is searched once for each format used.
        if (entry < 0) {
            entry = paletteEntryOf(m_table, definitions[format].get());
        }
        m_cells.addStyle(static_cast<std::uint32_t>(entry));
    }
}

void XlsxDecoder::TableReader::rowEnd(bool hasNumber, std::string_view numberText)
{
    if (!hasNumber) {
        throw SpreadsheetError("A row without a number (r) in " + m_where);
    }
    const std::int64_t number =
        xlsx::integerOrFail(numberText, [&] { return "The row number of a row in " + m_where; });
    const auto rowWhere = [&] { return "row " + std::string(numberText) + " of " + m_where; };
    // With two rows stored, a filled row 6 gets 6 - 1 - 2 = 3 empty rows before it. A row without
    // values inserts none; the next filled row makes up the difference. The test for number - 1 >
    // 0 keeps zero and negative numbers out of the unsigned cast.
    if (m_rowHasValue && number - 1 > 0
        && m_cells.rowCount() < static_cast<std::uint64_t>(number - 1)) {
        const std::uint64_t gap = static_cast<std::uint64_t>(number - 1) - m_cells.rowCount();
        m_decoder.chargeCells(gap, rowWhere);
        m_cells.insertEmptyRows(static_cast<std::size_t>(gap));
    }
    // The row itself is charged too, so a long run of empty rows also counts.
    m_decoder.chargeCells(1, rowWhere);
    if (m_rowHasValue) {
        m_cells.endRow();
    } else {
        m_cells.endRowEmpty();
    }
    _countFilledRow(m_table, m_rowHasValue);
    // Reset for the next row, which would otherwise count as filled without a value.
    m_rowHasValue = false;
}

} // namespace qv
