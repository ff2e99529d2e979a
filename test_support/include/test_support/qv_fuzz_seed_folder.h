#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace qv::fuzz {

// The body of a fuzz target's seed-corpus writer, `TOOL DIR`: writes each seed (file name,
// bytes) into the folder DIR, creating it. Exits with 2 on wrong arguments and 1 when a seed
// cannot be written. makeSeeds is called once the folder is there.
template <typename MakeSeeds> int writeSeedFolder(int argc, char **argv, MakeSeeds &&makeSeeds)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::filesystem::create_directories(folder);
    const std::vector<std::pair<std::string, std::string>> seeds = makeSeeds();
    for (const auto &[name, bytes] : seeds) {
        std::ofstream out(folder / name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace qv::fuzz
