// Where settings, file services and the version module reach the SDK bridge's tool component; until the
// bridge wires these hooks, the calls give the neutral answers of an ignored SDK.
#pragma once
#include <functional>
#include <string>

#include "engine/core/statics.h"

namespace GameFramework::Seams {

struct SDKToolManager {
    // SDKToolManager.Instance.ShowToast(msg).
    static inline std::function<void(const std::string& msg)> ShowToastHook;
    // SDKToolManager.GetDaysByFirstLaunch().
    static inline std::function<int()> GetDaysByFirstLaunchHook;
    // The SDKToolManager.IsDebugVer flag.
    static inline std::function<bool()> IsDebugVerHook;
    // SDKToolManager.GetGoogleAssetPath(moduleName): the folder of a store-delivered asset pack.
    static inline std::function<std::string(const std::string& moduleName)> GetGoogleAssetPathHook;

    static void ShowToast(const std::string& msg) {
        if (ShowToastHook) ShowToastHook(msg);
    }
    static int GetDaysByFirstLaunch() { return GetDaysByFirstLaunchHook ? GetDaysByFirstLaunchHook() : 0; }
    static bool IsDebugVer() { return IsDebugVerHook ? IsDebugVerHook() : false; }
    // "" (the pack is not there) until the bridge answers.
    static std::string GetGoogleAssetPath(const std::string& moduleName) {
        return GetGoogleAssetPathHook ? GetGoogleAssetPathHook(moduleName) : std::string();
    }
};

inline const bool kSDKToolManagerSeamReset = Engine::Statics::OnReset([] {
    SDKToolManager::ShowToastHook = nullptr;
    SDKToolManager::GetDaysByFirstLaunchHook = nullptr;
    SDKToolManager::IsDebugVerHook = nullptr;
    SDKToolManager::GetGoogleAssetPathHook = nullptr;
});

}  // namespace GameFramework::Seams
