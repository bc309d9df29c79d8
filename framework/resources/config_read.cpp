// The configuration package and the reading of its row tables.
#include "framework/resources/config_read.h"

#include "framework/core/game_frame_entry.h"

#include "engine/assets/asset_package.h"
#include "engine/assets/text_asset.h"
#include "engine/core/statics.h"
#include "framework/log/c_log.h"
#include "framework/resources/res_load_helper.h"

namespace GameFramework {

namespace {
// Keeps one configuration package in function-local statics and turns its text assets into JSON
// row arrays. LoadConfigBundle or SetConfigBundle fills the slot, ReadRows takes a text asset from
// it, and ParseRows checks that the text is a JSON list. A failed load is logged and passed on as
// done(false), a failed read as an empty optional.
std::shared_ptr<Engine::AssetPackage>& Bundle() {
    static std::shared_ptr<Engine::AssetPackage> bundle;
    return bundle;
}
// The load's hold of the configuration package, kept while it is the one read; the next load's replaces it.
std::shared_ptr<const void>& BundleHold() {
    static std::shared_ptr<const void> hold;
    return hold;
}
const bool kReset = Engine::Statics::OnReset(
    [] {
        Bundle().reset();
        BundleHold().reset();
        ConfigRead::IsUserJsonUtility = false;
    },
    Engine::Statics::Layer::Framework);
// Shutdown clears just the flag; the package and its hold stay in place.
const bool kShutdownStep = GameFrameEntry::AddShutdownStep([] { ConfigRead::IsUserJsonUtility = false; });
}  // namespace

bool ConfigRead::IsConfigBundleLoaded() { return Bundle() && Bundle()->isLoaded(); }

std::shared_ptr<Engine::AssetPackage> ConfigRead::ConfigBundle() {
    // A package unloaded elsewhere stays in the slot but is reported as null.
    return IsConfigBundleLoaded() ? Bundle() : nullptr;
}

void ConfigRead::SetConfigBundle(std::shared_ptr<Engine::AssetPackage> bundle) {
    Bundle() = std::move(bundle);
}

void ConfigRead::LoadConfigBundle(std::function<void(bool loaded)> done) {
    ResLoadHelper::LoadAsset(
        kConfigBundlePath, [done = std::move(done)](const std::shared_ptr<ResourcesInfo>& info) {
            // A non-null info is not enough: its package may be absent or already unloaded.
            const bool loaded = info && info->MyAssetBundle && info->MyAssetBundle->isLoaded();
            // Taken in both cases; on failure the local drops it when the callback returns.
            auto hold = ResourcesInfo::HoldOf(info);
            if (loaded) {
                SetConfigBundle(info->MyAssetBundle);
                // Replaces the previous load's hold only after the new package is in the slot.
                BundleHold() = std::move(hold);
            } else
                CLog::Error(std::string("ConfigRead: the configuration package ") + kConfigBundlePath +
                            " did not load");
            // Runs last, so that on success done can call ReadRows right away.
            if (done) done(loaded);
        });
}

std::optional<nlohmann::json> ConfigRead::ReadRows(std::string_view assetName) {
    auto bundle = ConfigBundle();
    if (!bundle) {
        CLog::Error("ConfigRead: the configuration package is not loaded; cannot read " +
                    std::string(assetName));
        return std::nullopt;
    }
    auto text = bundle->LoadAsset<Engine::TextAsset>(assetName);
    if (!text) {
        CLog::Error("ConfigRead: no table " + std::string(assetName) + " in " + bundle->name());
        return std::nullopt;
    }
    return ParseRows(text->text(), assetName);
}

std::optional<nlohmann::json> ConfigRead::ParseRows(std::string_view text, std::string_view assetName) {
    // With exceptions off, malformed text gives a discarded value, which is_array rejects just as
    // it does objects and scalars: {"a":1} fails, while [] passes as zero rows.
    auto rows = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!rows.is_array()) {
        CLog::Error("ConfigRead: table " + std::string(assetName) + " is not a JSON list of rows");
        return std::nullopt;
    }
    return rows;
}

std::string ConfigRead::TextField(const nlohmann::json& row, const char* field) {
    if (!row.is_object()) return {};
    auto it = row.find(field);
    // Values are not converted: for the row {"id":5}, the field id gives "".
    return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace GameFramework
