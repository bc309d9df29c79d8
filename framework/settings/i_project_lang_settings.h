// The language fields of the project settings as the language module reads them: the settings file that the
// version module reads answers while that module lives; without it there are no project settings and the
// launcher's arguments are used.
#pragma once
#include <optional>

#include "engine/core/upcall.h"
#include "framework/settings/lang_type.h"

namespace GameFramework {

struct ProjectLangFields {
    ELangType DefaultLang = ELangType::ZH_CN;
    LocalELangLibrary LangLibrary = LocalELangLibrary::ZH_CN;
    // The settings' own check of the two values (VerifyLangValue).
    bool VerifyLangValue = false;
};

class IProjectLangSettings {
public:
    virtual ~IProjectLangSettings() = default;
    // The loaded project settings' language fields, or nothing when there are no project settings.
    virtual std::optional<ProjectLangFields> LangFields() = 0;

    struct Neutral;
};

struct IProjectLangSettings::Neutral final : IProjectLangSettings {
    std::optional<ProjectLangFields> LangFields() override { return std::nullopt; }
};

}  // namespace GameFramework
