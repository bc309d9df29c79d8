// The rewarded-video buttons' configuration row ("VideoBtnConfig") and the states and display kinds of a
// video button.
#pragma once
#include <string>

#include "framework/sdk/vide_flag.h"

namespace GameFramework::SDK {

enum class BtnState { Hide = 0, ActiveNotClick = 1, Active = 2 };

enum class BtnShowType { Condition = 0, SingleShow = 1, MultipleShow = 2 };

// One row of "VideoBtnConfig", keyed by id.
struct VideoBtnData {
    int id = 0;
    VaroSDK::VideFlag videFlag = VaroSDK::VideFlag::Flag1;
    BtnShowType showType = BtnShowType::Condition;
    int AudioId = 0;
    std::string Video_param1;
    std::string Video_param2;
    std::string ReportLable;
};

}  // namespace GameFramework::SDK
