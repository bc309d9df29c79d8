// Rows of the game's language tables: "LanguageConfig" (a text per language) and "MLanguageImageConfig"
// (an atlas name and a sprite name per language).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "framework/settings/lang_type.h"

namespace GameFramework {

class LangData {
public:
    std::string id;
    std::string zh_cn, zh_tw, en, ja, ko, ru, sp, fr, po, ge, ar, It, Ma, Vi, In, Th, PL, Tr, Sv, Ro, Ni;

    // The column of the language; "" for a value outside the enumeration.
    const std::string& Text(ELangType lang) const;
    // A row from its JSON object; nothing when it has no text "id". Missing or non-text columns are "".
    static std::optional<LangData> FromJson(const nlohmann::json& row);
};

class ImageData {
public:
    std::string id;
    std::vector<std::string> zh_cn, zh_tw, en, ja, ko, ru, sp, fr, po, ge, ar, It, Ma, Vi, In, Th, PL, Tr, Sv,
        Ro, Ni;

    // The column of the language (atlas name, sprite name); empty for a value outside the enumeration.
    const std::vector<std::string>& Images(ELangType lang) const;
    // A row from its JSON object; nothing when it has no text "id". A missing column is empty; non-text
    // entries of a column read "".
    static std::optional<ImageData> FromJson(const nlohmann::json& row);
};

}  // namespace GameFramework
