// How the bridge's user component drives the age-appropriateness notice; the notice's scene component
// implements it.
#pragma once
#include <string>

#include "engine/core/math.h"

namespace Engine {
class Transform;
}

namespace GameFramework {

class IAntiAddiction {
public:
    virtual ~IAntiAddiction() = default;
    // Places the notice under parent, spanning UIrect, at the top or bottom shifted by OffsetY.
    virtual void InitAntiAddiction(Engine::Transform* parent, Engine::Rect UIrect, bool isTop,
                                   float OffsetY) = 0;
    // ContentCorlor: an HTML colour; a non-empty txtContent replaces the built-in notice.
    virtual void ShowAntiAddiction(const std::string& ContentCorlor, const std::string& txtContent) = 0;
    virtual void CloseAntiAddiction() = 0;
};

}  // namespace GameFramework
