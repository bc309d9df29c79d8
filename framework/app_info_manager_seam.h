// Where the language module reaches the SDK bridge's app component (locale and system language); until the
// bridge wires these hooks, the calls give the neutral answers of an ignored SDK (0).
#pragma once
#include <functional>

#include "engine/statics.h"

namespace GameFramework::Seams {

struct AppInfoManager {
    // AppInfoManager.GetLocaleLanguageCode().
    static inline std::function<int()> GetLocaleLanguageCodeHook;
    // AppInfoManager.GetSystemLanguage(): 1 when the device's system language is Simplified Chinese.
    static inline std::function<int()> GetSystemLanguageHook;

    static int GetLocaleLanguageCode() { return GetLocaleLanguageCodeHook ? GetLocaleLanguageCodeHook() : 0; }
    static int GetSystemLanguage() { return GetSystemLanguageHook ? GetSystemLanguageHook() : 0; }
};

inline const bool kAppInfoManagerSeamReset = Engine::Statics::OnReset([] {
    AppInfoManager::GetLocaleLanguageCodeHook = nullptr;
    AppInfoManager::GetSystemLanguageHook = nullptr;
});

}  // namespace GameFramework::Seams
