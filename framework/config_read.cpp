// The configuration package and the reading of its row tables.
#include "framework/config_read.h"

#include "engine/asset_package.h"
#include "engine/statics.h"
#include "engine/text_asset.h"
#include "framework/c_log.h"

namespace GameFramework {

namespace {
// Holds one shared configuration package and turns its text assets into JSON row tables.
// SetConfigBundle installs the package, ReadRows fetches a table by name once the package reports
// itself loaded, and TextField takes strings out of single rows. The pointer is a function-local
// static, built on first use, and the reset callback drops it together with the JSON flag.
std::shared_ptr<Engine::AssetPackage>& Bundle() {
    static std::shared_ptr<Engine::AssetPackage> bundle;
    return bundle;
}
const bool kReset = Engine::Statics::OnReset([] {
    Bundle().reset();
    ConfigRead::IsUserJsonUtility = false;
});
}  // namespace

bool ConfigRead::IsConfigBundleLoaded() { return Bundle() && Bundle()->isLoaded(); }

std::shared_ptr<Engine::AssetPackage> ConfigRead::ConfigBundle() {
    return IsConfigBundleLoaded() ? Bundle() : nullptr;
}

void ConfigRead::SetConfigBundle(std::shared_ptr<Engine::AssetPackage> bundle) { Bundle() = std::move(bundle); }

std::optional<nlohmann::json> ConfigRead::ReadRows(std::string_view assetName) {
    auto bundle = ConfigBundle();
    if (!bundle) {
        CLog::Error("ConfigRead: the configuration package is not loaded; cannot read ", assetName);
        return std::nullopt;
    }
    auto text = bundle->LoadAsset<Engine::TextAsset>(assetName);
    if (!text) {
        CLog::Error("ConfigRead: no table ", assetName, " in ", bundle->name());
        return std::nullopt;
    }
    // With exceptions off, malformed text gives a discarded value, which is not an array, so the
    // check below catches bad syntax as well as a wrong top-level type.
    auto rows = nlohmann::json::parse(text->text(), nullptr, /*allow_exceptions=*/false);
    if (!rows.is_array()) {
        CLog::Error("ConfigRead: table ", assetName, " is not a JSON list of rows");
        return std::nullopt;
    }
    return rows;
}

// A missing field and a non-string one look the same to the caller: {"Id": 7} asked for "Id" gives
// an empty string.
std::string ConfigRead::TextField(const nlohmann::json& row, const char* field) {
    if (!row.is_object()) return {};
    auto it = row.find(field);
    return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace GameFramework
