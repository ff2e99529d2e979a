// libFuzzer target of the spreadsheet reader (built with clang and QV_BUILD_FUZZERS only):
//   qv_spreadsheet_fuzzer -max_total_time=300 CORPUS_DIR
#include "qv_fuzz_support.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (!qv::fuzz::fuzzOne(data, size))
        std::abort();
    return 0;
}
