// Static calls of the device SDK's ads template class.
#include "framework/sdk/ads_manager_template.h"

#include "engine/device/java_class.h"

namespace VaroSDK::HostSDK {
namespace {
// Forwards typed calls to static methods of one Java class, which Java() looks up by kClassName.
// The method names are plain strings, so they must match the Java side exactly; the compiler
// cannot check them.
Engine::JavaClass& Java() { return Engine::JavaClass::Get(AdsManagerTemplate::kClassName); }
}  // namespace

void AdsManagerTemplate::hideBannerStatic() { Java().CallStatic("hideBannerStatic"); }
bool AdsManagerTemplate::isShowVideoStatic() { return Java().CallStatic<bool>("isShowVideoStatic"); }
bool AdsManagerTemplate::isVideoReadyStatic() { return Java().CallStatic<bool>("isVideoReadyStatic"); }
void AdsManagerTemplate::showVideoStatic(int flag) { Java().CallStatic("showVideoStatic", flag); }
void AdsManagerTemplate::trackVideoStatic(int type) { Java().CallStatic("trackVideoStatic", type); }

}  // namespace VaroSDK::HostSDK
