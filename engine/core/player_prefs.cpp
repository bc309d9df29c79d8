// Preferences held in memory and saved as JSON.
#include "engine/core/player_prefs.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/application.h"
#include "engine/core/local_file.h"
#include "engine/core/log.h"
#include "engine/core/statics.h"

namespace Engine {
namespace {
// Keeps the preferences as one JSON object, loaded from the file on first access through Data.
// Getters and setters work on that copy in memory, and changes reach the disk only through Save.
std::optional<nlohmann::json>& Store() {
    static std::optional<nlohmann::json> store;
    return store;
}
// A reset discards unsaved changes; the next access reads the file again.
const bool kReset = Statics::OnReset([] { Store().reset(); }, Statics::Layer::Engine);

nlohmann::json& Data() {
    auto& store = Store();
    if (!store) {
        // Set before the read, so a missing file gives an empty store without a warning.
        store = nlohmann::json::object();
        if (auto text = ReadFile(PlayerPrefs::FilePath())) {
            // With exceptions off, bad text yields a discarded value. That fails the object test
            // below, as does valid JSON such as "[1]".
            auto parsed = nlohmann::json::parse(*text, nullptr, false);
            if (parsed.is_object())
                store = std::move(parsed);
            else
                Debug::LogWarning("PlayerPrefs: unreadable store, starting empty: " +
                                  PlayerPrefs::FilePath());
        }
    }
    return *store;
}
}  // namespace

std::string PlayerPrefs::FilePath() { return Application::persistentDataPath() + "/PlayerPrefs.json"; }

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    auto& d = Data();
    auto it = d.find(key);
    // A value stored as another type counts as absent, so a key set with SetFloat gives the
    // default here.
    return it != d.end() && it->is_number_integer() ? it->get<int>() : defaultValue;
}
void PlayerPrefs::SetInt(const std::string& key, int value) { Data()[key] = value; }

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    auto& d = Data();
    auto it = d.find(key);
    return it != d.end() && it->is_number_float() ? it->get<float>() : defaultValue;
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
    // Stored as a floating-point number even when whole: 2 is saved as 2.0, which GetFloat's type
    // test accepts after a reload. Adding 0.0 turns negative zero into plain zero.
    Data()[key] = static_cast<double>(value) + 0.0;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    auto& d = Data();
    auto it = d.find(key);
    return it != d.end() && it->is_string() ? it->get<std::string>() : defaultValue;
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Data()[key] = value; }

bool PlayerPrefs::HasKey(const std::string& key) { return Data().contains(key); }
void PlayerPrefs::DeleteKey(const std::string& key) { Data().erase(key); }
// The file keeps its old contents until the next Save.
void PlayerPrefs::DeleteAll() { Data() = nlohmann::json::object(); }

bool PlayerPrefs::Save() {
    std::string error;
    if (WriteFileAtomic(FilePath(), Data().dump(2), &error)) return true;
    Debug::LogError("PlayerPrefs: save failed: " + error);
    return false;
}

}  // namespace Engine
