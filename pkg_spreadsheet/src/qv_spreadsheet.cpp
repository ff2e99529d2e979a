/*
 * Loads a spreadsheet file into named sheets. The constructor only checks the extension;
 * readSync() does the reading and sends zipped workbooks to SpreadsheetDecoder and delimited text
 * to the CSV parsers. Both routes build their sheets completely before putSheet() stores the first
 * one in m_sheets, where the getters look them up. Refusals from decoding and cell parsing are
 * rethrown as SpreadsheetError with the file named, since callers have no other hint of the input.
 */
#include "qv_csv_p.h"
#include "qv_spreadsheet_decoder_p.h"
#include "qv_text_p.h"
#include "qv_zip_archive_p.h"

#include <pkg_spreadsheet/qv_spreadsheet.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace qv {

namespace {

const char *const kSupportedExtensions[] = { "xlsx", "xlsm", "ods", "csv", "tsv" };

std::string lowerExtension(const std::filesystem::path &file)
{
    return text::toLowerAscii(text::fileExtension(file.string()));
}

std::string readAllBytes(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        // errno is read right after the failed open, before another library call can overwrite it.
        throw SpreadsheetError("Cannot read file '" + file.string() + "': " + std::strerror(errno));
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    std::string bytes;
    // A stream that cannot be sized gives -1 here; the block is then skipped and the append below
    // reads the whole content.
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        in.read(bytes.data(), size);
        // A file that shrank since it was measured delivers fewer bytes; without this cut the text
        // would end in NUL bytes.
        bytes.resize(static_cast<std::size_t>(in.gcount()));
    }
    // Whatever a file that is still growing holds beyond the size read first.
    bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw SpreadsheetError("Cannot read file '" + file.string() + "': " + std::strerror(errno));
    }
    return bytes;
}

// The message of a refusal, naming the file unless it already does.
std::string namingFile(const std::filesystem::path &file, const std::string &message)
{
    const std::string named = "'" + file.string() + "'";
    // The quotes are part of the search, so a.csv is not taken as named by a message that mentions
    // 'data.csv'.
    if (message.find(named) != std::string::npos) {
        return message;
    }
    return "Cannot read the workbook " + named + ": " + message;
}

} // namespace

Spreadsheet::Spreadsheet(std::filesystem::path file)
    : m_file(std::move(file))
{
    const std::string extension = lowerExtension(m_file);
    const auto supported = getSupportedFileExtensions();
    if (std::find(supported.begin(), supported.end(), extension) == supported.end()) {
        throw SpreadsheetError("Unhandled format '." + extension + "'.");
    }
}

std::vector<std::string> Spreadsheet::getSupportedFileExtensions()
{
    return { std::begin(kSupportedExtensions), std::end(kSupportedExtensions) };
}

Spreadsheet &Spreadsheet::readSync()
{
    const std::string extension = lowerExtension(m_file);
    // Of the extensions the constructor admits, csv and tsv are left for the other branch.
    if (extension == "xlsx" || extension == "xlsm" || extension == "ods") {
        _parseWithSpreadsheetDecoder(m_file);
    } else {
        _parseWithCsv(m_file);
    }
    return *this;
}

void Spreadsheet::read(const std::function<void(Spreadsheet &)> &onRead,
    const std::function<void(std::exception_ptr)> &onError)
{
    // onRead is called outside the try block, so what it throws reaches the caller of read() and
    // not onError. Both callbacks run before read() returns.
    try {
        readSync();
    } catch (...) {
        onError(std::current_exception());
        return;
    }
    onRead(*this);
}

std::vector<std::string> Spreadsheet::getSheets() const
{
    return m_sheets.keys();
}

const Sheet &Spreadsheet::getSheet(const std::string &name) const
{
    const Sheet *sheet = m_sheets.find(name);
    // An unknown name gives the zero sheet instead of an error, so callers need no null check.
    return sheet ? *sheet : Sheet::zero();
}

const Sheet &Spreadsheet::getFirstSheet() const
{
    return m_sheets.empty() ? Sheet::zero() : m_sheets.begin()->second;
}

void Spreadsheet::putSheet(const std::string &name, Sheet sheet)
{
    m_sheets.set(name, std::move(sheet));
}

void Spreadsheet::_parseWithSpreadsheetDecoder(const std::filesystem::path &file)
{
    std::unique_ptr<SpreadsheetDecoder> decoder;
    try {
        decoder = SpreadsheetDecoder::decodeFile(file);
    } catch (const UnsupportedOperationError &) {
        // An unknown format keeps its own exception type and message, without the file's name.
        throw;
    } catch (const SpreadsheetError &error) {
        // The decoders name the part, sheet and cell; the log of a run names the input nowhere
        // else, so the file is named here, once for every refusal.
        throw SpreadsheetError(namingFile(file, error.what()));
    }
    // Every table is converted before any sheet is stored, so that a failure leaves the
    // spreadsheet as it was.
    std::vector<std::pair<std::string, Sheet>> sheets;
    for (auto &entry : decoder->tables()) {
        sheets.emplace_back(entry.first, SpreadsheetDecoder::toSheet(entry.second));
    }
    // The sheets own their cells by now, so the archive and the emptied tables can be released
    // before storing.
    decoder.reset();
    for (auto &entry : sheets) {
        putSheet(entry.first, std::move(entry.second));
    }
}

void Spreadsheet::_parseWithCsv(const std::filesystem::path &file)
{
    // The text of delimited text is about the file's bytes, bounded as a workbook's cells are.
    const auto refuseLarge = [&file] {
        throw SpreadsheetError("The file '" + file.string() + "' holds more than "
            + std::to_string(limits::kMaxSheetTextBytes >> 20)
            + " MB of text; it is refused as unsafe");
    };
    // A failure to get the size is not reported here; reading the file below gives the error. The
    // size test only spares loading a huge file, and the text is measured again after reading.
    std::error_code sizeError;
    const std::uintmax_t size = std::filesystem::file_size(file, sizeError);
    if (!sizeError && size > limits::kMaxSheetTextBytes) {
        refuseLarge();
    }
    std::vector<std::string> lines;
    {
        // The bytes live only in this block, so they are freed before parsing; lines holds copies.
        std::string bytes = readAllBytes(file);
        if (text::isValidUtf8(bytes)) {
            std::string_view content(bytes);
            if (content.size() >= 3 && content.substr(0, 3) == "\xEF\xBB\xBF") {
                // A byte order mark left in place would become part of the first cell's text.
                content.remove_prefix(3);
            }
            if (content.size() > limits::kMaxSheetTextBytes) {
                refuseLarge();
            }
            lines = splitLines(content);
        } else {
            // Each byte from 0x80 up becomes two, so text within the bound as a file can exceed it
            // once converted.
            bytes = text::latin1ToUtf8(bytes);
            if (bytes.size() > limits::kMaxSheetTextBytes) {
                refuseLarge();
            }
            lines = splitLines(bytes);
        }
    }

    std::vector<CSV::Row> rows;
    try {
        if (text::toLowerAscii(text::fileExtension(file.string())) == "tsv") {
            rows = CSV::tab().parseLines(lines);
        } else {
            auto needsAnotherTry = [](const std::vector<CSV::Row> &result) {
                // One cell in the first row suggests the wrong separator. For "a;b" the comma
                // gives one cell and the semicolon two, so the semicolon result stays. Later rows
                // are not considered.
                return result.empty() || result.front().size() == 1;
            };
            rows = CSV::comma().parseLines(lines, false);
            if (needsAnotherTry(rows)) {
                rows = CSV::semicolon().parseLines(lines, false);
                if (needsAnotherTry(rows)) {
                    // The tab result is kept whatever its shape, so a file with a single column
                    // ends up here.
                    rows = CSV::tab().parseLines(lines);
                }
            }
        }
    } catch (const CsvCellRefused &error) {
        throw SpreadsheetError(
            "Cannot read the file '" + file.string() + "': " + std::string(error.what()));
    }

    std::vector<Sheet::StyleRow> style;
    style.reserve(rows.size());
    for (const CSV::Row &row : rows) {
        // The style grid must match the rows cell for cell, and its sizes are taken before the
        // rows are moved away.
        style.emplace_back(row.size(), Style::defaultStyle());
    }
    putSheet("Sheet1", Sheet(std::move(rows), std::move(style)));
}

} // namespace qv
