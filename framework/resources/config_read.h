// Reader of the framework's configuration tables: text assets of the configuration package, each a JSON list
// of rows whose keys are the row type's field names.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Engine {
class AssetPackage;
}

namespace GameFramework {

class ConfigRead {
public:
    // Whether tables are read with the engine's JSON utility; cleared when the registry shuts down.
    static inline bool IsUserJsonUtility = false;

    // The configuration package under AppSetting::ConfigBundleDir that LoadConfigBundle asks for.
    static constexpr const char* kConfigBundlePath = "Data/Config/GameConfig";

    // Whether the configuration package is loaded (and has not been unloaded since).
    static bool IsConfigBundleLoaded();
    static std::shared_ptr<Engine::AssetPackage> ConfigBundle();
    // Uses a package loaded elsewhere as the configuration package (null forgets it).
    static void SetConfigBundle(std::shared_ptr<Engine::AssetPackage> bundle);
    // Asks the resources module for kConfigBundlePath; once it has loaded (after the module's step) it is
    // the configuration package and done(true) runs; done(false), with an error line, when it failed.
    static void LoadConfigBundle(std::function<void(bool loaded)> done = nullptr);

    // The rows of the named text asset of the configuration package: a JSON array. Nothing, with an error
    // line, when the package is not loaded, the asset is missing or its text is not a JSON list.
    static std::optional<nlohmann::json> ReadRows(std::string_view assetName);
    // A table's text as its rows: a JSON array, or nothing (with an error line naming the asset).
    static std::optional<nlohmann::json> ParseRows(std::string_view text, std::string_view assetName);

    // A row's text field: the string value, or "" when the field is missing or not a string.
    static std::string TextField(const nlohmann::json& row, const char* field);
};

}  // namespace GameFramework
