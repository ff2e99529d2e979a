// Writes the seed corpus of the reader's fuzz target into a folder, one file per seed:
//   qv_spreadsheet_fuzz_seeds DIR
#include "qv_fuzz_seeds.h"

#include <test_support/qv_fuzz_seed_folder.h>

int main(int argc, char **argv)
{
    return qv::fuzz::writeSeedFolder(argc, argv, [] {
        std::vector<std::pair<std::string, std::string>> seeds;
        for (qv::fuzz::Seed &seed : qv::fuzz::seedInputs()) {
            seeds.emplace_back(std::move(seed.name), std::move(seed.bytes));
        }
        return seeds;
    });
}
