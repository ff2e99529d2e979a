// libFuzzer target of the manifest parser and writer (a fuzz build only; see
// pkg_spreadsheet/fuzz/README.md):
//   qv_manifest_fuzzer -dict=yaml.dict CORPUS_DIR SEED_DIR
#include "qv_manifest_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (!qv::fuzz::fuzzOne(data, size)) {
        std::abort();
    }
    return 0;
}
