// Times the per-record work at a patch run's end: the cover moving the temp cache's records into the main
// cache, and the last check asking the cache whether each core entry's package has its own file (real files
// in a temporary package folder, records added in memory and records read from a cache file; the folder held
// open a piece of 256 entries at a time, as the check holds it), 10,000 and 50,000.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "framework/manifest/patch_manifest.h"
#include "framework/settings/app_setting.h"
#include "framework/settings/game_path.h"
#include "patch/package_folder.h"
#include "patch/patch_cache.h"
#include "patch/patch_define.h"

namespace {

namespace fs = std::filesystem;
using CommonGameModule::Patch::PackageFolder;
using CommonGameModule::Patch::PatchCache;
using CommonGameModule::Patch::PatchDefine;
using GameFramework::PatchElement;

// Records shaped as the packer makes them: 32-digit stored names and digests.
std::vector<PatchElement> Records(int n) {
    std::vector<PatchElement> out(static_cast<size_t>(n));
    char hex[33];
    for (int i = 0; i < n; ++i) {
        auto& e = out[static_cast<size_t>(i)];
        e.EName = "assets/gameres/bundleres/ui/package_" + std::to_string(i) + ".pelmor3d";
        std::snprintf(hex, sizeof hex, "%016llx%016llx", 0x9e3779b97f4a7c15ull * static_cast<unsigned>(i + 1),
                      0xc2b2ae3d27d4eb4full * static_cast<unsigned>(i + 7));
        e.MD5 = hex;
        std::snprintf(hex, sizeof hex, "%016llx%016llx", 0x2545f4914f6cdd1dull * static_cast<unsigned>(i + 3),
                      0x9e3779b97f4a7c15ull * static_cast<unsigned>(i + 5));
        e.ObfuscatorName = hex;
        e.Size = 65536;
        e.Version = 7;
    }
    return out;
}

// The cover's move: every record of a temp cache into an empty main cache, 512 a piece as the cover takes
// them.
void BM_TakeRecordsFrom(benchmark::State& state) {
    const auto records = Records(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto from = std::make_unique<PatchCache>("unused.from");
        from->AddRecords(records);
        auto into = std::make_unique<PatchCache>("unused.into");
        state.ResumeTiming();
        while (into->TakeRecordsFrom(*from, 512)) {
        }
        state.PauseTiming();
        benchmark::DoNotOptimize(into->Count());
        from.reset();
        into.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TakeRecordsFrom)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A sandbox of n package files and the cache file that records them, made once per size.
class Sandbox {
public:
    static Sandbox& Of(int n) {
        static std::map<int, std::unique_ptr<Sandbox>> made;
        auto& slot = made[n];
        if (!slot) slot.reset(new Sandbox(n));
        return *slot;
    }
    ~Sandbox() {
        std::error_code ec;
        fs::remove_all(m_Root, ec);
    }
    const std::vector<PatchElement> records;
    // The core manifest of those packages.
    GameFramework::PatchManifest manifest;

private:
    explicit Sandbox(int n) : records(Records(n)) {
        std::string text = "7|x\n";
        for (const auto& r : records) text += r.EName + "|" + r.ObfuscatorName + "|" + r.MD5 + "|65536|7\n";
        manifest = GameFramework::PatchManifest(std::move(text));
        m_Root = fs::temp_directory_path() / ("hgame-cache-end-bench-" + std::to_string(::getpid()));
        fs::remove_all(m_Root);
        fs::create_directories(m_Root);
        // The folders are latched for the process: one persistent root serves every size.
        static bool latched = false;
        if (!latched) {
            Engine::Application::SetPersistentDataPath(m_Root.string());
            Engine::Application::SetPlatform(Engine::RuntimePlatform::Android);
            GameFramework::AppSetting::MineGameName("demo");
            GameFramework::GamePath::Instance().FindMineGamePath();
            latched = true;
        }
        fs::create_directories(PatchDefine::PrePatchAseetsPath());
        for (const auto& record : records)
            std::ofstream(*PatchDefine::PackagePath(record.ObfuscatorName)) << "x";
        PatchCache saved(PatchDefine::Path_PatchCashe());
        saved.AddRecords(records);
        saved.SaveCache();
    }
    fs::path m_Root;
};

// The last check over every core entry; arg 1 says whether the records were read from the cache file (each
// then vouches only for a file no newer than it) or added in memory by the cover.
void BM_ContainsByMD5(benchmark::State& state) {
    auto& sandbox = Sandbox::Of(static_cast<int>(state.range(0)));
    std::shared_ptr<PatchCache> cache;
    if (state.range(1) != 0) {
        cache = PatchCache::LoadCache(PatchDefine::Path_PatchCashe());
    } else {
        cache = std::make_shared<PatchCache>("unused.cache");
        cache->AddRecords(sandbox.records);
    }
    const auto& entries = sandbox.manifest.DicPatchInfo();
    for (auto _ : state) {
        std::size_t answered = 0;
        for (std::size_t first = 0; first < entries.size(); first += 256) {
            const PackageFolder folder;
            for (std::size_t i = first; i < std::min(entries.size(), first + 256); ++i)
                answered += cache->ContainsByMD5(entries[i], folder);
        }
        if (answered != entries.size()) state.SkipWithError("a package is not answered");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ContainsByMD5)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({50000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
