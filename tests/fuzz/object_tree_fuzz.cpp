// Fuzzes the object trees of scenes and prefabs: any JSON builds as a prefab and as a scene (or is refused)
// with the engine's, the text effects' and the collider types, runs its first frames, and every graphic it
// made draws finite vertices; a prefab's root lands where it was placed. Seeds: the object trees the packer
// puts into the launcher's and the sample game's packages.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/object_tree.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/player/player.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/material.h"
#include "engine/ui/sprite_atlas.h"
#include "tests/fuzz/fuzz_player.h"
#include "text_effects/text_effect_types.h"

using namespace Engine;
using FuzzSupport::Check;

namespace {

Player* g_player = nullptr;
std::map<std::string, std::shared_ptr<Asset>, std::less<>> g_assets;

// The assets the seeds name, as a package would carry them; a sub-asset is a sprite of an atlas.
std::shared_ptr<Asset> Resolve(std::string_view name, std::string_view subName) {
    const auto found = g_assets.find(name);
    if (found == g_assets.end()) return nullptr;
    if (subName.empty()) return found->second;
    if (auto atlas = std::dynamic_pointer_cast<SpriteAtlas>(found->second)) return atlas->GetSprite(subName);
    return nullptr;
}

void CheckDrawn(GameObject* root) {
    for (auto* graphic : root->GetComponentsInChildren<Graphic>(true))
        for (const auto& v : graphic->mesh().vertices)
            Check(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_player = &FuzzSupport::FuzzPlayer("object-tree");
    Screen::SetResolution(1080, 1920);
    UIComponment::RegisterTextEffectTypes();
    g_assets["ResourcesFont"] = Font::FromJsonText(
        R"({"name": "ResourcesFont", "fontSize": 32, "lineHeight": 38, "defaultAdvance": 16})");
    g_assets["Loading/logos_mm"] = SpriteAtlas::FromJsonText(
        R"({"name": "logos_mm", "texture": {"name": "logos_tex", "width": 256, "height": 256},
            "sprites": [{"name": "logo_a", "rect": [0, 0, 128, 64]}, {"name": "bar", "rect": [0, 64, 16, 16],
                         "border": [4, 4, 4, 4]}]})");
    g_assets["FontOutlineMat"] =
        Material::FromJsonText(R"({"name": "FontOutlineMat", "shader": "UI/TextEffect/FontOutline"})");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto tree = nlohmann::json::parse(data, data + size, nullptr, false);
    if (tree.is_discarded()) return 0;

    const Ref<GameObject> holder = GameObject::Create("Holder");
    if (GameObject* prefab = ObjectTree::BuildPrefab(tree, holder->transform(), Resolve, "fuzz prefab"))
        Check(prefab->transform()->parent() == holder->transform());
    std::vector<Ref<GameObject>> roots;
    for (auto* root : ObjectTree::BuildScene(tree, Resolve, "fuzz scene")) roots.emplace_back(root);
    if (tree.is_object() && tree.contains("roots") && tree["roots"].is_array())
        Check(roots.size() <= tree["roots"].size());
    else
        Check(roots.empty());
    g_player->StepFrames(2);  // Start, Update, layout and the graphics' meshes
    if (holder) CheckDrawn(holder.Get());
    for (const auto& root : roots)
        if (root) CheckDrawn(root.Get());  // unless it destroyed itself in its first frames
    g_player->world().DestroyEverything();
    return 0;
}
