// Loading, parsing and lookup of the rewarded-video table.
#include "framework/sdk/video_btn_manager.h"

#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/asset_package.h"
#include "engine/assets/text_asset.h"
#include "engine/core/log.h"
#include "engine/core/statics.h"
#include "framework/log/c_log.h"
#include "framework/resources/config_read.h"

namespace GameFramework::SDK {

namespace {
// Loads the table on demand: a lookup that finds it unloaded sends the text asset of the
// configuration bundle through ParseRows and puts the rows into a map by id, which later lookups
// read. The map and its loaded flag sit in one state object shared by the loader, the lookup, the
// setter and the reset hook. ParseRows touches none of that state, so it can be called alone on
// any text.
struct TableState {
    bool loaded = false;
    std::map<int, VideoBtnData> table;
};
// The static is built at the first call, so the state exists even when code that runs during
// static initialisation asks for it.
TableState& S() {
    static TableState s;
    return s;
}
const bool kReset = Engine::Statics::OnReset([] { S() = TableState{}; }, Engine::Statics::Layer::Framework);

// Goes by how the number is written: 2 passes, while 2.0 is held as a floating-point value and "2"
// as text, so both are refused.
bool IsInteger(const nlohmann::json& v) { return v.is_number_integer() || v.is_number_unsigned(); }

// A field of the row when it is there and of the kind asked; a field of another kind is logged and skipped.
const nlohmann::json* Field(const nlohmann::json& row, int id, const char* field, bool integer) {
    // A missing field and an explicit null are treated alike and without a log line. The pointer
    // returned leads into the row, so it is valid only as long as the row is.
    auto it = row.find(field);
    if (it == row.end() || it->is_null()) return nullptr;
    if (integer ? IsInteger(*it) : it->is_string()) return &*it;
    CLog::Error(std::string("videoBtn:") + VideoBtnManager::kTableName + " row " + std::to_string(id) +
                ": field " + field + " is not " + (integer ? "an integer" : "a text") + ": " + it->dump());
    return nullptr;
}
void ReadInt(const nlohmann::json& row, int id, const char* field, int& out) {
    // Leaves out untouched when the field is absent or refused, so whatever the caller put there
    // beforehand serves as the default.
    if (auto* v = Field(row, id, field, true)) out = v->get<int>();
}
void ReadText(const nlohmann::json& row, int id, const char* field, std::string& out) {
    if (auto* v = Field(row, id, field, false)) out = v->get<std::string>();
}

void LoadTable() {
    auto bundle = ConfigRead::ConfigBundle();
    // Returns before the old rows are cleared or the flag is set, so the next lookup tries again,
    // and rows left over from before ClearLoaded can still be found.
    if (!bundle) {
        CLog::Error("videoBtn:配置文件AB资源为null");
        return;
    }
    CLog::Log("videoBtn:读取视频按钮数据");
    auto& s = S();
    s.table.clear();
    if (auto text = bundle->LoadAsset<Engine::TextAsset>(VideoBtnManager::kTableName)) {
        for (auto& row : VideoBtnManager::ParseRows(text->text())) {
            const int id = row.id;
            // The first row with an id wins, since emplace leaves an existing entry alone: of two
            // rows with id 5, the second is logged and dropped.
            if (!s.table.emplace(id, std::move(row)).second)
                CLog::Error("表[视频表]中有相同键(" + std::to_string(id) + ")");
        }
    } else {
        CLog::Error(std::string("videoBtn:配置包中没有表") + VideoBtnManager::kTableName);
    }
    // Set even when the bundle has no such asset, so the table then counts as loaded but empty and
    // is not read again until ClearLoaded or a reset.
    s.loaded = true;
}
}  // namespace

std::vector<VideoBtnData> VideoBtnManager::ParseRows(std::string_view text) {
    std::vector<VideoBtnData> rows;
    const size_t start = text.find('[');
    // With exceptions off, malformed text gives a discarded value, and text without a "[" gives a
    // null one. Neither is an array, so the check below catches both.
    nlohmann::json list = start == std::string_view::npos ? nlohmann::json()
                                                          : nlohmann::json::parse(text.substr(start), nullptr,
                                                                                  /*allow_exceptions=*/false);
    if (!list.is_array()) {
        CLog::Error(std::string("videoBtn:") + kTableName + " is not a JSON list of rows");
        return rows;
    }
    for (const auto& row : list) {
        auto id = row.is_object() ? row.find("id") : row.end();
        // The order of the tests matters: the iterator is dereferenced only once the row is known
        // to be an object that has an id.
        if (!row.is_object() || id == row.end() || !IsInteger(*id)) {
            CLog::Error(std::string("videoBtn:") + kTableName +
                        " row without an integer id skipped: " + row.dump());
            continue;
        }
        VideoBtnData data;
        data.id = id->get<int>();
        // ReadInt writes to an int, so the enumerations pass through local ints that start at the
        // row's defaults. A number without a member, such as 7, is cast and kept as it is.
        int flag = static_cast<int>(data.videFlag), showType = static_cast<int>(data.showType);
        ReadInt(row, data.id, "videFlag", flag);
        ReadInt(row, data.id, "showType", showType);
        data.videFlag = static_cast<VaroSDK::VideFlag>(flag);
        data.showType = static_cast<BtnShowType>(showType);
        ReadInt(row, data.id, "AudioId", data.AudioId);
        ReadText(row, data.id, "Video_param1", data.Video_param1);
        ReadText(row, data.id, "Video_param2", data.Video_param2);
        ReadText(row, data.id, "ReportLable", data.ReportLable);
        rows.push_back(std::move(data));
    }
    return rows;
}

std::optional<VideoBtnData> VideoBtnManager::GetVideoBtnData(int id) {
    if (!S().loaded) LoadTable();
    auto it = S().table.find(id);
    if (it == S().table.end()) {
        Engine::Debug::Log("未找到视频按钮数据===[" + std::to_string(id) + "]");
        return std::nullopt;
    }
    // Hands out a copy, so a later reload or SetVideoBtnData does not change what the caller
    // holds.
    return it->second;
}

void VideoBtnManager::SetVideoBtnData(std::map<int, VideoBtnData> table) {
    S().table = std::move(table);
    // Without the flag the next lookup would read the package and replace the installed table.
    S().loaded = true;
}

bool VideoBtnManager::IsLoaded() { return S().loaded; }

// Only lowers the flag; the rows stay in the map until a load clears them.
void VideoBtnManager::ClearLoaded() { S().loaded = false; }

}  // namespace GameFramework::SDK
