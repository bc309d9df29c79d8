// Static calls of the device SDK's activity helper class.
#include "framework/sdk/base_activity_helper.h"

#include "engine/device/java_class.h"

namespace VaroSDK::HostSDK {
namespace {
// Forwards three analytics calls and one parameter lookup to static methods of the Java class that
// kClassName names.
Engine::JavaClass& Java() { return Engine::JavaClass::Get(BaseActivityHelper::kClassName); }
}  // namespace

void BaseActivityHelper::onEvent(const std::string& key, const std::string& label) {
    Java().CallStatic("onEvent", key, label);
}
// Both onEvent overloads name the same Java method, so the extra int argument is all that sets
// this call apart.
void BaseActivityHelper::onEvent(const std::string& key, const std::string& label, int count) {
    Java().CallStatic("onEvent", key, label, count);
}
void BaseActivityHelper::onNewEvent(const std::string& eventKey, const std::string& jsonProperties) {
    Java().CallStatic("onNewEvent", eventKey, jsonProperties);
}
// The text goes back as JavaString with no default put in for an absent parameter.
Engine::JavaString BaseActivityHelper::getOnlineConfigParams(const std::string& name) {
    return Java().CallStatic<Engine::JavaString>("getOnlineConfigParams", name);
}

}  // namespace VaroSDK::HostSDK
