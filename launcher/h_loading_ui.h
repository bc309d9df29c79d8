// The launcher's loading screen: the patch progress bar, the loading text, the logo in the app's language and
// the LAN test panel of non-release builds.
#pragma once
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "framework/core/msg_args.h"
#include "framework/settings/lang_type.h"

namespace HotGameStart {

class HLoadingUI : public Engine::Component {
public:
    static constexpr const char* kFullTypeName = "HotGameStart.HLoadingUI";
    // The stored per-app preference that switches the LAN test mode on (1); the start chain reads it.
    static constexpr const char* kLanTestModeKey = "GameStart.OpenDebugMode";
    static constexpr const char* kLogoAtlas = "Loading/logos_mm";
    // The patch system's progress messages; the first argument of both is its download progress record.
    static constexpr const char* kSendDownSumCount = "PatchEvent_SendDownSumCount";
    static constexpr const char* kDownOverUpdate = "PatchEvent_DownOverUpdate";

    // Set in the screen asset.
    Engine::Ref<Engine::Slider> download_slider;
    Engine::Ref<Engine::Text> LoadingText;
    Engine::Ref<Engine::Image> logo_image;
    Engine::Ref<Engine::GameObject> lan;
    Engine::Ref<Engine::Toggle> lanToggle;
    Engine::Ref<Engine::Button> lanButton;

    // Creation: subscribes to the progress messages, empties the text, prepares the LAN panel.
    void Awake() override;
    // First frame: progress 0.1 and the logo.
    void Start() override;
    void OnDestroy() override;

    // Stops the bar's running tweens; duration <= 0 sets the value at once, else it glides there.
    void SetProgress(float progress, float duration);
    void ShowLoadingText(const std::string& text);
    // (s - from1) * (to2 - to1) / (from2 - from1) + to1; to1 for an empty source range.
    static float ReMap(float s, float from1, float from2, float to1, float to2);

    void OnSendDownSumCount(const GameFramework::MsgArgs& args);
    void OnDownOverUpdate(const GameFramework::MsgArgs& args);
    // The bar's glide for downCount of totalCount packages done: towards 0.5 + 0.5 * done / total over 1 s.
    void ShowDownProgress(int downCount, int totalCount);

    void OnValueChanged(bool on);
    void OnClickStart();

    // The logo sprite's name for a language; nothing for a language that keeps the asset's own sprite.
    static std::optional<std::string> LogoSpriteName(GameFramework::ELangType lang);

    // Makes the type creatable from data.
    static void Register();

private:
    void ShowLogo();
};

}  // namespace HotGameStart
