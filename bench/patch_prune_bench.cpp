// Times the question pruning asks of the cache once for every record it drops: whether another record
// still names that stored file. A new content version can drop every record at once, so the cost of the
// whole prune must grow with the cache, not with its square (1,000 against 10,000 records).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "patch/patch_cache.h"

namespace {

std::vector<GameFramework::PatchElement> Records(int n, const std::string& version) {
    std::vector<GameFramework::PatchElement> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto& e = out[static_cast<size_t>(i)];
        e.EName = "assets/gameres/bundleres/ui/package_" + std::to_string(i);
        e.ObfuscatorName = version + "_" + std::to_string(1000000007ull * static_cast<unsigned>(i + 1));
        e.MD5 = version + std::to_string(i);
    }
    return out;
}

// The new version's records stay; each of the old version's stored names is asked about once.
void BM_PruneEveryOldName(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CommonGameModule::Patch::PatchCache cache("unused.cache");
    cache.AddRecords(Records(n, "new"));
    const auto old = Records(n, "old");
    for (auto _ : state) {
        int named = 0;
        for (const auto& record : old) named += cache.NamesFile(record.ObfuscatorName);
        benchmark::DoNotOptimize(named);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PruneEveryOldName)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
