// The root of the SDK bridge on the persistent object "VaroSDKManager": starts the bridge and adds its
// components, keeps the host's function switches with a cache, binds UI buttons to switches, pushes the
// video readiness to the video buttons, answers the host's start-game, back-key, screen and focus callbacks,
// and watches the back key and the hidden five-tap test-mode gesture.
#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/upcall.h"
#include "engine/ui/button.h"
#include "framework/sdk/game_switching.h"
#include "framework/sdk/i_sdk.h"
#include "framework/sdk/sdk_open_function.h"
#include "framework/settings/i_function_switches.h"

namespace VaroSDK {

// Answers the global flags' function switches and carries out the registry's game switches while it lives
// and is not shut down.
class VaroSDKManager : public Engine::Component, private GameFramework::IFunctionSwitches {
public:
    static constexpr const char* adsObjName = "VaroSDKManager";
    static constexpr const char* kNotFound = "VaroSDKManager对象未找到";
    // Key of the back-key callback's code.
    static constexpr const char* VideoCallBackCode = "code";
    static constexpr const char* kAndroidBackKey = "AndroidBackKey";
    static constexpr const char* kAppChangeTestMode = "AppChangeTestMode";
    static constexpr const char* kApplicationWillResignActive = "GF_ApplicationWillResignActive";
    static constexpr const char* kNoAdsTips = "Sdk_NoAdsTips";
    // Taps in one window that switch the test mode, and the window's length in real seconds.
    static constexpr int kTestModeTaps = 5;
    static constexpr double kTestModeWindow = 1;

    using StartGameAction = std::function<void(const std::string& gameName)>;

    // The single manager: found on, or added to, the object "VaroSDKManager" (created and kept across scene
    // loads when missing).
    static VaroSDKManager* Instance();
    // Starts the bridge; a repeated call only re-arms the analytics listeners, the report flag and the
    // rating procedure.
    static void InitSDK();
    static bool IsIgnoreSDK();

    // Silences the no-video tip of the AdsVideo click action.
    static bool CloseAdsTips;

    // The bridge is started.
    bool IsInstance = false;
    // When true the back key is not watched.
    bool IsIgnoreBackKey = false;
    // The host's back-key code, from "onBackPressedCallback".
    Engine::Event<const std::string&> BackPressed;

    // The cached state unless IsRefresh or nothing is cached; then asked afresh and cached.
    bool GetSDKOpenFunctionState(SDKOpenFunction function, bool IsRefresh);
    void SetSDKFunctionState(SDKOpenFunction function, bool state);
    // The switch asked of the host now (false for a value that names no switch).
    bool GetState(SDKOpenFunction function);

    // Binds the buttons to the switch: each gets the switch's click action (once the start routine has
    // registered it) and is shown exactly when the switch is on (cached). Args is not used.
    void BindFunctionBtn(SDKOpenFunction function, const std::vector<Engine::Button*>& buttons,
                         const std::vector<std::any>& Args = {});
    void ReshsdkFunctionBtnState(SDKOpenFunction function);
    // Drops the destroyed buttons from the switch's list.
    void CheckNull(SDKOpenFunction function);
    void CheckVideoIsReady();
    // While AdsVideo is on: caches VideoIsReady and sets every video button bound to AdsVideo to Active
    // (ready) or ActiveNotClick.
    void ChangeVideoBtnState(bool IsReady);
    void SetButtonGay(Engine::Button* btn, bool i);
    void AdddStartGameAction(StartGameAction action);
    // Destroys the persistent object and forgets the manager, whose components stop answering the lower
    // libraries at once; the next Instance starts afresh.
    void Shutdown();

    // Host callbacks.
    void showPelmorGame(const std::string& data);
    void onBackPressedCallback(const std::string& data);
    void onBackPressedCallbackIOS(const std::string& data) { onBackPressedCallback(data); }
    void notifyScreenSizeChanged(const std::string& data);
    void applicationWillResignActive();

    // Another channel's SDK; setting it logs "设置其他渠道SDK：" and its text.
    void OtherPlatformSdk(std::shared_ptr<ISDK> sdk);
    Engine::Component* wxSdkManager() const { return m_wxSDKManager.Get(); }

    Engine::GameObject* SdkObject() const { return m_SdkObject.Get(); }
    // The buttons bound to the switch, destroyed ones included until the next CheckNull.
    const std::vector<Engine::Ref<Engine::Button>>& BoundButtons(SDKOpenFunction function) {
        return dicFunctionBtns[function];
    }
    bool HasClickAction(SDKOpenFunction function) const { return dicFunctionAction.contains(function); }

    // Lower edge of the bottom band and upper edge of the top band, in pixels from the bottom.
    float minTouchPoint = 100;
    float maxTouchPoint = 0;

    VaroSDKManager();
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool IsOpen(int function, bool refresh) override {
        return GetSDKOpenFunctionState(static_cast<SDKOpenFunction>(function), refresh);
    }
    void InitVaroSDK();
    template <class T>
    void AddBridgeComponent();
    Engine::Routine InitSDKOpenFunction();
    void CheckTestMode();

    Engine::Ref<Engine::GameObject> m_SdkObject;
    Engine::Ref<Engine::Component> m_wxSDKManager;
    std::shared_ptr<ISDK> otherPlatformSdk;
    StartGameAction StartGame;
    std::map<SDKOpenFunction, bool> dicFunctionState;
    std::map<SDKOpenFunction, std::vector<Engine::Ref<Engine::Button>>> dicFunctionBtns;
    std::map<SDKOpenFunction, std::function<void()>> dicFunctionAction;

    // Height of the touch that began this frame, 0 when none is pending.
    float touchPointY = 0;
    int EffectiveClick = 0;
    // End of the current window, in real time.
    double ClearTimer = 0;
    Engine::UpcallBinding<GameFramework::IFunctionSwitches> m_Switches;
    // Carries out the module registry's game switches while the bridge lives.
    GameSwitching m_GameSwitching;
    Engine::UpcallBinding<GameFramework::IGameSwitching> m_GameSwitchingBinding;
};

}  // namespace VaroSDK
