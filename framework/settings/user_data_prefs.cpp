// The user-data store: file format, load reports, save skipping by digest, atomic writes.
#include "framework/settings/user_data_prefs.h"

#include <charconv>
#include <filesystem>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/local_file.h"
#include "engine/core/statics.h"
#include "framework/files/md5_utils.h"
#include "framework/log/c_log.h"
#include "framework/settings/game_path.h"
#include "framework/settings/i_user_data_reports.h"
#include "framework/settings/user_data.h"

namespace GameFramework {
namespace {
// Keeps the user's records in memory between one load from the file and explicit saves. OnInit
// fills this shared store, the getters and setters reach records through Find and Slot, and OnSave
// serializes the whole list and writes it when its digest differs from that of the last successful
// save. Before OnInit, reads return the caller's default and writes are dropped. The index holds
// positions in the record list, so the two must change together.
struct Store {
    // Records in first-written order, so the file keeps a stable order; index by key.
    std::optional<std::vector<UserVariable>> records;
    std::map<std::string, size_t> index;
    // OnInit leaves this unset, so the first save after a load writes the file even when no value
    // changed.
    std::string lastDigest;
    bool storageEnabled = true;
};
Store& S() {
    static Store s;
    return s;
}
// Replacing the whole store also drops the loaded state, so OnInit reads the file again after a
// reset.
const bool kReset = Engine::Statics::OnReset([] { S() = Store{}; }, Engine::Statics::Layer::Framework);

// The pointer leads into the record vector and holds only until a record is added or removed.
UserVariable* Find(const std::string& key) {
    auto& s = S();
    if (!s.records) return nullptr;
    auto it = s.index.find(key);
    return it == s.index.end() ? nullptr : &(*s.records)[it->second];
}

// Finds the key's record or appends one with empty values; null when the store is not loaded or
// the key is empty, which makes the setters do nothing.
UserVariable* Slot(const std::string& key) {
    auto& s = S();
    if (!s.records || key.empty()) return nullptr;
    if (auto* found = Find(key)) return found;
    // The size before the append is the new record's position: with two records stored, the third
    // gets index 2.
    s.index.emplace(key, s.records->size());
    s.records->push_back(UserVariable{key, "", 0, 0});
    return &s.records->back();
}

// Erasing shifts the later records down: with A, B, C at 0, 1, 2, removing B moves C to 1. Records
// must be loaded, since they are dereferenced unchecked.
void Reindex() {
    auto& s = S();
    s.index.clear();
    for (size_t i = 0; i < s.records->size(); ++i) s.index[(*s.records)[i].Key] = i;
}

// A float as its shortest decimal form, so 0.1f is stored as 0.1 and not as its double expansion.
double StoredFloat(float value) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    double out = 0;
    std::from_chars(buf, res.ptr, out);
    return out;
}

// One record of the file; nullopt for a record whose members have the wrong types.
std::optional<UserVariable> ParseRecord(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    UserVariable v;
    auto member = [&](const char* name) -> const nlohmann::json* {
        // A null member counts as absent and keeps its default. The JSON library writes NaN and
        // infinity as null, so such a FloatVar loads back as 0.
        auto it = j.find(name);
        return it == j.end() || it->is_null() ? nullptr : &*it;
    };
    if (auto* m = member("Key")) {
        if (!m->is_string()) return std::nullopt;
        v.Key = m->get<std::string>();
    }
    if (auto* m = member("StrVar")) {
        if (!m->is_string()) return std::nullopt;
        v.StrVar = m->get<std::string>();
    }
    if (auto* m = member("IntVar")) {
        if (!m->is_number_integer()) return std::nullopt;
        // Read as 64 bits so that the range check sees the real number: 3000000000 rejects the
        // record instead of wrapping to a negative int.
        const auto n = m->get<std::int64_t>();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
        v.IntVar = static_cast<int>(n);
    }
    if (auto* m = member("FloatVar")) {
        if (!m->is_number()) return std::nullopt;
        v.FloatVar = m->get<float>();
    }
    return v;
}

// The records of the file's text, or nullopt when the text is not a user-data object.
std::optional<std::vector<UserVariable>> ParseFile(const std::string& text) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    std::vector<UserVariable> records;
    auto list = j.find("UserDataList");
    // An object without a list is a valid, empty store; a list of another type counts as damage to
    // the whole file, while a bad record costs only itself.
    if (list == j.end() || list->is_null()) return records;
    if (!list->is_array()) return std::nullopt;
    for (const auto& item : *list) {
        if (auto v = ParseRecord(item))
            records.push_back(std::move(*v));
        else
            CLog::Warning("UserDataPrefs: skipped a record with members of the wrong type: " + item.dump());
    }
    return records;
}
}  // namespace

std::string UserDataPrefs::FilePath() { return GamePath::Instance().UserDataPath() + "UserData.txt"; }

bool UserDataPrefs::IsLoaded() { return S().records.has_value(); }

void UserDataPrefs::OnInit() {
    auto& s = S();
    if (s.records) {
        CLog::Log(LogTAG::GFDefault, "UserDataPrefs已经初始化");
        return;
    }
    // Made present before the file is examined, so a missing or damaged file still leaves a
    // loaded, empty store that accepts values.
    s.records.emplace();
    s.index.clear();
    const std::string path = FilePath();
    std::error_code ec;
    // The error_code form turns a file system error into "no file" instead of an exception.
    if (!std::filesystem::is_regular_file(path, ec)) {
        Engine::Upcall<IUserDataReports>::Get().ClientError(1001, "文件不存在");
        return;
    }
    auto text = Engine::ReadFile(path);
    auto records = text ? ParseFile(*text) : std::nullopt;
    if (!records) {
        Engine::Upcall<IUserDataReports>::Get().ClientError(1001, "数据解析失败");
        return;
    }
    for (auto& record : *records) {
        if (record.Key.empty()) continue;
        // For a repeated key the last record's values win at the first one's position: A=1, B=2,
        // A=3 loads as A=3, B=2.
        if (auto* existing = Find(record.Key))
            *existing = std::move(record);
        else {
            // The key is indexed before the record is moved, because the move may leave record.Key
            // empty.
            s.index.emplace(record.Key, s.records->size());
            s.records->push_back(std::move(record));
        }
    }
}

std::string UserDataPrefs::Serialize() {
    // Members in the records' field order: Key, StrVar, IntVar, FloatVar.
    auto list = nlohmann::ordered_json::array();
    if (S().records)
        for (const auto& v : *S().records)
            list.push_back({{"Key", v.Key},
                            {"StrVar", v.StrVar},
                            {"IntVar", v.IntVar},
                            {"FloatVar", StoredFloat(v.FloatVar)}});
    return nlohmann::ordered_json{{"UserDataList", std::move(list)}}.dump();
}

bool UserDataPrefs::OnSave() {
    auto& s = S();
    if (!s.records) {
        // Saving an unloaded store would replace the user's file with an empty one.
        CLog::Warning("UserDataPrefs: not loaded yet, nothing is saved (the stored file is kept)");
        return false;
    }
    if (!s.storageEnabled) {
        CLog::Warning("UserDataPrefs数据存储功能被禁用了");
        return false;
    }
    const std::string text = Serialize();
    const std::string digest = MD5Utils::MD5String(text);
    // Comparing digests works because Serialize gives the same text for the same records in the
    // same order. No save report is sent on this path.
    if (digest == s.lastDigest) {
        CLog::Log(LogTAG::GameTAG1, "UserData数据没有发生变化，不存储");
        return true;
    }
    std::string error;
    if (!Engine::WriteFileAtomic(FilePath(), text, &error)) {
        // The digest stays that of the last good write, so the next save tries again.
        CLog::Error("UserDataPrefs: save failed, the previous file is kept: " + error);
        return false;
    }
    s.lastDigest = digest;
    // A missing login record and one with an empty StrVar are reported as different cases.
    const UserVariable* login = Find("GF_LoginUserID");
    Engine::Upcall<IUserDataReports>::Get().UserDataSaved(!login                  ? "空"
                                                          : login->StrVar.empty() ? "userId空"
                                                                                  : login->StrVar);
    return true;
}

// The default applies only when the key is missing, not when another slot was written: after
// SetString("k", "7"), GetInt("k", 5) returns 0. The other getters behave alike.
int UserDataPrefs::GetInt(const std::string& key, int defaultValue) {
    const auto* v = Find(key);
    return v ? v->IntVar : defaultValue;
}
float UserDataPrefs::GetFloat(const std::string& key, float defaultValue) {
    const auto* v = Find(key);
    return v ? v->FloatVar : defaultValue;
}
std::string UserDataPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    const auto* v = Find(key);
    return v ? v->StrVar : defaultValue;
}

// Each setter changes one slot and leaves the record's other values as they were; the file changes
// only at OnSave.
void UserDataPrefs::SetInt(const std::string& key, int value) {
    if (auto* v = Slot(key)) v->IntVar = value;
}
void UserDataPrefs::SetFloat(const std::string& key, float value) {
    if (auto* v = Slot(key)) v->FloatVar = value;
}
void UserDataPrefs::SetString(const std::string& key, const std::string& value) {
    if (auto* v = Slot(key)) v->StrVar = value;
}

bool UserDataPrefs::HasKey(const std::string& key) { return Find(key) != nullptr; }

void UserDataPrefs::DeleteKey(const std::string& key) {
    auto& s = S();
    auto it = s.index.find(key);
    if (!s.records || it == s.index.end()) return;
    // The position is taken from the iterator before Reindex clears the index and invalidates it.
    s.records->erase(s.records->begin() + static_cast<std::ptrdiff_t>(it->second));
    Reindex();
}

void UserDataPrefs::DeleteAll() {
    auto& s = S();
    if (!s.records) return;
    // The store stays loaded, so a following OnSave can write an empty list.
    s.records->clear();
    s.index.clear();
}

// Only OnSave consults the switch; values can still be read and changed in memory while it is off,
// and OnInit leaves it as set.
void UserDataPrefs::SetStorageEnabled(bool enabled) { S().storageEnabled = enabled; }
bool UserDataPrefs::IsStorageEnabled() { return S().storageEnabled; }

}  // namespace GameFramework
