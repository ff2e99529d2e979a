// Writes the seed corpus of the manifest parser's fuzz target into a folder, one file per seed:
//   qv_manifest_fuzz_seeds DIR
#include "qv_manifest_fuzz_seeds.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::filesystem::create_directories(folder);
    // Parsing a seed may write its failure to standard error; that is not this tool's output.
    std::fclose(stderr);
    for (const auto &[name, text] : qv::fuzz::manifestSeedTexts()) {
        std::ofstream out(folder / name, std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out)
            return 1;
    }
    return 0;
}
