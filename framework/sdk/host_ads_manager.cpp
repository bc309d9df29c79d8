// Static calls of the device SDK's ads manager class.
#include "framework/sdk/host_ads_manager.h"

#include "engine/device/java_class.h"

namespace VaroSDK::HostSDK {
namespace {
Engine::JavaClass& Java() { return Engine::JavaClass::Get(AdsManager::kClassName); }
}  // namespace

int AdsManager::getDrawVideoButtonStatusStatic() {
    return Java().CallStatic<int>("getDrawVideoButtonStatusStatic");
}
void AdsManager::showDrawVideoStatic() { Java().CallStatic("showDrawVideoStatic"); }

}  // namespace VaroSDK::HostSDK
