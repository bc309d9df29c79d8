// Where settings and file services reach the SDK bridge's tool component (toast, install day, debug flag);
// until the bridge wires these hooks, the calls give the neutral answers of an ignored SDK.
#pragma once
#include <functional>
#include <string>

#include "engine/statics.h"

namespace GameFramework::Seams {

struct SDKToolManager {
    // SDKToolManager.Instance.ShowToast(msg).
    static inline std::function<void(const std::string& msg)> ShowToastHook;
    // SDKToolManager.GetDaysByFirstLaunch().
    static inline std::function<int()> GetDaysByFirstLaunchHook;
    // The SDKToolManager.IsDebugVer flag.
    static inline std::function<bool()> IsDebugVerHook;

    static void ShowToast(const std::string& msg) {
        if (ShowToastHook) ShowToastHook(msg);
    }
    static int GetDaysByFirstLaunch() { return GetDaysByFirstLaunchHook ? GetDaysByFirstLaunchHook() : 0; }
    static bool IsDebugVer() { return IsDebugVerHook ? IsDebugVerHook() : false; }
};

inline const bool kSDKToolManagerSeamReset = Engine::Statics::OnReset([] {
    SDKToolManager::ShowToastHook = nullptr;
    SDKToolManager::GetDaysByFirstLaunchHook = nullptr;
    SDKToolManager::IsDebugVerHook = nullptr;
});

}  // namespace GameFramework::Seams
