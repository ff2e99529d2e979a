#include <pkg_core/qv_utf8_text.h>

namespace qv::utf8 {

namespace {

// Decodes the sequence at `i` and advances `i` past it; a byte that does not start a complete
// sequence is one code point of its own, U+FFFD, which is not white space.
char32_t nextCodePoint(std::string_view text, std::size_t &i)
{
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    const std::size_t length = lead < 0x80 ? 1
        : (lead >> 5) == 0x6               ? 2
        : (lead >> 4) == 0xE               ? 3
        : (lead >> 3) == 0x1E              ? 4
                                           : 0;
    if (length == 0 || i + length > text.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (next & 0x3F);
    }
    i += length;
    return c;
}

} // namespace

std::string_view trim(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        if (!isWhitespace(nextCodePoint(text, next))) {
            break;
        }
        begin = next;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // The last sequence starts at most three continuation bytes before the end; white space
        // is never longer than three bytes.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80
            && end - start < 4) {
            --start;
        }
        std::size_t at = start;
        if (!isWhitespace(nextCodePoint(text, at)) || at != end) {
            break;
        }
        end = start;
    }
    return text.substr(begin, end - begin);
}

void replaceAll(std::string &text, std::string_view from, std::string_view to)
{
    if (from.empty()) {
        return;
    }
    std::size_t pos = text.find(from);
    if (pos == std::string::npos) {
        return;
    }
    // One pass into a new text: replacing in place moves the tail once per occurrence.
    std::string out;
    out.reserve(text.size());
    std::size_t last = 0;
    while (pos != std::string::npos) {
        out.append(text, last, pos - last);
        out.append(to);
        last = pos + from.size();
        pos = text.find(from, last);
    }
    out.append(text, last, std::string::npos);
    text = std::move(out);
}

std::string fileName(std::string_view path)
{
    const char separator = path.find('\\') != std::string_view::npos ? '\\' : '/';
    const std::size_t pos = path.rfind(separator);
    return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

std::string fileExtension(std::string_view path)
{
    const std::string name = fileName(path);
    const std::size_t pos = name.rfind('.');
    if (pos == std::string::npos || pos + 1 == name.size()) {
        return {};
    }
    return name.substr(pos + 1);
}

} // namespace qv::utf8
