/*
 * Fills buffers far past their starting capacity, by single values, runs and blocks, and checks
 * them by recomputing each sampled value from its index. A lost or misplaced element shows up as a
 * wrong multiple.
 */
#include "qv_flat_buffer_p.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Growth, copies, moves and truncation keep every value.
TEST(FlatBuffer, KeepsItsValuesThroughGrowthCopiesAndMoves)
{
    qv::FlatBuffer<std::uint64_t> values;
    const std::uint64_t count = 6u << 20; // 48 MB
    for (std::uint64_t i = 0; i < count; ++i) {
        values.push_back(i * 3);
    }
    ASSERT_EQ(values.size(), count);
    // The odd step of 4093 lands at varying offsets within power-of-two blocks, without checking
    // all six million values.
    for (std::uint64_t i = 0; i < count; i += 4093) {
        ASSERT_EQ(values[i], i * 3);
    }
    EXPECT_EQ(values.back(), (count - 1) * 3);

    qv::FlatBuffer<std::uint64_t> copy = values;
    qv::FlatBuffer<std::uint64_t> moved = std::move(values);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(copy.size(), count);
    EXPECT_EQ(moved[count / 2], copy[count / 2]);
    // Keeps indexes 0 to 9, so the last kept value is 9 * 3 = 27; fill() then appends five sevens
    // at 10 to 14.
    moved.truncate(10);
    moved.fill(5, 7);
    ASSERT_EQ(moved.size(), 15u);
    EXPECT_EQ(moved[9], 27u);
    EXPECT_EQ(moved[14], 7u);
    // A moved-from buffer must accept a new value.
    values = std::move(copy);
    EXPECT_EQ(values.size(), count);

    qv::FlatBuffer<char> text;
    const std::string piece(1000, 'x');
    for (int i = 0; i < 30000; ++i) {
        text.append(piece.data(), piece.size());
    }
    EXPECT_EQ(text.size(), 30000u * 1000u);
    EXPECT_EQ(text[text.size() - 1], 'x');
}

// Capacity reserved ahead holds what is written into it, and growing past it keeps every value.
TEST(FlatBuffer, KeepsItsValuesThroughReservationsAndGrowthPastThem)
{
    for (const std::size_t reserved :
        { std::size_t(1000), std::size_t(100'000), std::size_t(1'000'000) }) {
        SCOPED_TRACE(reserved);
        qv::FlatBuffer<std::uint32_t> values;
        // Stored before reserve(), so the reservation has to carry over existing content; the
        // loops therefore start at 1.
        values.push_back(7);
        values.reserve(reserved);
        values.reserve(10); // never shrinks
        const std::size_t count = reserved * 3;
        for (std::size_t i = 1; i < count; ++i) {
            values.push_back(static_cast<std::uint32_t>(i * 5));
        }
        ASSERT_EQ(values.size(), count);
        EXPECT_EQ(values[0], 7u);
        for (std::size_t i = 1; i < count; i += 997) {
            ASSERT_EQ(values[i], i * 5);
        }
        EXPECT_EQ(values.back(), (count - 1) * 5);
    }
}

} // namespace
