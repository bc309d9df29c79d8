// Manifest parsing speed: an in-memory text of N entries, and a manifest file read and parsed.
// `patch_manifest_bench --parse-file PATH` reads and parses PATH once and prints the entry count, so a
// script can time the whole process beside another tool reading the same file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "framework/manifest/patch_manifest.h"

using namespace GameFramework;

namespace {

// Lines shaped like the packer's: a path, an 8-hex-digit file name, a 32-digit digest, size, version.
std::string MakeManifest(int entries) {
    std::string text = "12|2024-06-01 10:00:00";
    text.reserve(static_cast<size_t>(entries) * 110);
    char line[256];
    for (int i = 0; i < entries; ++i) {
        const unsigned h = static_cast<unsigned>(i) * 2654435761u;
        std::snprintf(line, sizeof line,
                      "\nassets/bundles/group_%03d/bundle_%06d.pelmor3d|%08x|%08x%08x%08x%08x|%u|%d", i % 500,
                      i, h, h ^ 0x9e3779b9u, h * 7u, h * 13u, h * 31u, 1000u + h % 4000000u, i % 20);
        text += line;
    }
    text += '\n';
    return text;
}

// One read straight into a string of the file's size.
std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(2);
    }
    std::string text(static_cast<size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    return text;
}

void BM_ParseManifest(benchmark::State& state) {
    const std::string text = MakeManifest(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        PatchManifest manifest{std::string_view(text)};
        benchmark::DoNotOptimize(manifest.DicPatchInfo().size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseManifest)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same 100,000 entries fed in 64 KiB slices, as a download or a per-frame budget would.
void BM_ParseManifestPiecewise(benchmark::State& state) {
    const std::string text = MakeManifest(100000);
    for (auto _ : state) {
        PatchManifestParser parser;
        for (size_t at = 0; at < text.size(); at += 65536)
            parser.Append(std::string_view(text).substr(at, 65536));
        PatchManifest manifest = parser.Finish();
        benchmark::DoNotOptimize(manifest.DicPatchInfo().size());
    }
}
BENCHMARK(BM_ParseManifestPiecewise)->Unit(benchmark::kMillisecond);

// The manifest file named by HGAME_MANIFEST_FILE, or null with the benchmark marked skipped.
const char* ManifestFile(benchmark::State& state) {
    const char* path = std::getenv("HGAME_MANIFEST_FILE");
    if (!path) state.SkipWithError("set HGAME_MANIFEST_FILE to a manifest file");
    return path;
}

// Reading a manifest file and parsing it (the file is mapped, not copied).
void BM_ReadAndParseFile(benchmark::State& state) {
    const char* path = ManifestFile(state);
    if (!path) return;
    for (auto _ : state) {
        const auto manifest = PatchManifest::ReadFile(path);
        benchmark::DoNotOptimize(manifest->DicPatchInfo().size());
    }
}
BENCHMARK(BM_ReadAndParseFile)->Unit(benchmark::kMillisecond);

// The same file read into a string that is then moved in, as a caller holding the text does.
void BM_ReadIntoStringAndParse(benchmark::State& state) {
    const char* path = ManifestFile(state);
    if (!path) return;
    for (auto _ : state) {
        PatchManifest manifest(ReadFile(path));
        benchmark::DoNotOptimize(manifest.DicPatchInfo().size());
    }
}
BENCHMARK(BM_ReadIntoStringAndParse)->Unit(benchmark::kMillisecond);

// Lookups of every name of a 100,000-entry manifest.
void BM_FindEveryEntry(benchmark::State& state) {
    const PatchManifest manifest(MakeManifest(100000));
    for (auto _ : state) {
        size_t found = 0;
        for (const PatchElementView e : manifest.DicPatchInfo()) found += manifest.ContainsByMD5(e);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FindEveryEntry)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--parse-file") == 0) {
        const auto manifest = PatchManifest::ReadFile(argv[2]);
        if (!manifest) return 2;
        std::cout << manifest->DicPatchInfo().size() << "\n";
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--write-manifest") == 0) {
        std::ofstream(argv[2], std::ios::binary) << MakeManifest(100000);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
