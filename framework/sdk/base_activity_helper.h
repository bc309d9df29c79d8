// Typed static calls of the device SDK's activity helper class: analytics events and online parameters.
#pragma once
#include <string>

#include "engine/device/device_host.h"

namespace VaroSDK::HostSDK {

class BaseActivityHelper {
public:
    static constexpr const char* kClassName = "com.tessaly.common.BaseActivityHelper";

    static void onEvent(const std::string& key, const std::string& label);
    static void onEvent(const std::string& key, const std::string& label, int count);
    static void onNewEvent(const std::string& eventKey, const std::string& jsonProperties);
    static Engine::JavaString getOnlineConfigParams(const std::string& name);
};

}  // namespace VaroSDK::HostSDK
