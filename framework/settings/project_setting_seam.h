// Where the language module reads the project settings' language fields; until the settings routine that
// loads them wires the hook, there are no project settings and the launcher's arguments are used.
#pragma once
#include <functional>
#include <optional>

#include "engine/core/statics.h"
#include "framework/settings/lang_type.h"

namespace GameFramework::Seams {

struct ProjectSetting {
    struct Lang {
        ELangType DefaultLang = ELangType::ZH_CN;
        LocalELangLibrary LangLibrary = LocalELangLibrary::ZH_CN;
        // The settings' own check of the two values (VerifyLangValue).
        bool VerifyLangValue = false;
    };
    // The loaded project settings' language fields, or nothing when there are no project settings.
    static inline std::function<std::optional<Lang>()> LangHook;

    static std::optional<Lang> GetLang() { return LangHook ? LangHook() : std::nullopt; }
};

inline const bool kProjectSettingSeamReset =
    Engine::Statics::OnReset([] { ProjectSetting::LangHook = nullptr; });

}  // namespace GameFramework::Seams
