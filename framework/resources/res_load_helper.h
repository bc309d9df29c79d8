// Static forwarders to the registered resources module (created when missing).
#pragma once
#include <memory>
#include <string>
#include <utility>

#include "framework/core/game_frame_entry.h"
#include "framework/resources/resources_module.h"

namespace GameFramework {

class ResLoadHelper {
public:
    template <class... A>
    static std::shared_ptr<ResLoader> LoadAsset(const std::string& path, LoadAssetCompleteHandler callback,
                                                A&&... args) {
        return GameFrameEntry::GetModule<ResourcesModule>()->LoadAsset(path, std::move(callback),
                                                                       std::forward<A>(args)...);
    }
    static std::shared_ptr<SceneLoader> LoadScene(const std::string& scene, LoadAssetCompleteHandler callback,
                                                  bool isAdditive = false,
                                                  LoadProgressHandler progress = nullptr) {
        return GameFrameEntry::GetModule<ResourcesModule>()->LoadScene(scene, std::move(callback), isAdditive,
                                                                       std::move(progress));
    }
};

}  // namespace GameFramework
