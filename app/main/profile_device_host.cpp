// The profile-driven device host.
#include "app/main/profile_device_host.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/local_file.h"

namespace HGameApp {

// Turns the whole profile into the answers_ table up front, so a malformed value throws here and
// not during some later device call; Respond then only looks entries up. The host is returned only
// when every entry was accepted, never half filled.
std::shared_ptr<ProfileDeviceHost> ProfileDeviceHost::Load(const std::filesystem::path& file,
                                                           const std::string& server) {
    const auto text = Engine::ReadFile(file);
    if (!text) throw std::runtime_error("cannot read the device profile " + file.string());
    // With exceptions switched off, malformed JSON gives a discarded value. That value is no
    // object, so bad syntax ends in the same runtime_error as a missing "answers".
    const auto json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object() || !json.contains("answers") || !json["answers"].is_object())
        throw std::runtime_error("the device profile " + file.string() + " holds no \"answers\" object");
    auto host = std::make_shared<ProfileDeviceHost>();
    for (const auto& [className, methods] : json["answers"].items()) {
        if (!methods.is_object())
            throw std::runtime_error("device profile: \"" + className + "\" is not an object of methods");
        for (const auto& [method, value] : methods.items()) {
            Engine::JavaValue answer;
            if (value.is_boolean()) {
                answer = value.get<bool>();
            } else if (value.is_number_integer()) {
                // The parser counts 3 as an integer but 3.0 as a float, so 3.0 ends in the throw
                // below.
                answer = value.get<int>();
            } else if (value.is_null()) {
                answer = Engine::JavaString{};
            } else if (value.is_string()) {
                std::string s = value.get<std::string>();
                // 9 is the length of "${server}". The search resumes behind the inserted text:
                // with a server of 21 characters and a match at 0, it goes on from 21. A server
                // text that itself held the placeholder could therefore not loop for ever.
                for (auto at = s.find("${server}"); at != std::string::npos; at = s.find("${server}", at))
                    s.replace(at, 9, server), at += server.size();
                answer = Engine::JavaString(s);
            } else {
                throw std::runtime_error("device profile: " + className + "." + method +
                                         " is not a boolean, integer, string or null");
            }
            host->answers_[{className, method}] = answer;
        }
    }
    return host;
}

// Only the class and method names select the answer; the call's other data and the expected type
// play no part. A pair the profile does not list gets a default JavaValue.
Engine::JavaValue ProfileDeviceHost::Respond(const Engine::JavaCall& call, Engine::JavaType) {
    const auto it = answers_.find({call.className, call.method});
    return it == answers_.end() ? Engine::JavaValue{} : it->second;
}

}  // namespace HGameApp
