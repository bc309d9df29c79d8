// The release platform a build is made for.
#pragma once
#include <string>

namespace GameFramework {

// 0 means no platform chosen; the start-up hook sets RPGoogle.
enum class EReleasePlatform {
    None = 0,
    RPAndroid = 1,
    RPGoogle = 2,
    RPIOS = 3,
    RPWebGL = 4,
    RPWebGL_WX = 5,
    RPWebGL_DY = 6
};

std::string ToString(EReleasePlatform platform);

}  // namespace GameFramework
