// The bridge's payload parse.
#include "framework/sdk/util.h"

#include <string>

#include "engine/core/log.h"

namespace VaroSDK {

HostSDK::HostCallbackData Util::DataParse(std::string_view data) {
    Engine::Debug::Log("get callback data: " + std::string(data));
    return HostSDK::HostCallbackData::Parse(data);
}

}  // namespace VaroSDK
