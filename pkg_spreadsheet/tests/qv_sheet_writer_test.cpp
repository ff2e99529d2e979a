#include "qv_sheet_cells_p.h"

#include <pkg_spreadsheet/qv_sheet.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ios>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <thread>

namespace {

constexpr std::size_t kRows = 120000;
constexpr std::size_t kColumns = 10;
constexpr std::size_t kHugeCell = 3 << 20;

// A sheet of over a million cells. Each row starts with its number and differs in length from its
// neighbours, so that a row written out of order, twice or not at all shows; there are empty
// cells, empty rows and rows shorter than the sheet. Cells of 3 MB, longer than a piece of the
// writer, sit near the start and in the middle of the sheet.
std::unique_ptr<qv::Sheet> makeLargeSheet()
{
    auto pool = std::make_shared<qv::TextPool>();
    for (const char *text : { "alpha", "beta gamma", "\xC3\xA9t\xC3\xA9", "d",
             "a longer shared text of some length" }) {
        pool->add(text);
    }
    auto cells = std::make_shared<qv::SheetCells>();
    cells->setSharedTexts(pool);
    for (std::size_t row = 0; row < kRows; ++row) {
        if (row % 1000 == 500) {
            cells->endRow();
            continue;
        }
        const bool huge = row == 818 || row == 819 || row == 1637 || row == 60001;
        cells->addText((row == 819 ? std::string(kHugeCell, 'h') : "") + "r" + std::to_string(row));
        const std::size_t width = row % 7 == 3 ? 4 : kColumns - 1;
        for (std::size_t column = 1; column < width; ++column) {
            if ((row + column) % 4 == 0) {
                cells->addEmpty(1);
            } else {
                cells->addShared(static_cast<std::uint32_t>((row * 3 + column) % 5));
            }
        }
        if (width == kColumns - 1) {
            cells->addText(std::string(row % 41, 'x') + (huge ? std::string(kHugeCell, 'y') : ""));
        }
        cells->endRow();
    }
    return std::make_unique<qv::Sheet>(std::move(cells), kRows, kColumns);
}

// Where two long texts first differ (npos when equal), so a failure does not print megabytes.
std::size_t firstDifference(const std::string &a, const std::string &b)
{
    const auto [left, right] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (left == a.end() && right == b.end()) {
        return std::string::npos;
    }
    return static_cast<std::size_t>(left - a.begin());
}

// Cells longer than a piece of the writer are spread over pieces; the sheet is only read
// while it is written, so two writers may share it.
TEST(SheetWriter, WritesALargeSheetWithHugeCellsExactlyAlsoFromTwoThreads)
{
    const auto sheet = makeLargeSheet();
    const std::string expected = sheet->toString();
    ASSERT_GT(expected.size(), 5 * kHugeCell);

    std::ostringstream first;
    std::ostringstream second;
    std::thread other([&] { sheet->writeTo(second); });
    sheet->writeTo(first);
    other.join();
    EXPECT_EQ(firstDifference(first.str(), expected), std::string::npos);
    EXPECT_EQ(firstDifference(second.str(), expected), std::string::npos);
}

// Takes the first limit bytes, then fails: by taking less or by throwing.
class FailingBuffer : public std::streambuf
{
public:
    FailingBuffer(std::size_t limit, bool throws)
        : m_limit(limit)
        , m_throws(throws)
    { }

    const std::string &taken() const { return m_taken; }

protected:
    std::streamsize xsputn(const char *text, std::streamsize count) override
    {
        const auto wanted = static_cast<std::size_t>(count);
        const std::size_t room = m_limit - m_taken.size();
        m_taken.append(text, std::min(wanted, room));
        if (m_throws && wanted > room) {
            throw std::runtime_error("the disk is full");
        }
        return static_cast<std::streamsize>(std::min(wanted, room));
    }

    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        const char byte = traits_type::to_char_type(c);
        return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
    }

private:
    std::size_t m_limit;
    bool m_throws;
    std::string m_taken;
};

// A stream that fails stops the writing, and what it took is the start of the text.
TEST(SheetWriter, StopsWhenTheStreamFails)
{
    static const struct
    {
        std::size_t limit;
        bool throws;
    } cases[] = {
        { 0, false },
        { 100, false },
        { 1 << 20, false }, // inside the first huge cell
        { 5 << 20, true },
        { 12 << 20, false },
    };

    const std::string expected = makeLargeSheet()->toString();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.limit) + (c.throws ? " throwing" : ""));
        auto sheet = makeLargeSheet();
        ASSERT_LT(c.limit, expected.size());
        FailingBuffer buffer(c.limit, c.throws);
        std::ostream out(&buffer);
        if (c.throws) {
            out.exceptions(std::ios_base::badbit);
            EXPECT_THROW(sheet->writeTo(out), std::runtime_error);
        } else {
            sheet->writeTo(out);
        }
        sheet.reset();
        EXPECT_TRUE(out.bad());
        EXPECT_EQ(buffer.taken().size(), c.limit);
        EXPECT_EQ(firstDifference(buffer.taken(), expected.substr(0, buffer.taken().size())),
            std::string::npos);
    }
}

} // namespace
