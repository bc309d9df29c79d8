// The app's device host: answers the device SDK's static calls from a device profile (JSON), with
// "${server}" in its texts replaced by the content server in use.
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/device/device_host.h"

namespace HGameApp {

class ProfileDeviceHost : public Engine::RecordingDeviceHost {
public:
    // The profile's answers ({"answers": {class: {method: value}}}); throws std::runtime_error with a clear
    // text for an unreadable file or a value that is not a boolean, integer, string or null.
    static std::shared_ptr<ProfileDeviceHost> Load(const std::filesystem::path& file, const std::string& server);

protected:
    Engine::JavaValue Respond(const Engine::JavaCall& call, Engine::JavaType expected) override;

private:
    std::map<std::pair<std::string, std::string>, Engine::JavaValue> answers_;
};

}  // namespace HGameApp
