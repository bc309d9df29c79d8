// Keys of the framework's built-in five-language texts (dialogs of the SDK bridge and notices).
#pragma once

namespace GameFramework {

enum class GameFrameWorkLangKey {
    VideoNoReady = 0,
    AntiAddictionTips = 1,
    True = 2,
    Fasle = 3,
    Evaluate_Title = 4,
    Evaluate_unLike = 5,
    Evaluate_wait = 6,
    Evaluate_GoEvaluate = 7,
    Login_Reconnect = 8,
    Login_GoLogin = 9,
    Login_LoginTimeOut = 10,
};

}  // namespace GameFramework
