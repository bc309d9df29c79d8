// Times the patch cache's file text: writing and reading the JSON of 100 to 10,000 records (the download
// step rewrites the whole cache after every verified package), and the file cipher over the same text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "framework/files/file_crypto.h"
#include "framework/manifest/patch_element_json.h"

namespace {

// Builds the same records for a given n on every call, so runs can be compared and the three
// benchmarks work on the same text at equal sizes.
std::vector<GameFramework::PatchElement> Records(int n) {
    std::vector<GameFramework::PatchElement> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto& e = out[static_cast<size_t>(i)];
        // The name holds non-ASCII characters, so the JSON code also meets multi-byte text.
        e.EName = "assets/gameres/bundleres/ui/资源_" + std::to_string(i) + ".pelmor3d";
        // The ull factor keeps the product in 64 bits; i = 4 already gives 5000000035, past the
        // 32-bit range.
        e.ObfuscatorName = std::to_string(1000000007ull * static_cast<unsigned>(i + 1));
        // One letter from a to f repeated 32 times, so the digest has the length and digits of a
        // real one; i = 7 gives all b.
        e.MD5 = std::string(32, static_cast<char>('a' + i % 6));
        e.Size = 1048576ull + static_cast<unsigned>(i);
        e.Version = i % 50;
        e.IsEncrypAB = i % 2 == 0;
    }
    return out;
}

void BM_WriteJson(benchmark::State& state) {
    const auto records = Records(static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string json = GameFramework::PatchElementListJson(records);
        // Equal records give equal text, so the size from the last iteration stands for all of
        // them.
        bytes = json.size();
        benchmark::DoNotOptimize(json.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteJson)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ReadJson(benchmark::State& state) {
    // The text is built before the loop, so only reading it back is timed.
    const std::string json = GameFramework::PatchElementListJson(Records(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        auto records = GameFramework::ReadPatchElementListJson(json);
        // The result is dereferenced unchecked, which relies on the reader accepting what the
        // writer produced.
        benchmark::DoNotOptimize(records->data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}
BENCHMARK(BM_ReadJson)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_EncipherJson(benchmark::State& state) {
    const std::string json = GameFramework::PatchElementListJson(Records(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        const std::string bytes = GameFramework::FileCrypto::EncryptText(json);
        benchmark::DoNotOptimize(bytes.data());
    }
    // Throughput is counted in plain text bytes, whatever the enciphered length.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}
BENCHMARK(BM_EncipherJson)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
