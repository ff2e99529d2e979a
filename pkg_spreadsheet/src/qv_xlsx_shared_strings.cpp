#include "qv_text_p.h"
#include "qv_xlsx_decoder_p.h"
#include "qv_xml_scanner_p.h"

#include <pkg_spreadsheet/qv_spreadsheet_error.h>

#include <algorithm>

namespace qv {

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
    if (bytes.starts_with(kOpen)) {
        start = kOpen.size();
    } else if (bytes.starts_with(kOpenPreserve)) {
        start = kOpenPreserve.size();
    } else {
        return std::nullopt;
    }
    std::size_t end = start;
    while (end < bytes.size() && bytes[end] != '<' && bytes[end] != '&' && bytes[end] != '\r') {
        ++end;
    }
    if (bytes.substr(end, kClose.size()) != kClose) {
        return std::nullopt;
    }
    return PlainSharedString { bytes.substr(start, end - start), end + kClose.size() };
}

} // namespace

void XlsxDecoder::_parseSharedStrings(
    ZipArchive &archive, const std::string &path, SharedStringsLoad *load)
{
    auto stream = archive.openAhead(path, limits::kMaxStreamedPartBytes);
    if (!stream) {
        return;
    }
    // Room for the texts that a part of its size holds, guessed as for a worksheet's cells (the
    // texts are seldom longer than the part).
    if (const auto size = archive.declaredSize(path)) {
        const auto guess =
            static_cast<std::size_t>(std::min<std::uint64_t>(*size, xlsx::kMaxSizeGuess));
        _sharedStrings->reserve(guess / 24, guess);
    }
    // Read in pieces like a worksheet: a workbook of many distinct texts has a large table.
    XmlScanner scanner(
        [&stream](char *buffer, std::size_t size) { return stream->read(buffer, size); }, path);
    scanner.setSourceChecks([&stream] { return stream->lastReadChecked(); });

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
    std::uint64_t gathered = 0;

    // A text longer than a cell may hold is refused where it is read: the cells that use it are
    // not known yet.
    auto refuse = [&](std::size_t number) {
        throw SpreadsheetError("The shared string " + std::to_string(number) + " of '" + path
            + "' is longer than " + std::to_string(limits::kMaxCellTextCharacters)
            + " characters; it is refused as unsafe");
    };
    auto add = [&](std::string_view text) {
        if (text::longerThan(text, limits::kMaxCellTextCharacters)) {
            refuse(_sharedStrings->size());
        }
        if (_sharedStrings->size() >= limits::kMaxSharedStrings) {
            throw SpreadsheetError("The part '" + path + "' holds more than "
                + std::to_string(limits::kMaxSharedStrings)
                + " shared strings; it is refused as unsafe");
        }
        _sharedStrings->add(text);
    };
    // A text gathered from several nodes, refused once its bytes are more than the most
    // characters allowed could take.
    auto checkGathered = [&](const std::string &text, std::size_t entry) {
        if (text.size() > 4 * limits::kMaxCellTextCharacters) {
            refuse(_sharedStrings->size() + entry);
        }
    };
    scanner.setLongTextHandler([&] {
        if (!openSi.empty()) {
            refuse(_sharedStrings->size() + openSi.back().entry);
        }
    });
    for (;;) {
        // The plainest entry is taken straight from the bytes.
        if (openSi.empty()) {
            if (const auto plain = plainSharedString(scanner.leafBytes())) {
                add(plain->text);
                scanner.skipLeaf(plain->length, 2);
                if (load && (_sharedStrings->size() & 1023) == 0) {
                    load->publish(_sharedStrings->size());
                }
                continue;
            }
        }
        // An entry of the usual form, <si><t>text</t></si>, is taken whole: its t children give
        // its text and any si children follow it as entries of their own (without text).
        if (openSi.empty() && scanner.tryLeafElement()) {
            const bool entry = scanner.name() == "si";
            if (entry) {
                pending.emplace_back();
            }
            for (std::size_t i = 0; i < scanner.childCount(); ++i) {
                const std::string_view child = scanner.childName(i);
                if (entry && child == "t") {
                    pending.front() += scanner.childText(i);
                    checkGathered(pending.front(), 0);
                } else if (child == "si") {
                    pending.emplace_back();
                }
            }
            for (const std::string &text : pending) {
                add(text);
            }
            pending.clear();
            if (load && (_sharedStrings->size() & 1023) == 0) {
                load->publish(_sharedStrings->size());
            }
            continue;
        }
        const XmlScanner::Event event = scanner.next();
        if (event == XmlScanner::Event::End) {
            break;
        }
        const std::size_t depth = scanner.depth();
        if (event == XmlScanner::Event::StartElement) {
            if (scanner.name() == "si") {
                if (openSi.empty()) {
                    gathered = 0;
                }
                openSi.push_back({ depth, pieces.size(), pending.size() });
                pending.emplace_back();
            } else if (!openSi.empty() && scanner.name() == "t") {
                openT.push_back({ depth, pieces.size(), 0 });
                pieces.emplace_back();
            }
        } else if (event == XmlScanner::Event::Text) {
            if (!openT.empty() && openT.back().depth == depth) {
                pieces[openT.back().index] += scanner.text();
                // All that the open entries gather, bounded together.
                gathered += scanner.text().size();
                if (gathered > 4 * limits::kMaxCellTextCharacters) {
                    refuse(_sharedStrings->size() + openSi.back().entry);
                }
            }
        } else if (event == XmlScanner::Event::EndElement) {
            if (!openT.empty() && openT.back().depth == depth + 1 && scanner.name() == "t") {
                openT.pop_back();
            } else if (!openSi.empty() && openSi.back().depth == depth + 1) {
                std::string &entry = pending[openSi.back().entry];
                for (std::size_t k = openSi.back().index; k < pieces.size(); ++k) {
                    entry += pieces[k];
                    checkGathered(entry, openSi.back().entry);
                }
                openSi.pop_back();
                if (openSi.empty()) {
                    for (const std::string &text : pending) {
                        add(text);
                    }
                    pending.clear();
                    pieces.clear();
                    if (load) {
                        load->publish(_sharedStrings->size());
                    }
                }
            }
        }
    }
    // An si still open at the end cannot be: the scanner refuses unclosed elements.
}

} // namespace qv
