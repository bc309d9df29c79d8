// Keys of the old analytics events (a key and a label); the names ending in "_" take a game or mode suffix.
#pragma once

namespace VaroSDK {

// Holds the event key texts as compile-time constants, so the struct needs no instance.
// ReportVideo picks one of the plain video keys and sends it with the game name as label, then
// forms the per-game key by adding "_" and the game name.
struct ReportDefine {
    static constexpr const char* playtime = "playtime";
    static constexpr const char* playtimeGameModel = "playtime_";
    static constexpr const char* starttimes = "starttimes";
    static constexpr const char* starttimesGameModel = "starttimes_";
    static constexpr const char* overtimes = "overtimes";
    static constexpr const char* overtimesGameModel = "overtimes_";
    // Ends in "_" although the member name lacks GameModel; the level keys have no plain form.
    static constexpr const char* levelstarttimes = "levelstarttimes_";
    static constexpr const char* levelovertimes = "levelovertimes_";
    static constexpr const char* levelFirsstarttimes = "levelFirststarttimes_";
    static constexpr const char* levelFirstovertimes = "levelFirstovertimes_";
    static constexpr const char* playpeople = "playpeople";
    static constexpr const char* playpeopleGameModel = "playpeople_";
    // ReportVideo's key for VideFlag::Flag2.
    static constexpr const char* Videoalive = "videoalive";
    static constexpr const char* VideoaliveGameModel = "videoalive_";
    // ReportVideo's key for VideFlag::Flag3.
    static constexpr const char* VideoUnlock = "videounlock";
    static constexpr const char* VideoUnlockGameModel = "videounlock_";
    // ReportVideo's key for every parsed flag other than Flag2 and Flag3.
    static constexpr const char* Videoreward = "videoreward";
    static constexpr const char* VideorewardGameModel = "videoreward_";
    static constexpr const char* FirsStartGametimes = "firstOpentimes_";
    static constexpr const char* StartGametimes = "Opentimes_";
};

}  // namespace VaroSDK
