// Asset package name lookups over a large index (exact names, names in another case, names without their
// extension, names that are absent) and the writer adding many entries.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/asset_package.h"
#include "engine/assets/asset_package_writer.h"

using namespace Engine;

namespace {

// The number keeps each name unique while the names spread over 100 groups: 205 gives
// "UI/Group5/Icon_205.png".
std::string EntryName(int i) {
    return "UI/Group" + std::to_string(i % 100) + "/Icon_" + std::to_string(i) + ".png";
}

AssetPackageWriter MakeWriter(int entries) {
    AssetPackageWriter writer("bench/icons.pelmor3d");
    for (int i = 0; i < entries; ++i) writer.AddText(EntryName(i), "x");
    return writer;
}

// 1,000 lookups of each kind per iteration.
void BM_NameLookup(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    // The process id keeps two benches running at once from writing the same package.
    const auto path = std::filesystem::temp_directory_path() /
                      ("hgame-package-bench-" + std::to_string(::getpid()) + ".pkg");
    if (!MakeWriter(entries).Write(path)) {
        state.SkipWithError("cannot write the package");
        return;
    }
    auto package = AssetPackage::OpenUnlisted(path.string());
    if (!package) {
        state.SkipWithError("cannot open the package");
        return;
    }
    std::vector<std::string> exact, caseless, stems, absent;
    for (int k = 0; k < 1000; ++k) {
        // Scatters the picks over the index, the same way in each run. The unsigned product wraps
        // instead of overflowing, and the remainder stays below entries: with 1,000 entries k = 1
        // picks 2654435761 % 1000 = 761.
        const int i =
            static_cast<int>((static_cast<unsigned>(k) * 2654435761u) % static_cast<unsigned>(entries));
        exact.push_back(EntryName(i));
        std::string upper = EntryName(i);
        // Entry 761 becomes "UI/GROUP61/ICON_761.PNG".
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        caseless.push_back(upper);
        // Cuts the four characters of ".png".
        stems.push_back(EntryName(i).substr(0, EntryName(i).size() - 4));
        absent.push_back("UI/Missing_" + std::to_string(k));
    }
    for (auto _ : state) {
        int found = 0;
        for (const auto* names : {&exact, &caseless, &stems, &absent})
            for (const auto& name : *names) found += package->Contains(name) ? 1 : 0;
        benchmark::DoNotOptimize(found);
        // The exact, caseless and stem lists must each give 1,000 hits and the absent one none.
        // Any other sum marks the run as failed, so a fast but wrong lookup does not yield a
        // timing.
        if (found != 3000) state.SkipWithError("a lookup found the wrong entries");
    }
    state.SetItemsProcessed(state.iterations() * 4000);
    std::filesystem::remove(path);
}
BENCHMARK(BM_NameLookup)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Building the names and destroying the writer happen inside the loop, so they are part of the
// measured time.
void BM_WriterAdd(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto writer = MakeWriter(entries);
        benchmark::DoNotOptimize(writer);
    }
    state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(BM_WriterAdd)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
