// Screen metrics: pixel size, density and safe area; the app and tests set them, layout reads them.
#pragma once
#include <cstdint>
#include <optional>

#include "engine/core/math.h"

namespace Engine {

class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    // The area not covered by notches or rounded corners; the whole screen unless set.
    static Rect safeArea();

    // Negative sizes count as zero; layout treats a zero size as "nothing to lay out".
    static void SetResolution(int width, int height);
    static void SetDpi(float dpi);
    static void SetSafeArea(std::optional<Rect> area);

    // Grows with every change, so derived layout can tell when to refresh.
    static std::uint64_t version();
};

}  // namespace Engine
