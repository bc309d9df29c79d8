// Parse of the device host's callback payloads.
#include "framework/sdk/host_callback.h"

#include "engine/core/log.h"

namespace VaroSDK::HostSDK {

// Turns a callback's JSON text into an object, from which the typed payload structs below pick
// their fields by key. A bad payload is logged and leaves object_ null, so parsing still returns a
// usable value.
HostCallbackData HostCallbackData::Parse(std::string_view data) {
    HostCallbackData parsed;
    // With exceptions turned off, malformed text gives a discarded value, which fails is_object().
    nlohmann::json value = nlohmann::json::parse(data, nullptr, false);
    if (value.is_object())
        parsed.object_ = std::move(value);
    else
        Engine::Debug::LogError("Host callback data is not a JSON object: " + std::string(data));
    return parsed;
}

std::string HostCallbackData::Get(std::string_view key) const {
    if (!object_.is_object()) return {};
    auto it = object_.find(key);
    if (it == object_.end() || it->is_null()) return {};
    // Both {"result":"0"} and {"result":0} read as "0", so IsSuccess() holds for either form.
    return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string HostCallbackData::ToString() const { return object_.dump(); }

ShowPelmorGameData ShowPelmorGameData::Parse(std::string_view data) {
    return {HostCallbackData::Parse(data).Get("gameName")};
}

AfterVideoData AfterVideoData::Parse(std::string_view data) {
    HostCallbackData parsed = HostCallbackData::Parse(data);
    // A missing "result" reads as "", which IsSuccess() treats as failure.
    return {parsed.Get("videoFlag"), parsed.Get("result")};
}

VideoButtonStatusData VideoButtonStatusData::Parse(std::string_view data) {
    return {HostCallbackData::Parse(data).Get("status")};
}

}  // namespace VaroSDK::HostSDK
