#pragma once

#include <string>
#include <vector>

namespace qv::bench {

// The header row and `count` data rows of a variable briefing as a large one looks: texts that
// repeat, texts of their own on every row, a line break in the period and counts of 0 to 2.
inline std::vector<std::vector<std::string>> variableBriefingRows(long count)
{
    std::vector<std::vector<std::string>> rows;
    rows.reserve(static_cast<std::size_t>(count) + 1);
    rows.push_back({ "Nr", "Merk", "Artikel", "Tekst", "Van prijs", "Voor prijs", "Actie 1",
        "Actie 2", "Gift", "Disclaimer", "Looptijd", "Schapkaart", "OTC kaart", "Wobbler" });
    for (long i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        rows.push_back({ n, "Crème Brûlée " + n + ", 2 st.", "Zuivel en desserts " + n,
            "Heerlijk romig dessert met een krokant laagje", "2,99", "1,99", "1+1 gratis",
            "2e halve prijs", i % 7 == 0 ? "Gratis lepel" : "", "Zolang de voorraad strekt",
            "wk12\nwk13", std::to_string(i % 3), i % 4 == 0 ? "1" : "0", std::to_string(i % 2) });
    }
    return rows;
}

} // namespace qv::bench
