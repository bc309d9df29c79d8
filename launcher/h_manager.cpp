// The launcher's screens: font warm-up, loading screen, network-error dialog, texts.
#include "launcher/h_manager.h"

#include <memory>

#include "engine/assets/prefab.h"
#include "engine/assets/resources.h"
#include "engine/assets/text_asset.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/ref.h"
#include "engine/core/statics.h"
#include "engine/ui/font.h"
#include "engine/ui/rect_transform.h"
#include "framework/lang/lang_module.h"
#include "framework/sdk/report_manager.h"
#include "framework/sdk/sdk_tool_manager.h"
#include "launcher/h_loading_ui.h"
#include "launcher/h_net_error_ui.h"

namespace HotGameStart {
namespace {
// Runs the launcher's screens from one manager object, reached through the instance reference that
// Awake sets and Close uses. SetUp warms the font, then starts a coroutine that places the loading
// screen, waits a frame, begins the progress glide and hands over to the SDK tool manager. Both
// screens go through PlaceScreen, which parents them to the UI root under fixed names, and
// LoadingUI later finds the loading screen by that path. Texts come from the language table
// through GetValue. Missing assets or nodes are logged and the flow carries on without that
// screen.
Engine::Ref<HManager> g_instance;
// Exists for its initializer, which registers the hook that drops the instance on an engine reset.
const bool kReset = Engine::Statics::OnReset([] { g_instance = nullptr; }, Engine::Statics::Layer::Launcher);

void LogError(const std::string& text) { Engine::Debug::LogError("HManager: " + text); }
}  // namespace

HManager* HManager::Instance() { return g_instance.Get(); }

void HManager::Awake() {
    g_instance = this;
    Engine::DontDestroyOnLoad(gameObject());
}

void HManager::SetUp() {
    const auto font = Engine::Resources::Load<Engine::Font>(kFont);
    const auto characters = Engine::Resources::Load<Engine::TextAsset>(kFontCharacters);
    // Both assets are needed. If both are absent, the message names only the font.
    if (font && characters)
        font->RequestCharactersInTexture(characters->text());
    else
        LogError(std::string("no built-in ") + (font ? kFontCharacters : kFont) +
                 "; the font is not warmed up");
    StartCoroutine(LoadingRoutine());
}

Engine::Routine HManager::LoadingRoutine() {
    // Held as a Ref and tested again after the wait, because the screen can be destroyed while the
    // coroutine is suspended.
    Engine::Ref<HLoadingUI> ui;
    if (Engine::GameObject* screen = PlaceScreen(kLoadingScreen, kLoadingScreen)) {
        ui = screen->GetComponent<HLoadingUI>();
        if (!ui)
            LogError(std::string("the asset ") + kLoadingScreen + " has no " + HLoadingUI::kFullTypeName);
    }
    if (ui) ui->ShowLoadingText(GetValue(kLoadPatch));
    // The screen's own Start sets progress 0.1 in its first frame, and SetProgress stops running
    // tweens, so a glide started before this wait could be cut short.
    co_await Engine::NextFrame();
    if (ui) ui->SetProgress(0.5f, 10);
    // Outside the screen checks, so start-up continues even when no loading screen could be
    // placed.
    VaroSDK::SDKToolManager::VornGameStart_Override();
}

Engine::GameObject* HManager::PlaceScreen(const char* asset, const char* name) {
    Engine::Transform* root = transform()->Find(kUIRoot);
    if (!root) {
        LogError(std::string("no ") + kUIRoot + " below " + gameObject()->name() + "; " + name +
                 " is not shown");
        return nullptr;
    }
    const auto prefab = Engine::Resources::Load<Engine::Prefab>(asset);
    if (!prefab) {
        LogError(std::string("no built-in screen asset ") + asset);
        return nullptr;
    }
    Engine::GameObject* screen = Engine::Instantiate(prefab, root);
    if (!screen) return nullptr;
    // LoadingUI searches by a path ending in this name, so a different name would make
    // ResetLoading do nothing.
    screen->SetName(name);
    screen->transform()->localScale = {1, 1, 1};
    // Anchors at the parent's corners with zero offsets make the screen match the root's size:
    // under a 1920 x 1080 root it is 1920 x 1080.
    if (auto* rect = dynamic_cast<Engine::RectTransform*>(screen->transform())) {
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({1, 1});
        rect->SetOffsetMin({0, 0});
        rect->SetOffsetMax({0, 0});
    }
    return screen;
}

HLoadingUI* HManager::LoadingUI() const {
    Engine::Transform* screen = transform()->Find(kLoadingScreenPath);
    return screen ? screen->gameObject()->GetComponent<HLoadingUI>() : nullptr;
}

void HManager::ResetLoading() {
    HLoadingUI* ui = LoadingUI();
    // The second pass has no loading screen, and the game's code may have closed it.
    if (!ui) return;
    // Duration 0 jumps at once. Without it, a bar at 0.9 would glide backwards to 0.5.
    ui->SetProgress(0.1f, 0);
    ui->SetProgress(0.5f, 10);
}

HNetErrorUI* HManager::ShowNetErrorUI(std::function<void()> onClickOk) {
    HNetErrorUI* dialog = nullptr;
    if (Engine::GameObject* screen = PlaceScreen(kNetErrorScreen, kNetErrorScreen)) {
        screen->transform()->SetAsLastSibling();
        dialog = screen->GetComponent<HNetErrorUI>();
        if (!dialog) {
            LogError(std::string("the asset ") + kNetErrorScreen + " has no " + HNetErrorUI::kFullTypeName);
            // Without its component the dialog could not run the OK action, so it is removed and
            // the caller gets null.
            Engine::Destroy(screen);
        }
    }
    // Must happen before the dialog's first frame, when its Start copies these strings into the
    // widgets.
    if (dialog) {
        dialog->_onOk = std::move(onClickOk);
        dialog->_titleTxt = GetValue(kReConnectTitle);
        dialog->_contentTxt = GetValue(kReConnectTip);
        dialog->_okTxt = GetValue(kReConnectOK);
    }
    // The update failed and the user is asked, whether or not the dialog could be drawn.
    if (auto* reports = VaroSDK::ReportManager::Instance()) {
        auto report =
            reports->GetNewReportJsonData<VaroSDK::NewReport::JsonProperties::activity_complete>(true, false);
        report->activity_name = "UpdateError";
        VaroSDK::ReportManager::NewReport_activity_complete(*report);
    } else {
        LogError("no ReportManager; the update error is not reported");
    }
    return dialog;
}

std::string HManager::GetValue(const std::string& key) const {
    // Looks up with find at both levels, so a miss adds no entry. A key with texts for languages 0
    // and 2 gives "" when the current language is 1.
    const auto texts = dicLangs.find(key);
    if (texts == dicLangs.end()) return "";
    const auto text = texts->second.find(GameFramework::LangModule::LangTypeStatic);
    return text == texts->second.end() ? "" : text->second;
}

void HManager::Close() {
    if (HManager* manager = Instance()) Engine::DestroyImmediate(manager->gameObject());
}

void HManager::OnLANStart() {
    // A copy: the action may store another one.
    const auto action = _p;
    // Calling an empty std::function throws, so with no stored action the click does nothing.
    if (action) action();
}

void HManager::Register() {
    Engine::ComponentRegistry::Register<HManager>(kFullTypeName).Field("dicLangs", &HManager::dicLangs);
}

}  // namespace HotGameStart
