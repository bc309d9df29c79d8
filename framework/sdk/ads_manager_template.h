// Typed static calls of the device SDK's ads template class: banner, rewarded video and video tracking.
#pragma once

namespace VaroSDK::HostSDK {

class AdsManagerTemplate {
public:
    static constexpr const char* kClassName = "com.tessaly.ad.AdsManagerTemplate";

    static void hideBannerStatic();
    static bool isShowVideoStatic();
    static bool isVideoReadyStatic();
    // Answered later by the "afterVideo" callback.
    static void showVideoStatic(int flag);
    static void trackVideoStatic(int type);
};

}  // namespace VaroSDK::HostSDK
