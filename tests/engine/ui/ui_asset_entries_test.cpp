// Sprite atlases and fonts travel in asset packages and load as the UI's own assets.
#include <gtest/gtest.h>

#include "engine/assets/asset_package.h"
#include "engine/assets/asset_package_writer.h"
#include "engine/ui/font.h"
#include "engine/ui/sprite_atlas.h"
#include "tests/engine/assets/asset_package_fixture.h"

using namespace Engine;

TEST_F(AssetPackageTest, SpriteAtlasAndFontEntriesLoadAsUiAssets) {
    AssetPackageWriter w("ui/loading.pelmor3d");
    w.Add("logos_mm", "SpriteAtlas",
          R"({"name": "logos_mm", "texture": {"name": "t", "width": 256, "height": 256},
        "sprites": [{"name": "logo_a", "rect": [0, 0, 128, 64]}, {"name": "logo_b", "rect": [128, 0, 64, 64]}]})");
    w.Add("ResourcesFont", "Font", R"({"name": "ResourcesFont", "fontSize": 32, "lineHeight": 38,
        "advances": {"W": 30}})");
    w.Add("broken", "SpriteAtlas", "{not json");
    auto package = AssetPackage::LoadFromFile(Write(w));
    ASSERT_TRUE(package);

    auto atlas = package->LoadAsset<SpriteAtlas>("logos_mm");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->spriteCount(), 2);
    ASSERT_TRUE(atlas->GetSprite("logo_b"));
    EXPECT_EQ(atlas->GetSprite("logo_b")->rect().width, 64);
    EXPECT_EQ(package->LoadAssetWithSubAssets("logos_mm").size(), 3u);  // the atlas and its two sprites

    auto font = package->LoadAsset<Font>("ResourcesFont");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->name(), "ResourcesFont");

    EXPECT_FALSE(package->LoadAsset<SpriteAtlas>("broken"));
}
