// Answers of the profile host, method by method, and the callbacks it schedules.
#include "engine/device/profile_device_host.h"

#include <climits>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/device/host_messages.h"

namespace Engine {
namespace {
// Answers SDK calls by looking them up in a fixed method table and reading the value from the JSON
// profile. Respond finds the row by class, name and argument signature, and the row's source
// decides which part of the profile is read and whether a callback follows. Callbacks are posted
// through HostMessages, so the app receives them in a later frame step and not inside the call
// that caused them. Since the profile is read at each call, a change made through profile()
// affects the next answer.
constexpr const char* kGameAct = "com.tessaly.game.GameActHelper";
constexpr const char* kBaseActivity = "com.tessaly.common.BaseActivityHelper";
constexpr const char* kAdsTemplate = "com.tessaly.ad.AdsManagerTemplate";
constexpr const char* kAds = "com.tessaly.ad.AdsManager";

enum class Source {
    Field,   // profile[key]
    Keyed,   // profile[key][first argument]
    Switch,  // profile["switches"][method]
    Action,  // nothing to answer
    Video,   // an action that ends with the "afterVideo" callback
};

// One supported call. The key is used by Field and Keyed rows only; the other sources leave it
// null and, where they need a name, use the method's own.
struct Method {
    const char* className;
    const char* name;
    const char* signature;  // ArgSignature of the parameters
    JavaType type;
    Source source;
    const char* key;
};

using T = JavaType;
using S = Source;
// The signature tells overloads apart: onEvent has one row for "ss" and one for "ssi". It also
// guards the argument access in Respond, so a Keyed row must start with a string parameter and a
// Video row with an int.
constexpr Method kMethods[] = {
    {kGameAct, "getPackageName", "", T::String, S::Field, "packageName"},
    {kGameAct, "getVersionName", "", T::String, S::Field, "versionName"},
    {kGameAct, "getLocaleCountryCode", "", T::Int, S::Field, "countryCode"},
    {kGameAct, "getDaysByFirstLaunch", "", T::Int, S::Field, "daysByFirstLaunch"},
    {kGameAct, "getLocaleLanguageCode", "", T::Int, S::Field, "languageCode"},
    {kGameAct, "getSystemLanguage", "", T::Int, S::Field, "systemLanguage"},
    {kGameAct, "getGameCDNDomainStatic", "s", T::String, S::Keyed, "cdnRoots"},
    {kGameAct, "getGoogleAssetPath", "s", T::String, S::Keyed, "googleAssetPaths"},
    {kGameAct, "getAppInfoPageVersion", "", T::Int, S::Field, "appInfoPageVersion"},
    {kGameAct, "getUnderAgeLimitLevelStatic", "", T::Int, S::Field, "underAgeLimitLevel"},
    {kGameAct, "isDebugVersion", "", T::Bool, S::Field, "debug"},
    {kGameAct, "IsAutoTestStatic", "", T::Bool, S::Field, "autoTest"},
    {kGameAct, "getDesignModeStatic", "", T::Int, S::Field, "designMode"},
    {kGameAct, "getGameBanHaoType", "", T::Int, S::Field, "banHaoType"},
    {kGameAct, "getGameHomePageEngineStatic", "", T::Int, S::Field, "gameHomePageEngine"},
    {kGameAct, "isInstallVersion", "", T::Bool, S::Switch, nullptr},
    {kGameAct, "isFirstStartVer", "", T::Bool, S::Switch, nullptr},
    {kGameAct, "isWifi", "", T::Bool, S::Switch, nullptr},
    {kGameAct, "isRootSystem", "", T::Bool, S::Switch, nullptr},
    {kGameAct, "showMoreGameStatic", "", T::Bool, S::Switch, nullptr},
    {kGameAct, "isShowShare", "", T::Bool, S::Switch, nullptr},
    {kGameAct, "showLogin", "", T::Bool, S::Switch, nullptr},
    {kGameAct, "isShowFeedback", "", T::Bool, S::Switch, nullptr},
    {kGameAct, "isRequestLocationInEeaOrUnknownStatic", "", T::Bool, S::Switch, nullptr},
    {kGameAct, "isShowEvaluate", "", T::Bool, S::Switch, nullptr},
    {kGameAct, "isShowPolicy", "", T::Bool, S::Switch, nullptr},
    {kGameAct, "isShowRealNameRegistration", "", T::Bool, S::Switch, nullptr},
    {kGameAct, "isShowContactInformation", "", T::Bool, S::Switch, nullptr},
    {kGameAct, "canShowOppoGameCenterStatic", "", T::Bool, S::Switch, nullptr},
    {kGameAct, "showPrivacyRecallStatic", "", T::Bool, S::Switch, nullptr},
    {kGameAct, "vornGameStart", "", T::Void, S::Action, nullptr},
    {kGameAct, "showUnionGameStatic", "is", T::Void, S::Action, nullptr},
    {kGameAct, "goUnionGameHomeStatic", "", T::Void, S::Action, nullptr},
    {kGameAct, "loginComStatic", "i", T::Void, S::Action, nullptr},
    {kGameAct, "showFeedback", "", T::Void, S::Action, nullptr},
    {kGameAct, "showGDPRDialogStatic", "", T::Void, S::Action, nullptr},
    {kGameAct, "gotoPrivacyPolicyStatic", "", T::Void, S::Action, nullptr},
    {kGameAct, "gotoTermsServiceStatic", "", T::Void, S::Action, nullptr},
    {kGameAct, "showGameBanHao", "", T::Void, S::Action, nullptr},
    {kGameAct, "openOppoGameCenterStatic", "", T::Void, S::Action, nullptr},
    {kGameAct, "openPrivacyRecallActStatic", "", T::Void, S::Action, nullptr},
    {kGameAct, "showToast", "s", T::Void, S::Action, nullptr},
    {kGameAct, "showExitDialog", "", T::Void, S::Action, nullptr},
    {kBaseActivity, "onEvent", "ss", T::Void, S::Action, nullptr},
    {kBaseActivity, "onEvent", "ssi", T::Void, S::Action, nullptr},
    {kBaseActivity, "onNewEvent", "ss", T::Void, S::Action, nullptr},
    {kBaseActivity, "getOnlineConfigParams", "s", T::String, S::Keyed, "onlineParams"},
    {kAdsTemplate, "hideBannerStatic", "", T::Void, S::Action, nullptr},
    {kAdsTemplate, "isShowVideoStatic", "", T::Bool, S::Field, "showVideo"},
    {kAdsTemplate, "isVideoReadyStatic", "", T::Bool, S::Field, "videoReady"},
    {kAdsTemplate, "showVideoStatic", "i", T::Void, S::Video, nullptr},
    {kAdsTemplate, "trackVideoStatic", "i", T::Void, S::Action, nullptr},
    {kAds, "getDrawVideoButtonStatusStatic", "", T::Int, S::Field, "drawVideoButtonStatus"},
    {kAds, "showDrawVideoStatic", "", T::Void, S::Action, nullptr},
};

// All three parts must match exactly, so a known method called with other argument kinds is
// treated as unknown. The returned pointer refers to the static table and stays valid.
const Method* FindMethod(const JavaCall& call) {
    const std::string signature = ArgSignature(call.args);
    for (const Method& m : kMethods)
        if (call.className == m.className && call.method == m.name && signature == m.signature) return &m;
    return nullptr;
}

// A profile value as the method's kind; neutral (and an error line) when the profile holds another kind.
JavaValue FromProfile(const nlohmann::json& value, JavaType type, const std::string& what) {
    switch (type) {
        case JavaType::Bool:
            if (value.is_boolean()) return value.get<bool>();
            break;
        case JavaType::Int:
            // The range is checked before the narrowing to int: 3000000000 is an integer but lies
            // above INT_MAX, so it ends in the error below. A value written as 2.0 is a
            // floating-point number in JSON and is refused as well.
            if (value.is_number_integer() && value >= INT_MIN && value <= INT_MAX) return value.get<int>();
            break;
        case JavaType::String:
            if (value.is_string()) return std::optional<std::string>(value.get<std::string>());
            // Null is a legitimate String answer, so it gives an empty optional without an error
            // line.
            if (value.is_null()) return std::optional<std::string>();
            break;
        case JavaType::Void: return {};
    }
    Debug::LogError("ProfileDeviceHost: profile value " + what + " is not " + JavaTypeName(type) + ": " +
                    value.dump());
    // The empty value carries no kind, so JavaClass::Invoke passes it on without a second error
    // and the caller gets false, 0 or null.
    return {};
}

// The neutral value of a kind: a missing profile entry answers with it.
JavaValue Neutral(JavaType type) {
    switch (type) {
        // These answers carry their kind, so a caller that expects a different one is still
        // noticed by the check in JavaClass::Invoke.
        case JavaType::Bool: return false;
        case JavaType::Int: return 0;
        case JavaType::String: return std::optional<std::string>();
        case JavaType::Void: break;
    }
    return {};
}
}  // namespace

// Any profile that is not an object, such as an array or a number, is replaced by an empty one, so
// later lookups simply miss. The member is initialised with parentheses because braces may wrap a
// json value in a one-element array.
ProfileDeviceHost::ProfileDeviceHost(nlohmann::json profile) : profile_(std::move(profile)) {
    if (!profile_.is_object()) {
        Debug::LogError("ProfileDeviceHost: the device profile is not a JSON object");
        profile_ = nlohmann::json::object();
    }
}

std::shared_ptr<ProfileDeviceHost> ProfileDeviceHost::FromText(std::string_view text) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value.
    // Text such as [1] is valid JSON and passes here; the constructor refuses it because it is not
    // an object.
    nlohmann::json profile = nlohmann::json::parse(text, nullptr, false);
    if (profile.is_discarded()) {
        Debug::LogError("ProfileDeviceHost: the device profile is not valid JSON");
        profile = nlohmann::json::object();
    }
    return std::make_shared<ProfileDeviceHost>(std::move(profile));
}

std::shared_ptr<ProfileDeviceHost> ProfileDeviceHost::FromFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Debug::LogError("ProfileDeviceHost: cannot read the device profile " + path.string());
        return std::make_shared<ProfileDeviceHost>();
    }
    // An empty file gives empty text, which FromText reports as invalid JSON before it falls back
    // to an empty profile.
    std::ostringstream text;
    text << in.rdbuf();
    return FromText(text.str());
}

// The caller's expected kind is ignored and the table's kind decides. If isWifi is called for an
// int, the bool goes back as it is, and JavaClass::Invoke logs the mismatch and returns the
// neutral value.
JavaValue ProfileDeviceHost::Respond(const JavaCall& call, JavaType /*expected*/) {
    const Method* m = FindMethod(call);
    if (!m) {
        Debug::LogError("ProfileDeviceHost: unknown method " + ToString(call));
        return {};
    }
    switch (m->source) {
        case Source::Field: {
            auto it = profile_.find(m->key);
            // A missing field is normal and silent, while a present field of the wrong kind is
            // logged by FromProfile.
            if (it == profile_.end()) return Neutral(m->type);
            return FromProfile(*it, m->type, m->key);
        }
        case Source::Keyed: {
            // std::get throws if the argument holds another kind; the signature match in
            // FindMethod has already settled that it is a string.
            const std::string& name = std::get<std::string>(call.args[0]);
            auto table = profile_.find(m->key);
            if (table == profile_.end() || !table->is_object() || !table->contains(name)) {
                Debug::LogWarning("ProfileDeviceHost: no " + std::string(m->key) + " entry for \"" + name +
                                  "\"");
                return Neutral(m->type);
            }
            // Indexing a mutable json object inserts null for a missing key, so the contains check
            // above must come first or a mere question would change the profile.
            return FromProfile((*table)[name], m->type, std::string(m->key) + "." + name);
        }
        case Source::Switch: {
            auto table = profile_.find("switches");
            // A switch that is not listed is off, and no warning is written for it.
            if (table == profile_.end() || !table->is_object() || !table->contains(m->name)) return false;
            return FromProfile((*table)[m->name], JavaType::Bool, std::string("switches.") + m->name);
        }
        case Source::Video: {
            auto result = profile_.find("videoResult");
            // Null and missing differ: null posts no callback at all, while a missing entry goes
            // on and reports "0".
            if (result != profile_.end() && result->is_null()) return {};
            // The ordered type keeps insertion order, so videoFlag is written before result. For
            // showVideoStatic(3) without a videoResult entry the text is
            // {"videoFlag":"3","result":"0"}.
            nlohmann::ordered_json payload;
            payload["videoFlag"] = std::to_string(std::get<int>(call.args[0]));
            // The result is sent as a string in each case: a profile string goes unchanged, and
            // another value as its JSON text, so 1 becomes "1" and true becomes "true".
            payload["result"] = result == profile_.end() ? std::string("0")
                                : result->is_string()    ? result->get<std::string>()
                                                         : result->dump();
            HostMessages::Post(kCallbackObject, "afterVideo", payload.dump());
            return {};
        }
        // Every action may start a game, not only those that open a page. The lookup uses the name
        // alone, so both onEvent overloads share one entry.
        case Source::Action: StartGameAfter(m->name); break;
    }
    return {};
}

void ProfileDeviceHost::StartGame(const std::string& gameName) {
    // The nested braces build an object with one member, not an array. The name must be valid
    // UTF-8, because dump throws on other bytes.
    HostMessages::Post(kCallbackObject, kStartGameCallback, nlohmann::json{{"gameName", gameName}}.dump());
}

// With {"showFeedback": "abc"} under hostStartsGame, a showFeedback call posts a start request for
// "abc". A missing or null table or entry is an ordinary "nothing happens"; another wrong kind is
// logged and starts nothing either.
void ProfileDeviceHost::StartGameAfter(const char* method) {
    auto table = profile_.find("hostStartsGame");
    if (table == profile_.end() || table->is_null()) return;
    if (!table->is_object()) {
        Debug::LogError("ProfileDeviceHost: profile value hostStartsGame is not an object: " + table->dump());
        return;
    }
    auto game = table->find(method);
    if (game == table->end() || game->is_null()) return;
    if (!game->is_string()) {
        Debug::LogError("ProfileDeviceHost: profile value hostStartsGame." + std::string(method) +
                        " is not String: " + game->dump());
        return;
    }
    Debug::Log("ProfileDeviceHost: after " + std::string(method) + " the host starts the game \"" +
               game->get<std::string>() + "\"");
    StartGame(game->get<std::string>());
}

}  // namespace Engine
