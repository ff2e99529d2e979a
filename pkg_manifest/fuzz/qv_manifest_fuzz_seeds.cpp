// Writes the seed corpus of the manifest parser's fuzz target into a folder, one file per seed:
//   qv_manifest_fuzz_seeds DIR
#include "qv_manifest_fuzz_seeds.h"

#include <test_support/qv_fuzz_seed_folder.h>

int main(int argc, char **argv)
{
    return qv::fuzz::writeSeedFolder(argc, argv, [] {
        // Parsing a seed may write its failure to standard error; that is not this tool's output.
        [[maybe_unused]] std::FILE *const quiet = std::freopen("/dev/null", "w", stderr);
        return qv::fuzz::manifestSeedTexts();
    });
}
