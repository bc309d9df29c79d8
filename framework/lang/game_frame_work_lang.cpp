// The framework's text tables: the built-in resource's table by key and the built-in texts by enum key.
#include "framework/lang/game_frame_work_lang.h"

#include <nlohmann/json.hpp>

#include "engine/assets/resources.h"
#include "engine/assets/text_asset.h"
#include "framework/core/plain_singleton.h"
#include "framework/lang/lang_module.h"
#include "framework/log/c_log.h"
#include "framework/resources/config_read.h"

namespace GameFramework {

namespace {

struct BuiltInText {
    GameFrameWorkLangKey key;
    // ZH_CN, ZH_TW, EN, JA, KO.
    std::array<const char*, 5> texts;
};

constexpr BuiltInText kBuiltIn[] = {
    {GameFrameWorkLangKey::VideoNoReady,
     {"广告尚未准备好", "廣告尚未準備好", "The ad is not ready", "広告はまだ用意されていない",
      "광고가 현재 준비 중입니다"}},
    {GameFrameWorkLangKey::AntiAddictionTips,
     {"本游戏适合18岁以上的用户使用。抵制不良游戏，拒绝盗版游戏。注意自我保护，谨防受骗上当。适度游戏益脑，"
      "沉迷游戏伤身。合理安排时间，享受健康生活。",
      "", "", "", ""}},
    {GameFrameWorkLangKey::True, {"确认", "確認", "Yes", "Yes", "Yes"}},
    {GameFrameWorkLangKey::Fasle, {"取消", "取消", "No", "No", "No"}},
    {GameFrameWorkLangKey::Evaluate_Title,
     {"喜欢这个游戏吗？", "喜歡這個遊戲嗎？", "Do you like this game?", "このゲームは好きですか？",
      "이 게임이 마음에 드시나요?"}},
    {GameFrameWorkLangKey::Evaluate_unLike, {"不喜欢", "不喜歡", "Not really", "好きではない", "별로예요"}},
    {GameFrameWorkLangKey::Evaluate_wait, {"稍后再说", "稍後再說", "Later", "あとで", "나중에"}},
    {GameFrameWorkLangKey::Evaluate_GoEvaluate, {"去评价", "去評價", "Rate now", "評価する", "평가하기"}},
    {GameFrameWorkLangKey::Login_Reconnect, {"重新连接", "重新連接", "Reconnect", "再接続", "다시 연결"}},
    {GameFrameWorkLangKey::Login_GoLogin, {"去登录", "去登入", "Log in", "ログイン", "로그인"}},
    {GameFrameWorkLangKey::Login_LoginTimeOut,
     {"登录超时，请重试", "登入逾時，請重試", "Login timed out, please try again",
      "ログインがタイムアウトしました。もう一度お試しください",
      "로그인 시간이 초과되었습니다. 다시 시도해 주세요"}},
};
}  // namespace

GameFrameWorkLang& GameFrameWorkLang::Instance() {
    return PlainSingleton<GameFrameWorkLang>::Get(
        [] { return std::unique_ptr<GameFrameWorkLang>(new GameFrameWorkLang()); });
}

GameFrameWorkLang::GameFrameWorkLang() {
    auto asset = Engine::Resources::Load<Engine::TextAsset>(kConfigPath);
    if (!asset) {
        CLog::Error("GFLanguageConfig配置文件不存在");
        return;
    }
    m_Table = ReadTable(asset->text());
}

GameFrameWorkLang::Table GameFrameWorkLang::ReadTable(std::string_view text) {
    Table table;
    auto rows = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!rows.is_array()) {
        CLog::Error("GFLanguageConfig: the table is not a JSON list of rows");
        return table;
    }
    for (auto& row : rows) {
        if (!row.is_object() || !row.contains("id") || !row["id"].is_string()) continue;
        std::array<std::string, kLangTypeCount> columns;
        for (int i = 0; i < kLangTypeCount; ++i)
            columns[static_cast<std::size_t>(i)] =
                ConfigRead::TextField(row, ToString(static_cast<ELangType>(i)).c_str());
        const std::string id = row["id"].get<std::string>();
        if (!table.emplace(id, std::move(columns)).second)
            CLog::Error("表[GFLanguageConfig]中有相同键(" + id + ")");
    }
    return table;
}

std::string GameFrameWorkLang::Get(const std::string& key, ELangType lang) const {
    auto it = m_Table.find(key);
    if (it == m_Table.end()) return key;
    switch (lang) {
        case ELangType::AR:
        case ELangType::Th:
        case ELangType::Sv:
        case ELangType::Ro:
        case ELangType::Ni: return it->second[static_cast<std::size_t>(ELangType::EN)];
        default: break;
    }
    const int i = static_cast<int>(lang);
    return IsLangTypeValue(i) ? it->second[static_cast<std::size_t>(i)] : key;
}

std::string GameFrameWorkLang::Get(const std::string& key) {
    return LangModule::ReplaceLineBreaks(Instance().Get(key, LangModule::LangTypeStatic));
}

std::string GameFrameWorkLang::Get(GameFrameWorkLangKey key) {
    int column = static_cast<int>(LangModule::LangTypeStatic);
    if (column < 0 || column > static_cast<int>(ELangType::KO)) column = static_cast<int>(ELangType::EN);
    for (const auto& text : kBuiltIn)
        if (text.key == key) return text.texts[static_cast<std::size_t>(column)];
    return {};
}

}  // namespace GameFramework
