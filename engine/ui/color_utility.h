// HTML colour texts: "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" and the named colours rich text knows.
#pragma once
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace Engine {

class ColorUtility {
public:
    // False (and color unchanged) for a text that is no colour.
    static bool TryParseHtmlString(std::string_view text, Color& color);
    static std::string ToHtmlStringRGB(Color color);
    static std::string ToHtmlStringRGBA(Color color);
};

}  // namespace Engine
