// The project settings: the app's own build settings in a small JSON file of its data that the content
// packer writes (the default language, the languages it ships, the key its code modules are signed with).
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/routine.h"
#include "framework/settings/i_project_lang_settings.h"
#include "framework/settings/lang_type.h"

namespace GameFramework {

// The file: {"DefaultLang": "EN", "LangLibrary": ["ZH_CN", "EN"], "CodeSigningPublicKey": "<64 hex digits>"},
// every member optional; languages by their member names. Unknown members are skipped with a warning, so
// an older app reads a newer file.
class ProjectSettings final : public IProjectLangSettings {
public:
    static constexpr const char* FileName = "ProjectSettings.json";
    // Engine streaming assets + "/" + platform name + "/ProjectSettings.json".
    static std::string FilePath();

    // The settings of a file's text; null with the reason in error when the text is not such a file.
    static std::shared_ptr<ProjectSettings> Parse(std::string_view text, std::string& error);
    // The file's text for these settings (what Parse reads back).
    std::string ToJson() const;

    // Reads the file (a frame later, as a request answers): out is the settings, or null when there is no
    // file (a warning) or it is damaged (an error line). The version module runs it at start-up.
    static Engine::Routine Load(std::shared_ptr<ProjectSettings>& out);

    std::optional<ELangType> DefaultLang;
    std::optional<LocalELangLibrary> LangLibrary;
    // The text form of the Ed25519 public key that code modules must be signed with; empty: none is
    // accepted.
    std::string CodeSigningPublicKey;

    // The language check: both language values are given and the library holds the default language.
    bool VerifyLangValue() const;
    // Nothing when the file gives neither language value.
    std::optional<ProjectLangFields> LangFields() override;
};

}  // namespace GameFramework
