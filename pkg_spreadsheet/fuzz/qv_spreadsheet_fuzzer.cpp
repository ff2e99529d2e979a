// libFuzzer target of the spreadsheet reader (a fuzz build only; see README.md here):
//   qv_spreadsheet_fuzzer -dict=xml.dict CORPUS_DIR SEED_DIR
#include "qv_fuzz_support.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (!qv::fuzz::fuzzOne(data, size)) {
        std::abort();
    }
    return 0;
}
