// Column lookup and JSON reading of the language table rows.
#include "framework/lang/lang_data.h"

#include <array>
#include <nlohmann/json.hpp>

#include "framework/resources/config_read.h"

namespace GameFramework {

namespace {
// Field names in ELangType order.
constexpr std::array<const char*, kLangTypeCount> kColumns = {
    "zh_cn", "zh_tw", "en", "ja", "ko", "ru", "sp", "fr", "po", "ge", "ar",
    "It",    "Ma",    "Vi", "In", "Th", "PL", "Tr", "Sv", "Ro", "Ni",
};

template <class Row, class Column>
std::array<Column Row::*, kLangTypeCount> Members() {
    return {&Row::zh_cn, &Row::zh_tw, &Row::en, &Row::ja, &Row::ko, &Row::ru, &Row::sp,
            &Row::fr,    &Row::po,    &Row::ge, &Row::ar, &Row::It, &Row::Ma, &Row::Vi,
            &Row::In,    &Row::Th,    &Row::PL, &Row::Tr, &Row::Sv, &Row::Ro, &Row::Ni};
}

std::optional<std::string> RowId(const nlohmann::json& row) {
    if (!row.is_object()) return std::nullopt;
    auto it = row.find("id");
    if (it == row.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}
}  // namespace

const std::string& LangData::Text(ELangType lang) const {
    static const std::string empty;
    static const auto members = Members<LangData, std::string>();
    const int i = static_cast<int>(lang);
    return IsLangTypeValue(i) ? this->*members[static_cast<std::size_t>(i)] : empty;
}

std::optional<LangData> LangData::FromJson(const nlohmann::json& row) {
    auto id = RowId(row);
    if (!id) return std::nullopt;
    LangData data;
    data.id = std::move(*id);
    static const auto members = Members<LangData, std::string>();
    for (std::size_t i = 0; i < kColumns.size(); ++i)
        data.*members[i] = ConfigRead::TextField(row, kColumns[i]);
    return data;
}

const std::vector<std::string>& ImageData::Images(ELangType lang) const {
    static const std::vector<std::string> empty;
    static const auto members = Members<ImageData, std::vector<std::string>>();
    const int i = static_cast<int>(lang);
    return IsLangTypeValue(i) ? this->*members[static_cast<std::size_t>(i)] : empty;
}

std::optional<ImageData> ImageData::FromJson(const nlohmann::json& row) {
    auto id = RowId(row);
    if (!id) return std::nullopt;
    ImageData data;
    data.id = std::move(*id);
    static const auto members = Members<ImageData, std::vector<std::string>>();
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        auto it = row.find(kColumns[i]);
        if (it == row.end() || !it->is_array()) continue;
        auto& column = data.*members[i];
        for (auto& entry : *it)
            column.push_back(entry.is_string() ? entry.get<std::string>() : std::string());
    }
    return data;
}

}  // namespace GameFramework
