// The user component of the SDK bridge: the user's switches and actions, the under-age level, and the
// age-appropriateness notice it loads from the built-in asset "AntiAddiction" and drives.
#pragma once
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "framework/core/msg_args.h"
#include "framework/sdk/i_anti_addiction.h"

namespace VaroSDK {

class AppUserManager : public Engine::Component {
public:
    static constexpr const char* kAntiAddictionAsset = "AntiAddiction";
    static constexpr const char* kNoticeLayer = "UIMessage";

    // The live component, or null (none created yet, or destroyed).
    static AppUserManager* Instance();

    // The notice's object and its component; empty when the asset or the component was missing.
    Engine::Ref<Engine::GameObject> AntiAddictionObject;
    Engine::Ref<Engine::Component> antiAddiction;
    // The rating procedure; cleared by a repeated bridge start.
    std::function<void()> driveEvaluate;

    // The notice's interface, or null when it is missing or destroyed.
    GameFramework::IAntiAddiction* GetAntiAddiction() const;

    // Host calls (0 or false when the SDK is ignored); they need no component.
    static int GetUnderAgeLimitLevelStatic();
    static bool IsShowShare();
    static bool ShowLogin();
    // False in a version package, else the host's switch.
    static bool IsShowShare_Override();
    static bool ShowLogin_Override();
    static bool IsShowFeedback();
    static bool IsRequestLocationInEeaOrUnknownStatic();
    static bool IsShowEvaluate();
    static void LoginComStatic(int inOrOut);
    static void ShowFeedback();
    static void ShowGDPRDialogStatic();

    // Places and shows the notice under the UI module's "UIMessage" layer, unless the host uses its public
    // information page (version 2).
    void ShowAntiAddiction(bool IsTop, float OffsetY, const std::string& ContentCorlor,
                           const std::string& txtContent);
    void CloseAntiAddiction();

    void Awake() override;
    void OnDestroy() override;

private:
    void LoadAntiAddiction();
    // Served by the account-server client, which is not part of the bridge.
    void OnHttpServerErrorCode(const GameFramework::MsgArgs& args);
};

}  // namespace VaroSDK
