// Start-up cost of the colour tables and the cost of the look-ups that parse colour texts.
#include "color/colors_p.h"

#include <pkg_colors/qv_color_table.h>
#include <pkg_colors/qv_colors.h>

#include <benchmark/benchmark.h>

namespace {

// Builds all six lists from their literals, as the first read of the registry does.
void BM_BuildAllTables(benchmark::State &state)
{
    const qv::ColorTable *tables[] = { &qv::p_named(), &qv::p_guide_coated(),
        &qv::p_guide_uncoated(), &qv::p_cmyk_coated(), &qv::p_cmyk_uncoated(), &qv::p_ral() };
    const qv::ColorComparator comparators[] = { qv::compareBySortName, qv::compareBySortName,
        qv::compareBySortName, qv::compareBySortNameLowerCase, qv::compareBySortNameLowerCase,
        qv::compareBySortName };
    std::vector<std::vector<std::string>> texts(6);
    std::vector<std::vector<qv::ColorLiteral>> literals(6);
    for (size_t t = 0; t < 6; ++t) {
        for (const qv::ColorEntry &e : tables[t]->colors()) {
            texts[t].push_back(e.hex().toStdString());
            texts[t].push_back(e.sortName().toStdString());
            texts[t].push_back(e.name().toStdString());
        }
        for (size_t i = 0; i < texts[t].size(); i += 3) {
            literals[t].push_back(
                { texts[t][i].c_str(), texts[t][i + 1].c_str(), texts[t][i + 2].c_str() });
        }
    }
    for (auto _ : state) {
        for (size_t t = 0; t < 6; ++t) {
            qv::ColorTable table(qv::sortedColorList(literals[t], comparators[t]));
            benchmark::DoNotOptimize(table);
        }
    }
}

BENCHMARK(BM_BuildAllTables)->Unit(benchmark::kMillisecond);

void BM_FromStringName(benchmark::State &state)
{
    qv::colorsInit();
    const QString name = QStringLiteral("RAL 9023"); // found in the last table
    for (auto _ : state) {
        benchmark::DoNotOptimize(qv::RGB::fromString(name));
    }
}

BENCHMARK(BM_FromStringName);

} // namespace

BENCHMARK_MAIN();
