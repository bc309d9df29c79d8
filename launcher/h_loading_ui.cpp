// The loading screen's progress, logo and LAN panel.
#include "launcher/h_loading_ui.h"

#include <memory>

#include "engine/assets/resources.h"
#include "engine/core/component_registry.h"
#include "engine/core/player_prefs.h"
#include "engine/tween/tween.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween_shortcuts.h"
#include "framework/core/msg_dispatcher.h"
#include "framework/lang/lang_module.h"
#include "framework/log/c_log.h"
#include "framework/settings/global_data.h"
#include "launcher/h_manager.h"

// The patch system's progress record (the first argument of both progress messages). Until the patch system
// is part of this build the loading screen understands the messages of code that sends the two counts itself
// (ShowDownProgress); with it, the record is read here.
#include "patch/down_patch_info.h"

namespace HotGameStart {
namespace {

using GameFramework::ELangType;

// Shows the state of the patch download on the loading screen, picks the logo for the current
// language and, outside release builds, offers the LAN test panel. Awake subscribes to the two
// progress messages and wires the panel, and OnDestroy unsubscribes with handlers built by the
// same two helpers, so both sides name the same object and method. A progress message runs from
// OnDownOverUpdate through ShowDownProgress to SetProgress, which moves the bar. The panel's
// toggle is kept in the stored preferences, and its button passes the start on to HManager.
GameFramework::MsgDispatcher::EventHandler SumCountHandler(HLoadingUI* ui) {
    return {ui, &HLoadingUI::OnSendDownSumCount};
}
GameFramework::MsgDispatcher::EventHandler DownOverHandler(HLoadingUI* ui) {
    return {ui, &HLoadingUI::OnDownOverUpdate};
}

}  // namespace

void HLoadingUI::Awake() {
    GameFramework::MsgDispatcher::AddEventListener(kSendDownSumCount, SumCountHandler(this));
    GameFramework::MsgDispatcher::AddEventListener(kDownOverUpdate, DownOverHandler(this));
    ShowLoadingText("");
    const bool release = GameFramework::GlobalData::IsReleaseVersion();
    if (lan) lan->SetActive(!release);
    // In a release build the panel is hidden and its controls get no listeners, so the stored LAN
    // choice is neither shown nor changed from here.
    if (release) return;
    if (lanButton) lanButton->onClick.AddListener(this, [this] { OnClickStart(); });
    if (lanToggle) {
        lanToggle->onValueChanged.AddListener(this, [this](bool on) { OnValueChanged(on); });
        // Shows the stored choice without storing it again.
        lanToggle->SetIsOnWithoutNotify(Engine::PlayerPrefs::GetInt(kLanTestModeKey, 0) == 1);
    }
}

void HLoadingUI::Start() {
    // A small starting value, set without a tween. Download progress uses the upper half of the
    // bar, so the first report moves it to 0.5 or more.
    if (download_slider) download_slider->SetValue(0.1f);
    ShowLogo();
}

// The handlers hold a plain pointer to this component, so they must be gone before it is.
void HLoadingUI::OnDestroy() {
    GameFramework::MsgDispatcher::RemoveEventListener(kSendDownSumCount, SumCountHandler(this));
    GameFramework::MsgDispatcher::RemoveEventListener(kDownOverUpdate, DownOverHandler(this));
}

void HLoadingUI::SetProgress(float progress, float duration) {
    Engine::Slider* slider = download_slider.Get();
    if (!slider) return;
    // Ends a tween still running on the slider; otherwise the older one would go on writing its
    // own values against the new target.
    Engine::Tweens::Kill(slider);
    if (duration <= 0) {
        slider->SetValue(progress);
        return;
    }
    Engine::Tweens::Value(slider, progress, duration);
}

void HLoadingUI::ShowLoadingText(const std::string& text) {
    if (LoadingText) LoadingText->SetText(text);
}

// Linear and not clamped: 5 from the range 0 to 10 into 0.5 to 1 gives 0.75, and 12 gives 1.1. An
// empty source range returns to1 instead of dividing by zero.
float HLoadingUI::ReMap(float s, float from1, float from2, float to1, float to2) {
    if (from2 == from1) return to1;
    return (s - from1) * (to2 - to1) / (from2 - from1) + to1;
}

// Nothing to do for this message: the total is read from the record that comes with each progress
// message.
void HLoadingUI::OnSendDownSumCount(const GameFramework::MsgArgs&) {}

void HLoadingUI::OnDownOverUpdate(const GameFramework::MsgArgs& args) {
    using CommonGameModule::Patch::DownPatchInfo;
    const DownPatchInfo* info = DownPatchInfo::From(args);
    // Without a record the bar keeps its last value and only a warning is logged.
    if (!info) {
        GameFramework::CLog::Warning(std::string(kDownOverUpdate) + ": no progress record");
        return;
    }
    ShowDownProgress(info->DownCount, info->TotalCount);
}

// Maps the counts to the upper half of the bar: 3 of 4 gives 0.5 + 0.5 * 0.75 = 0.875. The
// division is done in double, as integer division would give 0 until the last item.
void HLoadingUI::ShowDownProgress(int downCount, int totalCount) {
    // A run with nothing selected has no fraction to show; the bar stays where it is.
    if (totalCount > 0)
        SetProgress(0.5f + 0.5f * static_cast<float>(static_cast<double>(downCount) / totalCount), 1);
    GameFramework::CLog::Log("下载更新:" + std::to_string(downCount) + "/" + std::to_string(totalCount));
}

void HLoadingUI::OnValueChanged(bool on) {
    Engine::PlayerPrefs::SetInt(kLanTestModeKey, on ? 1 : 0);
    // Saves on each change, so the choice does not depend on a later save.
    Engine::PlayerPrefs::Save();
}

void HLoadingUI::OnClickStart() {
    if (lan) lan->SetActive(false);
    if (HManager* manager = HManager::Instance()) manager->OnLANStart();
}

// Languages without a logo of their own give nullopt, which ShowLogo takes as "keep the sprite the
// scene came with".
std::optional<std::string> HLoadingUI::LogoSpriteName(ELangType lang) {
    switch (lang) {
        case ELangType::ZH_CN:
        case ELangType::ZH_TW: return "logo_chinese_2.png";
        case ELangType::EN:
        case ELangType::Po: return "logo.png";
        case ELangType::JA: return "logo_Japanese_2.png";
        case ELangType::KO: return "logo_korean.png";
        default: return std::nullopt;
    }
}

void HLoadingUI::ShowLogo() {
    Engine::Image* logo = logo_image.Get();
    if (!logo) return;
    const auto sprites = Engine::Resources::LoadAll<Engine::Sprite>(kLogoAtlas);
    if (const auto name = LogoSpriteName(GameFramework::LangModule::LangTypeStatic)) {
        // Stays null when the atlas holds no sprite of that name, and SetSprite then receives
        // null; that differs from a language without a name, where SetSprite is not called.
        std::shared_ptr<Engine::Sprite> chosen;
        for (const auto& sprite : sprites)
            if (sprite->name() == *name) {
                chosen = sprite;
                break;
            }
        logo->SetSprite(chosen);
    }
    // Comes after the sprite is chosen, because the size is taken from the sprite now shown.
    logo->SetNativeSize();
}

void HLoadingUI::Register() {
    // The strings are the names under which data refers to the fields, so renaming a member must
    // leave its string as it is.
    Engine::ComponentRegistry::Register<HLoadingUI>(kFullTypeName)
        .Field("download_slider", &HLoadingUI::download_slider)
        .Field("LoadingText", &HLoadingUI::LoadingText)
        .Field("logo_image", &HLoadingUI::logo_image)
        .Field("lan", &HLoadingUI::lan)
        .Field("lanToggle", &HLoadingUI::lanToggle)
        .Field("lanButton", &HLoadingUI::lanButton);
}

}  // namespace HotGameStart
