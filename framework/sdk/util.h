// Parse of the host callbacks' payloads, shared by every component of the bridge.
#pragma once
#include <string_view>

#include "framework/sdk/host_callback.h"

namespace VaroSDK {

class Util {
public:
    // Logs "get callback data: " + data, then parses it. A payload that is not a JSON object logs an error
    // and reads every key as "", as a missing key does.
    static HostSDK::HostCallbackData DataParse(std::string_view data);
};

}  // namespace VaroSDK
