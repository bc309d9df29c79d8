// The app's default device host: answers the device SDK's calls from a JSON device profile and records them.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/device/device_host.h"

namespace Engine {

// Profile keys (all optional; a missing one gives the neutral value):
//   "packageName", "versionName"                       strings
//   "countryCode", "languageCode", "systemLanguage", "daysByFirstLaunch", "appInfoPageVersion",
//   "underAgeLimitLevel", "designMode", "banHaoType", "gameHomePageEngine", "drawVideoButtonStatus"   ints
//   "debug", "autoTest", "showVideo", "videoReady"     booleans
//   "cdnRoots", "googleAssetPaths", "onlineParams"     objects from the call's string argument to a string
//   "switches"                                         object from a switch method's name to a boolean
//   "videoResult"                                      the "result" of the "afterVideo" callback ("0" when
//                                                      missing); null means the video never ends
//   "hostStartsGame"                                   object from an action's method name (the host's game
//                                                      home "goUnionGameHomeStatic", its collection page
//                                                      "showUnionGameStatic", ...) to the game the player
//                                                      picks there: after that call the host asks the app to
//                                                      start it (the "showPelmorGame" callback); null or
//                                                      missing: the page stays and nothing is started
class ProfileDeviceHost : public RecordingDeviceHost {
public:
    // The object the device SDK calls back.
    static constexpr const char* kCallbackObject = "VaroSDKManager";
    // The callback by which the host asks the app to start a game ({"gameName": ...}).
    static constexpr const char* kStartGameCallback = "showPelmorGame";

    explicit ProfileDeviceHost(nlohmann::json profile = nlohmann::json::object());
    // Text that is not a JSON object logs an error and gives an empty profile.
    static std::shared_ptr<ProfileDeviceHost> FromText(std::string_view text);
    static std::shared_ptr<ProfileDeviceHost> FromFile(const std::filesystem::path& path);

    // The answers may be changed while the app runs.
    nlohmann::json& profile() { return profile_; }

    // The host asks the app to start gameName, as when the player picks it on the host's pages; delivered
    // at the start of the next frame. The name goes as it is: the app decides whether it may start.
    static void StartGame(const std::string& gameName);

protected:
    JavaValue Respond(const JavaCall& call, JavaType expected) override;

private:
    // The profile's "hostStartsGame" answer to the action method, if any.
    void StartGameAfter(const char* method);

    nlohmann::json profile_;
};

}  // namespace Engine
