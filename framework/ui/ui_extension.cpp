// Setting an image's sprite from an atlas package once the resources module has loaded it.
#include "framework/ui/ui_extension.h"

#include "engine/core/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite_atlas.h"
#include "framework/log/c_log.h"
#include "framework/resources/res_load_helper.h"
#include "framework/settings/app_setting.h"

namespace GameFramework {

void UIExtension::SetSprite(Engine::Image* image, const std::string& atlasName, const std::string& spriteName,
                            bool setNativeSize) {
    if (!image) return;
    Engine::Ref<Engine::Image> target(image);
    ResLoadHelper::LoadAsset(
        std::string(AppSetting::UIAtlasDir) + atlasName + ".spriteatlas",
        [target, atlasName, spriteName, setNativeSize](const std::shared_ptr<ResourcesInfo>& info) {
            // The request's hold of the atlas package lasts while the image shows one of its sprites; it
            // goes at once when there is nothing to show.
            auto hold = ResourcesInfo::HoldOf(info);
            auto atlas = info ? std::dynamic_pointer_cast<Engine::SpriteAtlas>(info->mainObject) : nullptr;
            auto* live = target.Get();
            if (!atlas || !live) {
                CLog::Warning("图集[" + atlasName + "]加载失败");
                return;
            }
            live->SetSprite(atlas->GetSprite(spriteName), std::move(hold));
            if (setNativeSize) live->SetNativeSize();
        });
}

}  // namespace GameFramework
