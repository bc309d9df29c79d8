// Typed static calls of the device SDK's ads manager class (the draw video); named apart from the ads
// component.
#pragma once

namespace VaroSDK::HostSDK {

class AdsManager {
public:
    static constexpr const char* kClassName = "com.tessaly.ad.AdsManager";

    static int getDrawVideoButtonStatusStatic();
    static void showDrawVideoStatic();
};

}  // namespace VaroSDK::HostSDK
