// Fuzzes the readers of the configuration tables a game's package carries: the video-button table
// ("VideoBtnConfig"), the language texts and images ("LanguageConfig", "MLanguageImageConfig") and the
// framework's own texts ("GFLanguageConfig"). Any text gives rows or none without a crash; a video row
// written back as JSON reads back the same; a language row exists exactly when its JSON has a text id, and
// answers every language (nothing for a value outside them).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "framework/lang/game_frame_work_lang.h"
#include "framework/lang/lang_data.h"
#include "framework/resources/config_read.h"
#include "framework/sdk/video_btn_manager.h"

using namespace GameFramework;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool Same(const SDK::VideoBtnData& a, const SDK::VideoBtnData& b) {
    return a.id == b.id && a.videFlag == b.videFlag && a.showType == b.showType && a.AudioId == b.AudioId &&
           a.Video_param1 == b.Video_param1 && a.Video_param2 == b.Video_param2 &&
           a.ReportLable == b.ReportLable;
}

void VideoRows(std::string_view text) {
    const auto rows = SDK::VideoBtnManager::ParseRows(text);
    nlohmann::json written = nlohmann::json::array();
    for (const auto& row : rows)
        written.push_back({{"id", row.id},
                           {"videFlag", static_cast<int>(row.videFlag)},
                           {"showType", static_cast<int>(row.showType)},
                           {"AudioId", row.AudioId},
                           {"Video_param1", row.Video_param1},
                           {"Video_param2", row.Video_param2},
                           {"ReportLable", row.ReportLable}});
    const auto again = SDK::VideoBtnManager::ParseRows(written.dump());
    Check(again.size() == rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) Check(Same(rows[i], again[i]));
}

bool HasTextId(const nlohmann::json& row) {
    return row.is_object() && row.contains("id") && row["id"].is_string();
}

void LanguageRows(std::string_view text) {
    const auto rows = ConfigRead::ParseRows(text, "LanguageConfig");
    Check(!rows || rows->is_array());
    if (!rows) return;
    for (const auto& row : *rows) {
        const auto texts = LangData::FromJson(row);
        const auto images = ImageData::FromJson(row);
        Check(texts.has_value() == HasTextId(row) && images.has_value() == HasTextId(row));
        if (!texts) continue;
        Check(texts->id == row["id"].get<std::string>() && images->id == texts->id);
        for (int lang = -1; lang <= kLangTypeCount; ++lang) {
            const auto type = static_cast<ELangType>(lang);
            const bool inRange = IsLangTypeValue(lang);
            Check(inRange || (texts->Text(type).empty() && images->Images(type).empty()));
        }
    }
}

void FrameworkTexts(std::string_view text) {
    const auto table = GameFrameWorkLang::ReadTable(text);
    for (const auto& [key, columns] : table)
        Check(columns.size() == static_cast<std::size_t>(kLangTypeCount));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every reader logs what it skips; a fuzzing run has no use for the lines.
    Engine::Debug::EnableConsole(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    VideoRows(text);
    LanguageRows(text);
    FrameworkTexts(text);
    return 0;
}
