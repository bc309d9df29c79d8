// The framework's own texts: the table "Config/GFLanguageConfig" of the built-in resources, by key, and the
// built-in texts by GameFrameWorkLangKey; both answer in LangModule::LangTypeStatic.
#pragma once
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "framework/lang/game_frame_work_lang_key.h"
#include "framework/settings/lang_type.h"

namespace GameFramework {

class GameFrameWorkLang {
public:
    static constexpr const char* kConfigPath = "Config/GFLanguageConfig";

    // The single instance; its table is read from the built-in resources when it is created.
    static GameFrameWorkLang& Instance();

    // The text of key in LangModule::LangTypeStatic, "\\n" as a line break; the key itself when unknown.
    static std::string Get(const std::string& key);
    // The built-in text of key in LangModule::LangTypeStatic (English for languages beyond the five).
    static std::string Get(GameFrameWorkLangKey key);

    // The text of key in lang: the language's column, English for AR, Th, Sv, Ro and Ni; the key itself
    // when unknown.
    std::string Get(const std::string& key, ELangType lang) const;

    // Text of each language by key, as read from the table's text (a JSON list of rows with a text "id"
    // and a column per language); rows without an id are skipped, a repeated id is logged (the first wins).
    using Table = std::map<std::string, std::array<std::string, kLangTypeCount>>;
    static Table ReadTable(std::string_view text);

private:
    GameFrameWorkLang();
    Table m_Table;
};

}  // namespace GameFramework
