// Names of the release platforms, as logs print them.
#include "framework/settings/e_release_platform.h"

namespace GameFramework {

// Gives each named platform its member name and any other value its decimal number, so that 9,
// cast to the enumeration, prints as "9" and not as empty text.
std::string ToString(EReleasePlatform platform) {
    switch (platform) {
        case EReleasePlatform::None: return "None";
        case EReleasePlatform::RPAndroid: return "RPAndroid";
        case EReleasePlatform::RPGoogle: return "RPGoogle";
        case EReleasePlatform::RPIOS: return "RPIOS";
        case EReleasePlatform::RPWebGL: return "RPWebGL";
        case EReleasePlatform::RPWebGL_WX: return "RPWebGL_WX";
        case EReleasePlatform::RPWebGL_DY: return "RPWebGL_DY";
    }
    return std::to_string(static_cast<int>(platform));
}

}  // namespace GameFramework
