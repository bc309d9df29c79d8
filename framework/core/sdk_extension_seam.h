// Where the global flags reach the SDK bridge's function switches; until the bridge wires the hook,
// every switch reads off, as with the SDK ignored.
#pragma once
#include <functional>

#include "engine/core/statics.h"

namespace GameFramework::Seams {

struct SDKExtension {
    // SDKExtension.IsOpen(function, refresh), the function given by its SDKOpenFunction number.
    static inline std::function<bool(int function, bool refresh)> IsOpenHook;

    static constexpr int kAdsVideo = 5;  // SDKOpenFunction.AdsVideo
    static bool IsOpen(int function, bool refresh = false) {
        return IsOpenHook ? IsOpenHook(function, refresh) : false;
    }
};

inline const bool kSDKExtensionSeamReset =
    Engine::Statics::OnReset([] { SDKExtension::IsOpenHook = nullptr; });

}  // namespace GameFramework::Seams
