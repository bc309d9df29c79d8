// The tagged log's category flags: 25 bits, combined with |.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/flags.h"

namespace GameFramework {

enum class LogTAG : std::int32_t {
    AssetBundles = 1,
    Audio = 1 << 1,
    Config = 1 << 2,
    GameModel = 1 << 3,
    Download = 1 << 4,
    Effect = 1 << 5,
    Fsm = 1 << 6,
    Lang = 1 << 7,
    NetWork = 1 << 8,
    Time = 1 << 9,
    UI = 1 << 10,
    Report = 1 << 11,
    IAP = 1 << 12,
    Login = 1 << 13,
    Patch = 1 << 14,
    SDK = 1 << 15,
    Ads = 1 << 16,
    GFDefault = 1 << 17,
    GameTAG1 = 1 << 18,
    GameTAG2 = 1 << 19,
    GameTAG3 = 1 << 20,
    GameTAG4 = 1 << 21,
    GameTAG5 = 1 << 22,
    GameTAG6 = 1 << 23,
    AssetBundlesDetailed = 1 << 24,
};

HGAME_FLAG_OPERATORS(LogTAG)

// A member's name; a combination's names joined by ", " in ascending value; "0" for none.
std::string ToString(LogTAG tag);

}  // namespace GameFramework
