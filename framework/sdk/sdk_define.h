// Names the bridge shares with the device SDK: its ads and report class names and the domain-mode parameter.
#pragma once

namespace VaroSDK {

struct SdkDefine {
    static constexpr const char* AdsClassName = "com.tessaly.ad.AdsManagerTemplate";
    static constexpr const char* ReportClassName = "com.tessaly.common.BaseActivityHelper";
    // The online parameter that selects how the domain list is obtained.
    static constexpr const char* DParam = "NetDType";
};

}  // namespace VaroSDK
