// Input helpers for game code and scene components.
#pragma once

namespace GameFramework {

class Utils {
public:
    // Whether the first touch lies over a UI element (true when the scene has no UI event system); false
    // without touches. The mouse is not considered.
    static bool IsClickOnUI();
};

}  // namespace GameFramework
