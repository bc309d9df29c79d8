// Fuzzes the asset package reader: any file is refused or opened; an opened one keeps its payloads inside
// the file without overlaps, finds every entry by its own name, and its assets load (at once and across
// frames), its prefabs instantiate and its scenes build without a crash or a sanitizer report.
// With HGAME_WRITE_SEEDS=<folder> it writes its seed packages there (made by the engine's writer) and exits;
// tests/fuzz/corpus/package_reader holds them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/assets/asset_package.h"
#include "engine/assets/asset_package_writer.h"
#include "engine/assets/prefab.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/player/player.h"
#include "tests/fuzz/fuzz_player.h"

using namespace Engine;
using FuzzSupport::Check;

namespace {

std::filesystem::path g_folder;
Player* g_player = nullptr;

bool WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

// A loading screen; in a scene, paths start with the root's name (prefix "HLoadingUI/"), in a prefab at the
// root itself.
nlohmann::json UiPanel(const std::string& prefix) {
    std::string text = R"({
      "name": "HLoadingUI", "layer": 5,
      "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1]}},
      "components": [{"type": "Canvas", "fields": {"renderMode": "ScreenSpaceOverlay", "sortingOrder": 3}},
                     {"type": "CanvasScaler", "fields": {"referenceResolution": [1080, 1920]}}],
      "children": [
        {"name": "Bar", "transform": {"type": "RectTransform", "fields": {"sizeDelta": [400, 20]}},
         "components": [{"type": "Image", "fields": {"color": "#FF8000", "sprite": {"atlas": "logos", "sprite": "a"},
                                                      "type": "Sliced"}},
                        {"type": "Slider", "fields": {"fillRect": "@Bar", "value": 0.5}}]},
        {"name": "Label", "transform": {"type": "RectTransform"},
         "components": [{"type": "Text", "fields": {"text": "<b>加载</b> 50%", "font": "ResourcesFont",
                                                     "fontSize": 28, "alignment": "MiddleCenter"}},
                        {"type": "Button", "fields": {"targetGraphic": "@Label",
                                                      "onClick": [{"target": "@Bar", "method": "Go", "argument": "1"}]}}]}
      ]})";
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + prefix.size()))
        text.replace(at, 1, prefix);
    return nlohmann::json::parse(text);
}

void AddUiAssets(AssetPackageWriter& writer) {
    writer.Add("logos", "SpriteAtlas",
               R"({"name": "logos", "texture": {"name": "t", "width": 256, "height": 256},
        "sprites": [{"name": "a", "rect": [0, 0, 128, 64], "border": [4, 4, 4, 4]}, {"name": "b", "rect": [128, 0, 64, 64]}]})");
    writer.Add("ResourcesFont", "Font", R"({"name": "ResourcesFont", "fontSize": 32, "lineHeight": 38,
        "advances": {"W": 30}, "characters": [{"char": "A", "advance": 20, "uv": [0, 0, 8, 8]}]})");
}

// Small packages of every entry type the engine reads, as the packer would write them.
void WriteSeeds(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    auto write = [&](const char* file, const AssetPackageWriter& writer, std::string_view prefix = {}) {
        std::string error;
        if (!writer.Write(folder / file, prefix, &error)) {
            std::fprintf(stderr, "cannot write %s: %s\n", file, error.c_str());
            std::exit(1);
        }
    };
    AssetPackageWriter texts("data/xrd.pelmor3d");
    texts.AddText("aaa1.bytes", std::string("\x00\x01\xff meta", 8)).AddText("Notes", "héllo 文本");
    texts.AddText("empty", "");
    write("texts.pkg", texts);

    AssetPackageWriter ui("ui/loading.pelmor3d");
    AddUiAssets(ui);
    ui.AddPrefab("HLoadingUI", UiPanel(""));
    write("ui.pkg", ui);

    AssetPackageWriter scenes("scene/minegamemain.pelmor.pelmor3d");
    AddUiAssets(scenes);
    scenes.AddScene(
        "Scenes/MineGameMain.scene",
        {{"roots", {UiPanel("HLoadingUI/"), {{"name", "Camera"}, {"components", {{{"type", "Camera"}}}}}}}});
    scenes.AddScene("Intro", {{"roots", {{{"name", "IntroRoot"}, {"children", {{{"name", "Child"}}}}}}}});
    scenes.AddPrefab("Hero", {{"name", "Hero"}, {"components", {{{"type", "BoxCollider"}}}}});
    write("scenes.pkg", scenes);

    AssetPackageWriter manifest("demo");
    manifest.AddManifest({{"data/xrd.pelmor3d", {"common/a.pelmor3d"}}, {"common/a.pelmor3d", {}}});
    write("manifest.pkg", manifest);

    write("encrypted.pkg", texts, std::string(512, '\x5a'));
}

void Exercise(const std::shared_ptr<AssetPackage>& package, std::uint64_t fileSize) {
    // Payloads lie inside the file, in index order, without sharing bytes: loading every entry reads no
    // more than the file holds.
    std::uint64_t end = 0, total = 0;
    for (const auto& e : package->entries()) {
        Check(e.offset >= end);
        end = e.offset + e.size;
        total += e.size;
        Check(total <= fileSize);
    }
    const auto assetNames = package->GetAllAssetNames();
    for (const auto& name : assetNames) Check(package->Contains(name));

    for (auto& asset : package->LoadAllAssets())
        if (auto prefab = std::dynamic_pointer_cast<Prefab>(asset))
            if (auto* instance = Instantiate(prefab)) DestroyImmediate(instance);
    if (!assetNames.empty()) package->LoadAssetWithSubAssets(assetNames.back());

    auto all = package->LoadAllAssetsAsync();
    for (const auto& scene : package->GetAllScenePaths())
        SceneManager::LoadScene(scene, LoadSceneMode::Additive);
    g_player->Step();  // applies the scenes and runs their first frame
    g_player->StepFrames(2);
    Check(all->isDone());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* seeds = std::getenv("HGAME_WRITE_SEEDS")) {
        WriteSeeds(seeds);
        std::exit(0);
    }
    g_player = &FuzzSupport::FuzzPlayer("package", &g_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto path = g_folder / "input.pkg";
    Check(WriteFile(path, bytes));
    auto package = AssetPackage::LoadFromFile(path.string());
    if (!package && size > 512) package = AssetPackage::LoadFromFile(path.string(), 512);  // encrypted form
    if (package) {
        Exercise(package, size);
        package->Unload(true);
        Check(!package->isLoaded() && package->GetAllAssetNames().empty());
        Check(AssetPackage::GetAllLoadedAssetPackages().empty());
    }
    g_player->world().DestroyEverything();
    return 0;
}
