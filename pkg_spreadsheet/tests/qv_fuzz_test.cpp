/*
 * Runs fuzzOne() over the seeds as they stand, then over 400 inputs made from them by small random
 * edits, and fails when a call returns false or lets an exception out. The seeds go first: one
 * that fails ends the test before it can be mutated.
 */
#include "qv_fuzz_seeds.h"
#include "qv_fuzz_support.h"

#include <test_support/qv_workbook_writer.h>

#include <gtest/gtest.h>

#include <random>

namespace {

// Random byte-level mutations of the seeds, a fixed number of rounds from a fixed start, so the
// test is repeatable; the libFuzzer target runs the same function without bounds.
TEST(SpreadsheetFuzz, MutatedInputsEndInAResultOrAClearError)
{
    std::mt19937 random(20260316);
    std::vector<std::string> inputs;
    for (const qv::fuzz::Seed &seed : qv::fuzz::seedInputs()) {
        ASSERT_TRUE(qv::fuzz::fuzzOne(
            reinterpret_cast<const std::uint8_t *>(seed.bytes.data()), seed.bytes.size()))
            << seed.name;
        inputs.push_back(seed.bytes);
    }
    const int rounds = 400;
    for (int round = 0; round < rounds; ++round) {
        std::string input = inputs[static_cast<std::size_t>(round) % inputs.size()];
        const int mutations = 1 + static_cast<int>(random() % 4);
        for (int m = 0; m < mutations && input.size() > 1; ++m) {
            // Byte 0 chooses the path in fuzzOne(), so positions start at 1 and an input stays on
            // its seed's path. The loop's size check keeps this modulus from being zero after an
            // erase.
            const std::size_t at = 1 + random() % (input.size() - 1);
            switch (random() % 5) {
            case 0:
                input[at] = static_cast<char>(random());
                break;
            case 1:
                input.erase(at, 1 + random() % 8);
                break;
            case 2:
                input.insert(
                    at, input.substr(1 + random() % (input.size() - 1), 1 + random() % 16));
                break;
            case 3:
                // The literal has 14 characters, so index 14 picks its closing NUL, which gets
                // inserted too.
                input.insert(at, 1, "<>&;\"'/=\r\n\x1B,;#"[random() % 15]);
                break;
            default:
                input[at] = static_cast<char>(input[at] ^ (1 << (random() % 8)));
                break;
            }
        }
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_TRUE(
            qv::fuzz::fuzzOne(reinterpret_cast<const std::uint8_t *>(input.data()), input.size()))
            << "reading in pieces differs for: " << input.substr(1);
    }
}

} // namespace
