#include "qv_local_time_p.h"
#include "qv_read_ahead_p.h"
#include "qv_text_p.h"
#include "qv_xlsx_decoder_p.h"
#include "qv_xml_document_p.h"
#include "qv_xml_scanner_p.h"

#include <pkg_spreadsheet/qv_spreadsheet_error.h>

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

namespace {

const char *const kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char *const kStylesType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
const char *const kWorksheetType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
const char *const kSharedStringsType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";

// The most of a part's declared size that its arrays are sized for ahead: the size is the
// archive's word only, and a larger part grows its arrays as it goes.
constexpr std::uint64_t kMaxSizeGuess = std::uint64_t(64) << 20;

// The default indexed colour palette of SpreadsheetML, indices 0 to 63.
const char *const kDefaultPalette[64] = {
    "FF000000",
    "FFFFFFFF",
    "FFFF0000",
    "FF00FF00",
    "FF0000FF",
    "FFFFFF00",
    "FFFF00FF",
    "FF00FFFF",
    "FF000000",
    "FFFFFFFF",
    "FFFF0000",
    "FF00FF00",
    "FF0000FF",
    "FFFFFF00",
    "FFFF00FF",
    "FF00FFFF",
    "FF800000",
    "FF008000",
    "FF000080",
    "FF808000",
    "FF800080",
    "FF008080",
    "FFC0C0C0",
    "FF808080",
    "FF9999FF",
    "FF993366",
    "FFFFFFCC",
    "FFCCFFFF",
    "FF660066",
    "FFFF8080",
    "FF0066CC",
    "FFCCCCFF",
    "FF000080",
    "FFFF00FF",
    "FFFFFF00",
    "FF00FFFF",
    "FF800080",
    "FF800000",
    "FF008080",
    "FF0000FF",
    "FF00CCFF",
    "FFCCFFFF",
    "FFCCFFCC",
    "FFFFFF99",
    "FF99CCFF",
    "FFFF99CC",
    "FFCC99FF",
    "FFFFCC99",
    "FF3366FF",
    "FF33CCCC",
    "FF99CC00",
    "FFFFCC00",
    "FFFF9900",
    "FFFF6600",
    "FF666699",
    "FF969696",
    "FF003366",
    "FF339966",
    "FF003300",
    "FF333300",
    "FF993300",
    "FF993366",
    "FF333399",
    "FF333333",
};

constexpr std::int64_t kColumnSaturation = std::int64_t(1) << 40;

// The attribute's text, or "null" when it is missing.
std::string textOrNull(const pugi::xml_attribute &attribute)
{
    return attribute ? std::string(attribute.value()) : std::string("null");
}

std::optional<std::string> readPart(
    ZipArchive &archive, const std::string &path, pugi::xml_document &document)
{
    std::optional<std::string> bytes = archive.read(path);
    if (!bytes)
        return std::nullopt;
    xml::load(document, *bytes, path);
    return bytes; // the document refers into these bytes
}

// The error texts below are made only on failure: where() and what() build them lazily, since
// these run for every cell.
template <typename What> std::int64_t integerOrFail(std::string_view value, const What &what)
{
    const auto number = text::parseInteger(value);
    if (!number)
        throw SpreadsheetError(what() + " '" + std::string(value) + "' is not an integer");
    return *number;
}

std::int64_t integerOrFail(std::string_view value, const std::string &what)
{
    return integerOrFail(value, [&what] { return what; });
}

template <typename Where> CellValue readNumber(std::string_view raw, const Where &where)
{
    if (const auto integer = text::parseInteger(raw))
        return *integer;
    if (const auto number = text::parseDouble(raw))
        return *number;
    throw SpreadsheetError(
        "The value '" + std::string(raw) + "' of " + where() + " is not a number");
}

// The elapsed milliseconds of a serial date: v x 24 x 3600 x 1000, truncated towards zero.
template <typename Where> std::int64_t serialMilliseconds(std::string_view raw, const Where &where)
{
    const CellValue number = readNumber(raw, where);
    // Beyond some 270,000 years either way a date cannot be written.
    constexpr double kLimit = 8.64e15;
    if (const auto *integer = std::get_if<std::int64_t>(&number)) {
        if (*integer > 100'000'000 || *integer < -100'000'000)
            throw SpreadsheetError(
                "The date serial '" + std::string(raw) + "' of " + where() + " is out of range");
        return *integer * 24 * 3600 * 1000;
    }
    const double ms = std::get<double>(number) * 24 * 3600 * 1000;
    if (!std::isfinite(ms) || ms > kLimit || ms < -kLimit)
        throw SpreadsheetError(
            "The date serial '" + std::string(raw) + "' of " + where() + " is out of range");
    return static_cast<std::int64_t>(std::trunc(ms));
}

template <typename Where>
std::string dateText(
    std::string_view raw, const Where &where, std::optional<std::int64_t> &epochMidnightUtc)
{
    // Serials count from local midnight of 30 December 1899, worked out once per table.
    if (!epochMidnightUtc)
        epochMidnightUtc = localtime::localMidnightUtc(1899, 12, 30);
    return localtime::isoText(
        localtime::addToUtcInstant(*epochMidnightUtc, serialMilliseconds(raw, where)), false);
}

template <typename Where>
std::string timeText(
    std::string_view raw, const Where &where, std::optional<std::int64_t> &epochMidnightUtc)
{
    if (!epochMidnightUtc)
        epochMidnightUtc = localtime::localMidnightUtc(0, 1, 1);
    return localtime::clockText(
        localtime::addToUtcInstant(*epochMidnightUtc, serialMilliseconds(raw, where)));
}

bool isTimeCode(const std::string &code)
{
    return code.size() == 8 && code[0] == 'h' && code[1] == 'h' && code[2] == ':' && code[3] == 'm'
        && code[4] == 'm' && code[5] == ':' && code[6] == 's' && code[7] == 's';
}

NumberDisplay displayById(std::int64_t id)
{
    if ((id >= 14 && id <= 17) || id == 22)
        return NumberDisplay::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
        return NumberDisplay::Time;
    return NumberDisplay::Number;
}

} // namespace

std::int64_t lettersToNumeric(std::string_view letters)
{
    std::int64_t sum = 0;
    std::int64_t weight = 1;
    for (std::size_t i = letters.size(); i-- > 0;) {
        const char c = letters[i];
        std::int64_t value = 1;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A' + 1;
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 1;
        sum += value * weight;
        // Far beyond the last column the number only has to stay too large.
        if (sum >= kColumnSaturation || weight >= kColumnSaturation / 26)
            return kColumnSaturation;
        weight *= 26;
    }
    return sum;
}

namespace {

// Whether the byte is an ASCII capital letter.
inline bool isCapital(char c)
{
    return static_cast<unsigned char>(c - 'A') < 26;
}

// The column of a reference in the form every writer uses, one to three capital letters and one
// to 18 digits, worked out in one pass; 0 for any other form. The row is in *row when given.
inline std::int64_t usualCellColumn(std::string_view reference, std::int64_t *row = nullptr)
{
    const char *const p = reference.data();
    const std::size_t size = reference.size();
    if (size < 2 || size > 21 || !isCapital(p[0]))
        return 0;
    std::int64_t column = p[0] - 'A' + 1;
    std::size_t i = 1;
    if (isCapital(p[1])) {
        column = column * 26 + (p[1] - 'A' + 1);
        i = 2;
        if (size > 2 && isCapital(p[2])) {
            column = column * 26 + (p[2] - 'A' + 1);
            i = 3;
        }
    }
    if (i == size || size - i > 18)
        return 0;
    std::int64_t number = 0;
    for (; i < size; ++i) {
        const auto digit = static_cast<unsigned char>(p[i] - '0');
        if (digit > 9)
            return 0;
        number = number * 10 + digit;
    }
    if (row)
        *row = number;
    return column;
}

} // namespace

std::pair<std::int64_t, std::int64_t> cellCoordsFromCellId(std::string_view reference)
{
    std::int64_t usualRow = 0;
    if (const std::int64_t column = usualCellColumn(reference, &usualRow))
        return { column, usualRow };
    // The usual form, ASCII letters then ASCII digits, needs no decoding or copying.
    std::size_t letterCount = 0;
    while (letterCount < reference.size()
        && ((reference[letterCount] >= 'A' && reference[letterCount] <= 'Z')
            || (reference[letterCount] >= 'a' && reference[letterCount] <= 'z')))
        ++letterCount;
    std::size_t digitEnd = letterCount;
    while (digitEnd < reference.size() && reference[digitEnd] >= '0' && reference[digitEnd] <= '9')
        ++digitEnd;
    if (digitEnd == reference.size()) {
        const auto row = text::parseInteger(reference.substr(letterCount));
        if (!row)
            throw SpreadsheetError(
                "The cell reference '" + std::string(reference) + "' has no row number");
        return { lettersToNumeric(reference.substr(0, letterCount)), *row };
    }

    std::string letters;
    std::size_t pos = 0;
    while (pos < reference.size()) {
        const std::uint32_t cp = text::decodeAt(reference, pos);
        if (cp >= 'A' && cp <= 'Z')
            letters.push_back(static_cast<char>(cp));
        else if (cp >= 'a' && cp <= 'z')
            letters.push_back(static_cast<char>(cp - 'a' + 'A'));
    }
    // The row starts after as many characters as there are letters (letters come first).
    std::size_t start = 0;
    for (std::size_t k = 0; k < letters.size() && start < reference.size(); ++k)
        text::decodeAt(reference, start);
    const auto row = text::parseInteger(
        letters.size() <= reference.size() ? reference.substr(start) : std::string_view());
    if (!row)
        throw SpreadsheetError(
            "The cell reference '" + std::string(reference) + "' has no row number");
    return { lettersToNumeric(letters), *row };
}

// A large shared-strings part is read on a thread of its own, through a second handle on the
// archive, while the worksheets decode; a cell waits only for a string that is not read yet. The
// outcome is the one of reading the strings first: a fault in them is the one reported, before
// any fault of the worksheets.
class XlsxDecoder::SharedStringsLoad
{
public:
    SharedStringsLoad(XlsxDecoder &decoder, std::unique_ptr<ZipArchive> archive, std::string path)
        : m_archive(std::move(archive))
        , m_path(std::move(path))
    {
        m_thread = std::thread([this, &decoder] {
            std::exception_ptr error;
            try {
                decoder._parseSharedStrings(*m_archive, m_path, this);
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard lock(m_mutex);
            m_ready = decoder._sharedStrings->size();
            m_error = error;
            m_done = true;
            m_changed.notify_all();
        });
    }

    ~SharedStringsLoad()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    // From the loading thread: the first count strings are in the pool.
    void publish(std::size_t count)
    {
        std::lock_guard lock(m_mutex);
        m_ready = count;
        if (m_waiting)
            m_changed.notify_all();
    }

    // The number of strings read once more than index are, or all are; throws the fault of
    // the strings if they failed.
    std::size_t waitBeyond(std::uint64_t index)
    {
        std::unique_lock lock(m_mutex);
        m_waiting = true;
        m_changed.wait(lock, [&] { return m_done || m_ready > index; });
        m_waiting = false;
        if (m_error)
            std::rethrow_exception(m_error);
        return m_ready;
    }

    // Waits for the end of the strings; throws their fault if they failed.
    void finish()
    {
        if (m_thread.joinable())
            m_thread.join();
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    std::unique_ptr<ZipArchive> m_archive;
    std::string m_path;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_ready = 0;
    bool m_waiting = false;
    bool m_done = false;
    std::exception_ptr m_error;
    std::thread m_thread; // last: it starts once the rest is in place
};

XlsxDecoder::XlsxDecoder(std::unique_ptr<ZipArchive> archive)
    : SpreadsheetDecoder(std::move(archive))
{
    _parseRelations();
    _parseStyles();
    const std::string sharedStringsPath = "xl/" + _sharedStringsTarget.value_or("null");
    const auto compressed = _archive->compressedSize(sharedStringsPath);
    std::unique_ptr<ZipArchive> again;
    if (compressed && *compressed >= limits::kSharedStringsThreadCompressedBytes)
        again = _archive->openAgain();
    if (again)
        m_sharedStringsLoad =
            std::make_unique<SharedStringsLoad>(*this, std::move(again), sharedStringsPath);
    else
        _parseSharedStrings(*_archive, sharedStringsPath, nullptr);
    try {
        _parseContent();
    } catch (...) {
        // A fault of the shared strings comes first, as when they are read first.
        if (m_sharedStringsLoad)
            m_sharedStringsLoad->finish();
        throw;
    }
    if (m_sharedStringsLoad)
        m_sharedStringsLoad->finish();
    for (auto &entry : _tables)
        entry.second.cells->dropEmptySharedRefs();
}

XlsxDecoder::~XlsxDecoder() = default;

void XlsxDecoder::_parseRelations()
{
    pugi::xml_document document;
    const std::string path = "xl/_rels/workbook.xml.rels";
    const auto bytes = readPart(*_archive, path, document);
    if (!bytes)
        return;
    for (const pugi::xml_node &relationship : xml::descendants(document, "Relationship")) {
        const std::string_view type = relationship.attribute("Type").value();
        const pugi::xml_attribute target = relationship.attribute("Target");
        if (relationship.attribute("Type") && type == kStylesType) {
            _stylesTarget = textOrNull(target);
        } else if (relationship.attribute("Type") && type == kWorksheetType) {
            const pugi::xml_attribute id = relationship.attribute("Id");
            if (!id || !target)
                throw SpreadsheetError(
                    "A worksheet relationship in '" + path + "' has no " + (id ? "Target" : "Id"));
            _worksheetTargets[id.value()] = target.value();
        } else if (relationship.attribute("Type") && type == kSharedStringsType) {
            _sharedStringsTarget = textOrNull(target);
        }
    }
}

// The styles part, parsed once for the number formats, the palette, the pattern fills and the
// cell style definitions, in that order.
void XlsxDecoder::_parseStyles()
{
    pugi::xml_document document;
    const std::string path = "xl/" + _stylesTarget.value_or("null");
    const auto bytes = readPart(*_archive, path, document);

    if (bytes) {
        // Number format of each cell format.
        const pugi::xml_node cellXfs = xml::firstDescendant(document, "cellXfs");
        if (!cellXfs)
            throw SpreadsheetError("The styles part '" + path + "' has no cellXfs");
        for (const pugi::xml_node &xf : xml::children(cellXfs, "xf")) {
            const pugi::xml_attribute id = xf.attribute("numFmtId");
            _numFormats.push_back(id
                    ? integerOrFail(id.value(), "The numFmtId of a cell format in '" + path + "'")
                    : 0);
        }
        // Custom number formats.
        const pugi::xml_node numFmts = xml::firstDescendant(document, "numFmts");
        if (numFmts) {
            for (const pugi::xml_node &numFmt : xml::children(numFmts, "numFmt")) {
                const pugi::xml_attribute id = numFmt.attribute("numFmtId");
                if (!id)
                    continue;
                _customNumFormats[integerOrFail(
                    id.value(), "The numFmtId of a number format in '" + path + "'")] =
                    textOrNull(numFmt.attribute("formatCode"));
            }
        }
        // Indexed colour palette.
        const pugi::xml_node indexedColors = xml::firstDescendant(document, "indexedColors");
        if (indexedColors) {
            for (const pugi::xml_node &rgbColor : xml::children(indexedColors, "rgbColor"))
                _indexedColors.push_back(textOrNull(rgbColor.attribute("rgb")));
        }
    }
    if (_indexedColors.size() < 64) {
        std::vector<std::string> palette(std::begin(kDefaultPalette), std::end(kDefaultPalette));
        if (!_indexedColors.empty())
            palette.insert(palette.end(), _indexedColors.begin(), _indexedColors.end());
        _indexedColors = std::move(palette);
    }

    if (bytes) {
        // Background entries of the pattern fills.
        for (const pugi::xml_node &patternFill : xml::descendants(document, "patternFill")) {
            if (!patternFill.first_child()) {
                _fillBackgrounds.push_back(textOrNull(patternFill.attribute("patternType")));
                continue;
            }
            for (const pugi::xml_node &bgColor : xml::children(patternFill, "bgColor")) {
                const std::string rgb = textOrNull(bgColor.attribute("rgb"));
                const std::string indexed = textOrNull(bgColor.attribute("indexed"));
                if (rgb != "null" || indexed == "null") {
                    _fillBackgrounds.push_back(rgb);
                    continue;
                }
                const auto index = text::parseInteger(indexed);
                if (index && *index >= 0
                    && static_cast<std::uint64_t>(*index) < _indexedColors.size())
                    _fillBackgrounds.push_back(_indexedColors[static_cast<std::size_t>(*index)]);
                else
                    _fillBackgrounds.push_back(indexed);
            }
        }
        // One cell style per cell format, when the part has cell style formats.
        if (xml::firstDescendant(document, "cellStyleXfs")) {
            const pugi::xml_node cellXfs = xml::firstDescendant(document, "cellXfs");
            for (const pugi::xml_node &xf : xml::children(cellXfs, "xf")) {
                std::int64_t fill = 0;
                if (const pugi::xml_attribute fillId = xf.attribute("fillId")) {
                    const std::string_view trimmed = text::trim(fillId.value());
                    if (const auto number = text::parseInteger(trimmed))
                        fill = *number;
                    else
                        fill = text::toLowerAscii(trimmed) == "true" ? 1 : 0;
                }
                if (fill < 0)
                    throw SpreadsheetError("The fillId '"
                        + std::string(xf.attribute("fillId").value()) + "' of a cell format in '"
                        + path + "' is negative");
                const auto index = static_cast<std::uint64_t>(fill);
                std::string background = index < _fillBackgrounds.size()
                    ? _fillBackgrounds[static_cast<std::size_t>(index)]
                    : index < _indexedColors.size()
                    ? _indexedColors[static_cast<std::size_t>(index)]
                    : std::string("FFFFFFFF");
                if (background == "none" || background.empty() || text::isInteger(background))
                    background = "FFFFFFFF";
                _cellStyleDefinitions.push_back(
                    std::make_unique<CellStyle>("FF000000", std::move(background)));
            }
        }
    }

    // How each cell format shows a number, decided once here rather than for every cell.
    m_displays.reserve(_numFormats.size());
    for (const std::int64_t id : _numFormats) {
        NumberDisplay display = displayById(id);
        const auto custom = _customNumFormats.find(id);
        if (custom != _customNumFormats.end()) {
            const std::string &code = custom->second;
            if (code == "General")
                display = NumberDisplay::Number;
            else if (code == "0.0")
                display = NumberDisplay::WholeOrFraction;
            else if (code == "@")
                display = NumberDisplay::Text;
            else if (code == "dd/mm/yy" || code == "dd/mm/yyyy")
                display = NumberDisplay::Date;
            else if (isTimeCode(code))
                display = NumberDisplay::Time;
            else if (code.find("#0") != std::string::npos)
                display = NumberDisplay::Number;
        }
        m_displays.push_back(display);
    }
}

namespace {

// A shared string of the plainest form, <si><t>TEXT</t></si> (the t may say
// xml:space="preserve"), with TEXT free of '<', '&' and carriage returns: its text and the length
// of the element. Anything else is left to the scanner, which takes it the same way.
struct PlainSharedString
{
    std::string_view text;
    std::size_t length;
};

std::optional<PlainSharedString> plainSharedString(std::string_view bytes)
{
    constexpr std::string_view kOpen = "<si><t>";
    constexpr std::string_view kOpenPreserve = "<si><t xml:space=\"preserve\">";
    constexpr std::string_view kClose = "</t></si>";
    std::size_t start = 0;
    if (bytes.starts_with(kOpen))
        start = kOpen.size();
    else if (bytes.starts_with(kOpenPreserve))
        start = kOpenPreserve.size();
    else
        return std::nullopt;
    std::size_t end = start;
    while (end < bytes.size() && bytes[end] != '<' && bytes[end] != '&' && bytes[end] != '\r')
        ++end;
    if (bytes.substr(end, kClose.size()) != kClose)
        return std::nullopt;
    return PlainSharedString { bytes.substr(start, end - start), end + kClose.size() };
}

} // namespace

void XlsxDecoder::_parseSharedStrings(
    ZipArchive &archive, const std::string &path, SharedStringsLoad *load)
{
    auto stream = archive.openAhead(path, limits::kMaxStreamedPartBytes);
    if (!stream)
        return;
    // Room for the texts that a part of its size holds, guessed as for a worksheet's cells (the
    // texts are seldom longer than the part).
    if (const auto size = archive.declaredSize(path)) {
        const auto guess = static_cast<std::size_t>(std::min<std::uint64_t>(*size, kMaxSizeGuess));
        _sharedStrings->reserve(guess / 24, guess);
    }
    // Read in pieces like a worksheet: a workbook of many distinct texts has a large table.
    XmlScanner scanner(
        [&stream](char *buffer, std::size_t size) { return stream->read(buffer, size); }, path);

    // Every si at any depth gives one entry: the texts of the t elements inside it, in the
    // order in which they start. Open si and t elements are kept on stacks, so that nesting,
    // however odd, keeps that order.
    struct Open
    {
        std::size_t depth;
        std::size_t index; // si: first piece and entry; t: its piece
        std::size_t entry;
    };

    std::vector<Open> openSi;
    std::vector<Open> openT;
    std::vector<std::string> pieces;
    // Entries of the outermost open si and of those nested in it, numbered from the pool's size
    // when it started; they enter the pool, in order, once it ends.
    std::vector<std::string> pending;
    for (;;) {
        // The plainest entry is taken straight from the bytes.
        if (openSi.empty()) {
            if (const auto plain = plainSharedString(scanner.leafBytes())) {
                _sharedStrings->add(plain->text);
                scanner.skipLeaf(plain->length, 2);
                if (load && (_sharedStrings->size() & 1023) == 0)
                    load->publish(_sharedStrings->size());
                continue;
            }
        }
        // An entry of the usual form, <si><t>text</t></si>, is taken whole: its t children give
        // its text and any si children follow it as entries of their own (without text).
        if (openSi.empty() && scanner.tryLeafElement()) {
            const bool entry = scanner.name() == "si";
            if (entry)
                pending.emplace_back();
            for (std::size_t i = 0; i < scanner.childCount(); ++i) {
                const std::string_view child = scanner.childName(i);
                if (entry && child == "t")
                    pending.front() += scanner.childText(i);
                else if (child == "si")
                    pending.emplace_back();
            }
            for (const std::string &text : pending)
                _sharedStrings->add(text);
            pending.clear();
            if (load && (_sharedStrings->size() & 1023) == 0)
                load->publish(_sharedStrings->size());
            continue;
        }
        const XmlScanner::Event event = scanner.next();
        if (event == XmlScanner::Event::End)
            break;
        const std::size_t depth = scanner.depth();
        if (event == XmlScanner::Event::StartElement) {
            if (scanner.name() == "si") {
                openSi.push_back({ depth, pieces.size(), pending.size() });
                pending.emplace_back();
            } else if (!openSi.empty() && scanner.name() == "t") {
                openT.push_back({ depth, pieces.size(), 0 });
                pieces.emplace_back();
            }
        } else if (event == XmlScanner::Event::Text) {
            if (!openT.empty() && openT.back().depth == depth)
                pieces[openT.back().index] += scanner.text();
        } else if (event == XmlScanner::Event::EndElement) {
            if (!openT.empty() && openT.back().depth == depth + 1 && scanner.name() == "t") {
                openT.pop_back();
            } else if (!openSi.empty() && openSi.back().depth == depth + 1) {
                std::string &entry = pending[openSi.back().entry];
                for (std::size_t k = openSi.back().index; k < pieces.size(); ++k)
                    entry += pieces[k];
                openSi.pop_back();
                if (openSi.empty()) {
                    for (const std::string &text : pending)
                        _sharedStrings->add(text);
                    pending.clear();
                    pieces.clear();
                    if (load)
                        load->publish(_sharedStrings->size());
                }
            }
        }
    }
    // An si still open at the end cannot be: the scanner refuses unclosed elements.
}

void XlsxDecoder::_parseContent()
{
    pugi::xml_document document;
    const std::string path = "xl/workbook.xml";
    const auto bytes = readPart(*_archive, path, document);
    if (!bytes)
        throw SpreadsheetError("The workbook has no part 'xl/workbook.xml'");
    for (const pugi::xml_node &sheet : xml::descendants(document, "sheet")) {
        const pugi::xml_attribute nameAttribute = sheet.attribute("name");
        if (!nameAttribute)
            throw SpreadsheetError("A sheet in '" + path + "' has no name");
        const std::string name(text::trim(nameAttribute.value()));
        const pugi::xml_attribute id = xml::attributeNs(sheet, kRelationshipsNamespace, "id");
        const auto target = id ? _worksheetTargets.find(id.value()) : _worksheetTargets.end();
        if (target == _worksheetTargets.end())
            throw SpreadsheetError("The sheet '" + name + "' has no worksheet relationship"
                + (id ? " '" + std::string(id.value()) + "'" : std::string()));
        _parseTable(name, target->second);
    }
}

NumberDisplay XlsxDecoder::numberDisplay(std::int64_t styleIndex) const
{
    return m_displays[static_cast<std::size_t>(styleIndex)];
}

namespace {

// What one c element carried: its attributes and the texts of its first v child and of its first
// t descendant, as views.
struct CellFields
{
    std::optional<std::string_view> reference;
    std::optional<std::string_view> type;
    std::optional<std::string_view> style;
    bool hasChildren = false;
    std::optional<std::string_view> value;
    std::optional<std::string_view> inlineText;
};

// The same, collected while the element streams past node by node.
struct StreamedCell
{
    bool hasReference = false;
    std::string reference;
    bool hasType = false;
    std::string type;
    bool hasStyle = false;
    std::string style;
    bool hasChildren = false;
    bool hasValue = false;
    std::string value;
    bool hasInline = false;
    std::string inlineText;

    void clear()
    {
        hasReference = hasType = hasStyle = hasChildren = hasValue = hasInline = false;
        reference.clear();
        type.clear();
        style.clear();
        value.clear();
        inlineText.clear();
    }

    CellFields fields() const
    {
        CellFields fields;
        if (hasReference)
            fields.reference = reference;
        if (hasType)
            fields.type = type;
        if (hasStyle)
            fields.style = style;
        fields.hasChildren = hasChildren;
        if (hasValue)
            fields.value = value;
        if (hasInline)
            fields.inlineText = inlineText;
        return fields;
    }
};

// The length of the number's text where it is the start of the raw text itself: an integer of up
// to 18 digits without leading zeros ("-0" aside), or a decimal of up to 15 significant digits
// without leading zeros between 1e-6 and 1e15, which reads back as the same shortest form once
// the zeros that end its fraction are dropped. npos where the text must be worked out.
std::size_t plainNumberLength(std::string_view raw)
{
    constexpr std::size_t kWorkOut = std::string_view::npos;
    std::size_t i = 0;
    const bool negative = !raw.empty() && raw[0] == '-';
    if (negative)
        ++i;
    const std::size_t intStart = i;
    while (i < raw.size() && raw[i] >= '0' && raw[i] <= '9')
        ++i;
    const std::size_t intDigits = i - intStart;
    if (intDigits == 0 || (intDigits > 1 && raw[intStart] == '0'))
        return kWorkOut;
    const bool zero = intDigits == 1 && raw[intStart] == '0';
    if (i == raw.size())
        return intDigits <= 18 && !(negative && zero) ? raw.size() : kWorkOut;
    if (raw[i] != '.')
        return kWorkOut;
    ++i;
    const std::size_t fracStart = i;
    while (i < raw.size() && raw[i] >= '0' && raw[i] <= '9')
        ++i;
    if (i != raw.size())
        return kWorkOut;
    // The point stops the loop: a fraction of zeros only ends at fracStart.
    std::size_t end = raw.size();
    while (raw[end - 1] == '0')
        --end;
    if (end == fracStart)
        return kWorkOut;
    const std::size_t fracDigits = end - fracStart;
    if (!zero)
        return intDigits + fracDigits <= 15 ? end : kWorkOut;
    std::size_t leadingZeros = 0;
    while (raw[fracStart + leadingZeros] == '0')
        ++leadingZeros;
    return leadingZeros <= 5 && fracDigits - leadingZeros <= 15 ? end : kWorkOut;
}

} // namespace

std::optional<std::string_view> numberCellText(std::string_view raw, std::string &scratch)
{
    if (const std::size_t length = plainNumberLength(raw); length != std::string_view::npos)
        return raw.substr(0, length);
    if (const auto integer = text::parseInteger(raw))
        scratch = std::to_string(*integer);
    else if (const auto number = text::parseDouble(raw))
        scratch = text::formatDouble(*number);
    else
        return std::nullopt;
    return std::string_view(scratch);
}

namespace {

// Takes a worksheet's cells and row ends straight from its scanning, in document order. The views
// of a call are valid during it only.
class WorksheetSink
{
public:
    virtual void cell(const CellFields &cell) = 0;
    virtual void rowEnd(bool hasNumber, std::string_view number) = 0;

protected:
    ~WorksheetSink() = default;
};

// Scans a worksheet part and hands each cell and row end to a sink as it meets them. Throws
// SpreadsheetError for a part that is not a well-formed worksheet.
class WorksheetScan
{
public:
    WorksheetScan(ZipArchive::Reader &stream, const std::string &path, const std::string &name)
        : m_scanner(
            [&stream](char *buffer, std::size_t size) { return stream.read(buffer, size); }, path)
        , m_path(path)
        , m_name(name)
    { }

    // Scans the whole part, handing its cells and row ends to sink as it goes; what the sink
    // throws ends the scan.
    void run(WorksheetSink &sink)
    {
        m_sink = &sink;
        while (!m_done)
            step();
        m_sink = nullptr;
    }

private:
    void putCell(const CellFields &cell) { m_sink->cell(cell); }

    void putRowEnd() { m_sink->rowEnd(m_rowHasNumber, m_rowNumber); }

    // A cell of the plainest form taken straight from the bytes:
    //   <c ATTRS/>  <c ATTRS></c>  <c ATTRS><v>TEXT</v></c>
    // where ATTRS are r, s and t, each at most once, in any order, each after one blank and
    // quoted with '"', values and TEXT without '<', '&' or line ends and values without tabs.
    // Anything else is left to the scanner, which takes it the same way, faults included.
    bool tryPlainCell()
    {
        const std::string_view bytes = m_scanner.leafBytes();
        const char *const begin = bytes.data();
        const char *const end = begin + bytes.size();
        if (bytes.size() < 4 || begin[0] != '<' || begin[1] != 'c')
            return false;
        CellFields &cell = m_leaf;
        std::optional<std::string_view> fields[3]; // r, s, t
        const char *p = begin + 2;
        bool selfClosing = false;
        for (;;) {
            if (p >= end)
                return false;
            if (*p == '>') {
                ++p;
                break;
            }
            if (*p == '/') {
                if (end - p < 2 || p[1] != '>')
                    return false;
                p += 2;
                selfClosing = true;
                break;
            }
            if (*p != ' ' || end - p < 5 || p[2] != '=' || p[3] != '"')
                return false;
            const int field = p[1] == 'r' ? 0 : p[1] == 's' ? 1 : p[1] == 't' ? 2 : -1;
            if (field < 0 || fields[field])
                return false;
            const char *const value = p + 4;
            const char *q = value;
            q = findStop<'"', '<', '&', '\t', '\n', '\r'>(q, end);
            if (q >= end || *q != '"')
                return false;
            fields[field] = std::string_view(value, static_cast<std::size_t>(q - value));
            p = q + 1;
        }
        std::optional<std::string_view> text;
        if (!selfClosing) {
            if (end - p >= 4 && p[0] == '<' && p[1] == '/' && p[2] == 'c' && p[3] == '>') {
                p += 4;
            } else if (end - p >= 3 && p[0] == '<' && p[1] == 'v' && p[2] == '>') {
                const char *const start = p + 3;
                const char *q = start;
                q = findStop<'<', '&', '\r'>(q, end);
                if (end - q < 8 || std::memcmp(q, "</v></c>", 8) != 0)
                    return false;
                text = std::string_view(start, static_cast<std::size_t>(q - start));
                p = q + 8;
            } else {
                return false;
            }
        }
        cell.reference = fields[0];
        cell.style = fields[1];
        cell.type = fields[2];
        cell.hasChildren = text.has_value();
        cell.value = text;
        cell.inlineText.reset();
        putCell(cell);
        m_scanner.skipLeaf(static_cast<std::size_t>(p - begin), 1);
        return true;
    }

    // The first of the bytes Stops at or after q and before end, or end. On the plain-cell path
    // they end an attribute value or a value's text, or make the path give up. Sixteen bytes are
    // tested at once where the processor can: the values are short, and a loop's end is hard to
    // predict.
    template <char... Stops> static const char *findStop(const char *q, const char *end)
    {
#if defined(__SSE2__)
        while (end - q >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q));
            __m128i hits = _mm_setzero_si128();
            ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(Stops)))), ...);
            const int mask = _mm_movemask_epi8(hits);
            if (mask != 0)
                return q + __builtin_ctz(static_cast<unsigned>(mask));
            q += 16;
        }
#endif
        while (q < end && ((*q != Stops) && ...))
            ++q;
        return q;
    }

    // One node, or one cell taken whole.
    void step()
    {
        // A cell of the usual compact form is taken whole.
        if (m_inRow && !m_inCell && m_scanner.depth() == 3 && tryPlainCell())
            return;
        if (m_inRow && !m_inCell && m_scanner.depth() == 3 && m_scanner.tryLeafElement()) {
            const std::string_view element = m_scanner.name();
            if (element.size() != 1 || element[0] != 'c')
                return;
            // Reset field by field: clearing the whole struct costs more than the cell's scan.
            CellFields &leaf = m_leaf;
            leaf.reference.reset();
            leaf.type.reset();
            leaf.style.reset();
            leaf.value.reset();
            leaf.inlineText.reset();
            for (std::size_t i = 0; i < m_scanner.attributeCount(); ++i) {
                const std::string_view attribute = m_scanner.attributeName(i);
                if (attribute.size() != 1)
                    continue;
                if (attribute[0] == 'r')
                    leaf.reference = m_scanner.attributeValue(i);
                else if (attribute[0] == 't')
                    leaf.type = m_scanner.attributeValue(i);
                else if (attribute[0] == 's')
                    leaf.style = m_scanner.attributeValue(i);
            }
            leaf.hasChildren = m_scanner.childCount() > 0;
            for (std::size_t i = 0; i < m_scanner.childCount(); ++i) {
                const std::string_view child = m_scanner.childName(i);
                if (child.size() != 1)
                    continue;
                if (!leaf.value && child[0] == 'v')
                    leaf.value = m_scanner.childText(i);
                else if (!leaf.inlineText && child[0] == 't')
                    leaf.inlineText = m_scanner.childText(i);
            }
            putCell(leaf);
            return;
        }
        const XmlScanner::Event event = m_scanner.next();
        if (event == XmlScanner::Event::End) {
            if (!m_sheetDataSeen)
                throw SpreadsheetError("The worksheet part '" + m_path + "' of the sheet '" + m_name
                    + "' has no sheetData element");
            m_done = true;
            return;
        }
        const std::size_t depth = m_scanner.depth();
        if (m_inCell && (event != XmlScanner::Event::EndElement || depth >= 4)) {
            // Inside a c element: any node is a child node of it (or of one of them).
            m_cell.hasChildren = true;
            if (event == XmlScanner::Event::StartElement) {
                if (depth == 5 && !m_cell.hasValue && m_scanner.name() == "v") {
                    m_cell.hasValue = true;
                    m_valueDepth = depth;
                }
                if (!m_cell.hasInline && m_scanner.name() == "t") {
                    m_cell.hasInline = true;
                    m_inlineDepth = depth;
                }
            } else if (event == XmlScanner::Event::Text) {
                if (m_valueDepth != 0 && depth == m_valueDepth)
                    m_cell.value += m_scanner.text();
                if (m_inlineDepth != 0 && depth == m_inlineDepth)
                    m_cell.inlineText += m_scanner.text();
            } else if (event == XmlScanner::Event::EndElement) {
                if (m_valueDepth != 0 && depth + 1 == m_valueDepth)
                    m_valueDepth = 0;
                if (m_inlineDepth != 0 && depth + 1 == m_inlineDepth)
                    m_inlineDepth = 0;
            }
            return;
        }
        if (event == XmlScanner::Event::StartElement) {
            if (!m_rootChecked) {
                m_rootChecked = true;
                if (m_scanner.name() != "worksheet")
                    throw SpreadsheetError("The worksheet part '" + m_path + "' of the sheet '"
                        + m_name + "' has no worksheet element");
                return;
            }
            if (depth == 2 && !m_sheetDataSeen && m_scanner.name() == "sheetData") {
                m_sheetDataSeen = true;
                m_inSheetData = true;
            } else if (depth == 3 && m_inSheetData && m_scanner.name() == "row") {
                m_inRow = true;
                const auto r = m_scanner.attribute("r");
                m_rowHasNumber = r.has_value();
                m_rowNumber.assign(r.value_or(std::string_view()));
            } else if (depth == 4 && m_inRow && m_scanner.name() == "c") {
                m_inCell = true;
                m_cell.clear();
                if (const auto r = m_scanner.attribute("r")) {
                    m_cell.hasReference = true;
                    m_cell.reference.assign(*r);
                }
                if (const auto t = m_scanner.attribute("t")) {
                    m_cell.hasType = true;
                    m_cell.type.assign(*t);
                }
                if (const auto st = m_scanner.attribute("s")) {
                    m_cell.hasStyle = true;
                    m_cell.style.assign(*st);
                }
            }
        } else if (event == XmlScanner::Event::EndElement) {
            if (m_inCell && depth == 3) {
                m_inCell = false;
                m_valueDepth = m_inlineDepth = 0;
                putCell(m_cell.fields());
            } else if (m_inRow && depth == 2) {
                m_inRow = false;
                putRowEnd();
            } else if (m_inSheetData && depth == 1) {
                m_inSheetData = false;
            }
        }
    }

    XmlScanner m_scanner;
    std::string m_path;
    std::string m_name;
    WorksheetSink *m_sink = nullptr; // during run()
    bool m_done = false;

    // Depths: 1 worksheet, 2 sheetData, 3 row, 4 c, 5 and more inside the cell.
    bool m_sheetDataSeen = false;
    bool m_inSheetData = false;
    bool m_inRow = false;
    bool m_inCell = false;
    bool m_rootChecked = false;
    std::size_t m_valueDepth = 0; // depth of the first v while it is open
    std::size_t m_inlineDepth = 0; // depth of the first t while it is open
    bool m_rowHasNumber = false;
    std::string m_rowNumber;
    StreamedCell m_cell;
    CellFields m_leaf;
};

// A sink that hands the cells and row ends to the decoding's own two functions.
template <typename Cell, typename Row> class DirectSink final : public WorksheetSink
{
public:
    DirectSink(Cell &cell, Row &row)
        : m_cell(cell)
        , m_row(row)
    { }

    void cell(const CellFields &cell) override { m_cell(cell); }

    void rowEnd(bool hasNumber, std::string_view number) override { m_row(hasNumber, number); }

private:
    Cell &m_cell;
    Row &m_row;
};

} // namespace

void XlsxDecoder::_parseTable(const std::string &name, const std::string &target)
{
    SpreadsheetTable &table = newTable(name);
    SheetCells &cells = *table.cells;
    cells.setSharedTexts(_sharedStrings);
    const std::string path =
        !target.empty() && target.front() == '/' ? target.substr(1) : "xl/" + target;
    auto stream = _archive->openAhead(path, limits::kMaxStreamedPartBytes);
    if (!stream)
        throw SpreadsheetError(
            "The worksheet part '" + path + "' of the sheet '" + name + "' is missing");
    const std::string where = "the sheet '" + name + "' ('" + path + "')";
    // Room for about twice the cells that a part of its size holds in the usual forms (some 30
    // bytes of XML a cell), so that the sheet's arrays seldom grow by copying: on some machines
    // touching fresh memory costs more than reading the cells.
    if (const auto size = _archive->declaredSize(path)) {
        const auto guess = static_cast<std::size_t>(std::min<std::uint64_t>(*size, kMaxSizeGuess));
        cells.reserve(guess / 16, guess / 4, guess / 64, guess / 512);
    }
    WorksheetScan scan(*stream, path, name);

    bool rowHasValue = false;
    std::string scratch;
    std::optional<std::int64_t> dateEpochUtc;
    std::optional<std::int64_t> timeEpochUtc;
    // The palette entry of each cell format, found once per table.
    std::vector<std::int64_t> paletteOfFormat(_cellStyleDefinitions.size(), -1);
    // Shared strings known to be read (all of them unless they are still loading).
    std::uint64_t sharedStringsRead = m_sharedStringsLoad ? 0 : _sharedStrings->size();

    auto finishCell = [&](const CellFields &cell) {
        auto cellWhere = [&]() {
            return "the cell '" + std::string(cell.reference.value_or(std::string_view())) + "' of "
                + where;
        };
        if (!cell.reference)
            throw SpreadsheetError("A cell without a reference (r) in " + where);
        std::int64_t column = usualCellColumn(*cell.reference);
        if (column == 0) {
            try {
                column = cellCoordsFromCellId(*cell.reference).first;
            } catch (const SpreadsheetError &error) {
                throw SpreadsheetError(std::string(error.what()) + " in " + where);
            }
        }
        const std::size_t length = cells.openRowCells();
        if (static_cast<std::int64_t>(length) < column - 1) {
            const std::uint64_t gap = static_cast<std::uint64_t>(column - 1) - length;
            chargeCells(gap, cellWhere);
            cells.addEmpty(static_cast<std::size_t>(gap));
            cells.addStyle(0, static_cast<std::size_t>(gap));
        }
        if (!cell.hasChildren)
            return;

        auto requireValue = [&]() -> std::string_view {
            if (!cell.value)
                throw SpreadsheetError("The cell '" + std::string(*cell.reference) + "' of " + where
                    + " has no value (v)");
            return *cell.value;
        };
        std::int64_t styleIndex = -1;
        if (cell.style) {
            styleIndex =
                integerOrFail(*cell.style, [&] { return "The style index of " + cellWhere(); });
        }
        // One-letter types compared without a call.
        const char kind = cell.type && cell.type->size() == 1 ? cell.type->front() : '\0';
        if (kind == 's') {
            const std::string_view raw = requireValue();
            const std::optional<std::int64_t> index = text::parseInteger(raw);
            if (index && *index >= 0 && static_cast<std::uint64_t>(*index) >= sharedStringsRead
                && m_sharedStringsLoad)
                sharedStringsRead =
                    m_sharedStringsLoad->waitBeyond(static_cast<std::uint64_t>(*index));
            if (!index || *index < 0 || static_cast<std::uint64_t>(*index) >= sharedStringsRead)
                throw SpreadsheetError("The shared string index '" + std::string(raw) + "' of "
                    + cellWhere() + " is out of range (" + std::to_string(sharedStringsRead)
                    + " shared strings)");
            cells.addShared(static_cast<std::uint32_t>(*index));
        } else if (kind == 'b') {
            cells.addPlainText(requireValue() == "1" ? "true" : "false");
        } else if (kind == 'e' || (cell.type && *cell.type == "str")) {
            cells.addText(requireValue());
        } else if (cell.type && *cell.type == "inlineStr") {
            if (!cell.inlineText)
                throw SpreadsheetError("The inline string cell '" + std::string(*cell.reference)
                    + "' of " + where + " has no text (t)");
            cells.addText(*cell.inlineText);
        } else {
            const std::string_view raw = requireValue();
            NumberDisplay display = NumberDisplay::Number;
            if (cell.style) {
                if (styleIndex < 0 || static_cast<std::uint64_t>(styleIndex) >= _numFormats.size())
                    throw SpreadsheetError("The style index '" + std::string(*cell.style) + "' of "
                        + cellWhere() + " has no cell format (" + std::to_string(_numFormats.size())
                        + " cell formats)");
                display = numberDisplay(styleIndex);
            }
            switch (display) {
            case NumberDisplay::Number: {
                const auto shown = numberCellText(raw, scratch);
                if (!shown)
                    throw SpreadsheetError("The value '" + std::string(raw) + "' of " + cellWhere()
                        + " is not a number");
                cells.addPlainText(*shown);
                break;
            }
            case NumberDisplay::WholeOrFraction: {
                const auto number = text::parseDouble(raw);
                if (!number)
                    throw SpreadsheetError("The value '" + std::string(raw) + "' of " + cellWhere()
                        + " is not a number");
                std::string form = text::formatDouble(*number);
                if (form.size() >= 2 && form.compare(form.size() - 2, 2, ".0") == 0)
                    form.resize(form.rfind('.'));
                cells.addPlainText(form);
                break;
            }
            case NumberDisplay::Text:
                cells.addText(raw);
                break;
            case NumberDisplay::Date:
                cells.addPlainText(dateText(raw, cellWhere, dateEpochUtc));
                break;
            case NumberDisplay::Time:
                cells.addPlainText(timeText(raw, cellWhere, timeEpochUtc));
                break;
            }
        }
        chargeCells(1, cellWhere);
        rowHasValue = true;

        // The cell's style entry; a cell format without a cell style adds none.
        if (styleIndex < 0) {
            cells.addStyle(0);
        } else if (static_cast<std::uint64_t>(styleIndex) < _cellStyleDefinitions.size()) {
            std::int64_t &entry = paletteOfFormat[static_cast<std::size_t>(styleIndex)];
            if (entry < 0)
                entry = paletteEntryOf(
                    table, _cellStyleDefinitions[static_cast<std::size_t>(styleIndex)].get());
            cells.addStyle(static_cast<std::uint32_t>(entry));
        }

        _countFilledColumn(table, cells.openRowCells(), true);
    };

    auto finishRow = [&](bool rowHasNumber, std::string_view rowNumberText) {
        if (!rowHasNumber)
            throw SpreadsheetError("A row without a number (r) in " + where);
        const std::int64_t number =
            integerOrFail(rowNumberText, [&] { return "The row number of a row in " + where; });
        if (rowHasValue && number - 1 > 0
            && cells.rowCount() < static_cast<std::uint64_t>(number - 1)) {
            const std::uint64_t gap = static_cast<std::uint64_t>(number - 1) - cells.rowCount();
            chargeCells(gap, [&] { return "row " + std::string(rowNumberText) + " of " + where; });
            cells.insertEmptyRows(static_cast<std::size_t>(gap));
        }
        chargeCells(1, [&] { return "row " + std::string(rowNumberText) + " of " + where; });
        if (rowHasValue)
            cells.endRow();
        else
            cells.endRowEmpty();
        _countFilledRow(table, rowHasValue);
        rowHasValue = false;
    };

    DirectSink sink(finishCell, finishRow);
    scan.run(sink);
    _normalizeTable(table, name);
}

} // namespace qv
