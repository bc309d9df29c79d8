// The tagged log's category flags: 25 bits, combined with |.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/flags.h"

namespace GameFramework {

enum class LogTAG : std::int32_t {
    AssetBundles = 1,     // package loads and unloads (the asset-bundle manager)
    Audio = 1 << 1,       // sound and music
    Config = 1 << 2,      // configuration tables and settings files
    GameModel = 1 << 3,   // the game's model data
    Download = 1 << 4,    // downloads of the download manager
    Effect = 1 << 5,      // visual effects
    Fsm = 1 << 6,         // state machines entering and leaving states (the patch run's procedures)
    Lang = 1 << 7,        // the language module and its tables
    NetWork = 1 << 8,     // web requests and the network state
    Time = 1 << 9,        // timers and the time services
    UI = 1 << 10,         // UI forms opening and closing
    Report = 1 << 11,     // analytics reports sent to the device SDK
    IAP = 1 << 12,        // in-app purchases
    Login = 1 << 13,      // the login
    Patch = 1 << 14,      // the patch system's run: version, manifests, downloads, cover
    SDK = 1 << 15,        // calls into the device SDK and their answers
    Ads = 1 << 16,        // the ads bridge
    GFDefault = 1 << 17,  // the framework's lines without a more specific tag
    GameTAG1 = 1 << 18,   // CLog::Log's tag when it is given none (the launcher's own lines); else the game's
    GameTAG2 = 1 << 19,   // free for the game's own code
    GameTAG3 = 1 << 20,   // free for the game's own code
    GameTAG4 = 1 << 21,   // free for the game's own code
    GameTAG5 = 1 << 22,   // free for the game's own code
    GameTAG6 = 1 << 23,   // free for the game's own code
    AssetBundlesDetailed = 1 << 24,  // package loads in detail, beside AssetBundles
};

HGAME_FLAG_OPERATORS(LogTAG)

// A member's name; a combination's names joined by ", " in ascending value; "0" for none.
std::string ToString(LogTAG tag);

}  // namespace GameFramework
