// The showcase's tour: the configuration package and the modules the components need, then each component
// at work with its outcome in the log, then the end of the run.
#include "app/sample_game/showcase.h"

#include <array>
#include <cstdio>

#include "components/anti_addiction.h"
#include "components/gf_ui_lang_text.h"
#include "components/m_lang_image.h"
#include "components/ui_video_btn.h"
#include "engine/core/application.h"
#include "engine/core/component_registry.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/ui/aspect_ratio_fitter.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "framework/core/game_frame_entry.h"
#include "framework/lang/lang_module.h"
#include "framework/resources/config_read.h"
#include "framework/sdk/app_user_manager.h"
#include "framework/sdk/sdk_open_function.h"
#include "framework/sdk/varo_sdk_manager.h"
#include "framework/settings/app_setting.h"
#include "framework/settings/lang_type.h"
#include "framework/ui/ui_module.h"

namespace SampleGame {

namespace {
using GameFramework::GameFrameEntry;

// Seconds after the scene's load by which the screen adapter has printed its design resolution.
constexpr double kAdapterPrinted = 1.25;

// "%g" keeps six significant digits and drops trailing zeros: 1080.0 gives "1080" and 0.5 gives
// "0.5". Even the longest result, with sign and exponent, fits in the 32 bytes.
std::string Num(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}
std::string Bool(bool value) { return value ? "True" : "False"; }
void Say(const std::string& text) { Engine::Debug::Log("Showcase: " + text); }
// Only logs an error. The tour goes on unless the caller itself returns or quits.
void Fail(const std::string& text) { Engine::Debug::LogError("Showcase: " + text); }

const char* ModeName(Engine::AspectRatioFitter::AspectMode mode) {
    using Mode = Engine::AspectRatioFitter::AspectMode;
    switch (mode) {
        case Mode::None: return "None";
        case Mode::WidthControlsHeight: return "WidthControlsHeight";
        case Mode::HeightControlsWidth: return "HeightControlsWidth";
        case Mode::FitInParent: return "FitInParent";
        case Mode::EnvelopeParent: return "EnvelopeParent";
    }
    // Reached only by a value outside the enumerators listed above.
    return "?";
}

// Gives null both for an empty reference and for an object without the component, so callers need
// one check for either case.
template <class T>
T* ComponentOf(const Engine::Ref<Engine::GameObject>& object) {
    Engine::GameObject* go = object.Get();
    return go ? go->GetComponent<T>() : nullptr;
}

// Modules the game's components lean on: the UI module's layers (the age notice) and the language module
// (the localized image); the launcher's path into the game starts neither.
void StartModules() {
    // The IsInit checks keep a module that something else has already started from being
    // initialized a second time.
    auto ui = GameFrameEntry::GetModule<GameFramework::UIModule>();
    if (!ui->IsInit) GameFrameEntry::Initialize(ui, nullptr);
    auto lang = GameFrameEntry::GetModule<GameFramework::LangModule>();
    if (!lang->IsInit) GameFrameEntry::Initialize(lang, nullptr);
    // The project settings' languages take precedence over these.
    lang->SetLocalLangLibrary(GameFramework::LocalELangLibrary::ZH_CN | GameFramework::LocalELangLibrary::EN,
                              GameFramework::ELangType::ZH_CN);
    Say("language " + GameFramework::ToString(lang->LangType()));
}
}  // namespace

// Requests the package first and then starts Tour, which waits for the callback's flags. A
// callback that comes at once is no problem: the flags are then set before Tour first looks at
// them.
void Showcase::Start() {
    Say("loading the game's configuration package (video buttons, localized images)");
    // The callback may come after the component is gone, so it holds a Ref and asks it each time
    // instead of capturing this.
    Engine::Ref<Showcase> self(this);
    GameFramework::ConfigRead::LoadConfigBundle([self](bool loaded) {
        if (Showcase* showcase = self.Get()) {
            // configDone_ ends the wait in Tour whatever the outcome; configLoaded_ then decides
            // whether the tour may go on. A failed load thus need not use up the time limit.
            showcase->configDone_ = true;
            showcase->configLoaded_ = loaded;
        }
    });
    StartCoroutine(Tour());
}

void Showcase::ShowLocalized() {
    const std::string lang = GameFramework::ToString(GameFramework::LangModule::LangTypeStatic);
    auto* key = ComponentOf<GameFramework::GFUILangText>(title);
    auto* text = ComponentOf<Engine::Text>(title);
    if (!key || !text) {
        Fail("the localized text has no text or no GFUILangText");
        return;
    }
    Say("localized text \"" + key->Key() + "\" (" + lang + ") shows \"" + text->text() + "\"");
}

void Showcase::Update() {
    // The launcher stepped the resources module until the game came in; from here on the game does.
    GameFrameEntry::ResourcesModuleUpdate(static_cast<float>(Engine::Time::deltaTime()),
                                          static_cast<float>(Engine::Time::unscaledDeltaTime()));
}

// True means only that a tap was injected. Whether it reached the button shows later in presses_,
// which Tour waits for; on false the reason is logged and Tour skips that wait.
bool Showcase::PressVideoButton() {
    auto* rect = videoButton ? dynamic_cast<Engine::RectTransform*>(videoButton->transform()) : nullptr;
    if (!rect) {
        Fail("the video button has no RectTransform to press");
        return false;
    }
    // No person is there to touch it: a tap through the input, which the event system turns into the
    // button's pointer click as it would a finger's.
    std::array<Engine::Vector3, 4> corners;
    rect->GetWorldCorners(corners);
    // Corners 0 and 2 lie diagonally opposite, so half their sum is the centre wherever the pivot
    // is: (100, 50) and (300, 150) give (200, 100).
    const Engine::Vector2 point =
        Engine::RectTransformUtility::WorldToScreenPoint(nullptr, (corners[0] + corners[2]) * 0.5f);
    Say("pressing the video button: a tap at (" + Num(point.x) + ", " + Num(point.y) + ")");
    Engine::Input::InjectTap(point);
    return true;
}

// Looks on its own game object, so the showcase component has to sit on the same object as the
// scaler and the fitter.
void Showcase::ShowScreenAdapter() {
    auto* scaler = gameObject()->GetComponent<Engine::CanvasScaler>();
    auto* fitter = gameObject()->GetComponent<Engine::AspectRatioFitter>();
    if (!scaler || !fitter) {
        Fail("the screen adapter's canvas scaler or aspect-ratio fitter is missing");
        return;
    }
    Say("screen adapter: screen " + std::to_string(Engine::Screen::width()) + "x" +
        std::to_string(Engine::Screen::height()) + " on a design of " + Num(scaler->referenceResolution.x) +
        "x" + Num(scaler->referenceResolution.y) + " (portrait " +
        Bool(GameFramework::AppSetting::IsPortrait) + "): the scaler matches " +
        Num(scaler->matchWidthOrHeight) + " (0 width, 1 height), the fitter is " +
        ModeName(fitter->aspectMode()) + " at ratio " + Num(fitter->aspectRatio()));
}

// Called after Tour's wait for the sprite, which also ends at the time limit. The check here is
// what tells a sprite that arrived from a wait that ran out.
void Showcase::ShowLocalizedImage() {
    auto* image = ComponentOf<Engine::Image>(badge);
    auto* imageKey = ComponentOf<GameFramework::MLangImage>(badge);
    if (!image || !image->sprite() || !imageKey) {
        Fail("the localized image shows no sprite");
        return;
    }
    const auto& sprite = image->sprite();
    // The badge exists at this point, since its Image was found through it. A transform that is no
    // RectTransform only leaves the size out of the message.
    auto* rect = dynamic_cast<Engine::RectTransform*>(badge->transform());
    Say("localized image \"" + imageKey->Key() + "\" (" +
        GameFramework::ToString(GameFramework::LangModule::LangTypeStatic) + ") shows sprite \"" +
        sprite->name() + "\" of atlas \"" + sprite->textureName() + "\"" +
        (rect ? ", sized " + Num(rect->rect().width) + "x" + Num(rect->rect().height) : std::string()));
}

// Turns the button's two events into the counters that Tour polls. It must run before the tap is
// injected, or the press could pass unnoticed. Both handlers hold a Ref, since the button may
// outlive the showcase.
void Showcase::FollowVideoButton(GameFramework::Tools::UIVideoBtn& button) {
    Engine::Ref<Showcase> self(this);
    button.AddVideoBtnEvent([self](bool active) {
        if (Showcase* showcase = self.Get()) {
            ++showcase->presses_;
            // Describes the latest press only. Tour waits for a video result only if this is true,
            // because a press on a button that is not ready asks for no video.
            showcase->pressedWhileActive_ = active;
        }
        Say(std::string("the video button took the press ") +
            (active ? "while Active: it asks for a video" : "while not ready: no video is asked for"));
    });
    button.AddVideoPlayCallBack([self](bool watched) {
        // Counts every result, also a video that was not watched to the end. In Tour, rewards_ ==
        // 0 therefore means that no answer came at all, not that the reward was refused.
        if (Showcase* showcase = self.Get()) ++showcase->rewards_;
        if (watched)
            Say("reward granted: the video was watched to the end");
        else
            Say("no reward: the video was not watched to the end");
    });
}

// Returns the notice's text only when it is visible; null tells Tour to leave out the scrolling
// step. Null alone does not mean an error, as a hidden notice is a valid outcome.
Engine::RectTransform* Showcase::ShownAgeNotice() {
    // Asked afresh after the frames: the bridge's objects may have gone meanwhile.
    auto* user = VaroSDK::AppUserManager::Instance();
    // Returns without a message: if the user component was already missing when Tour wanted to
    // show the notice, Tour has logged that.
    if (!user) return nullptr;
    auto* notice = dynamic_cast<GameFramework::AntiAddiction*>(user->antiAddiction.Get());
    // Each step passes a null on, so a wrong component type, an unset text reference and a missing
    // Text all end in the one failure below.
    Engine::RectTransform* text = notice ? notice->AntiAddictionTxt.Get() : nullptr;
    auto* label = text ? text->gameObject()->GetComponent<Engine::Text>() : nullptr;
    if (!notice || !label) {
        Fail("the bridge's age notice has no AntiAddiction with a text");
        return nullptr;
    }
    // Hidden by an inactive parent counts as hidden too, as the whole hierarchy is asked.
    if (!notice->gameObject()->activeInHierarchy()) {
        Say(std::string("age notice stays hidden: it shows only on Simplified Chinese phones, and this ") +
            (GameFramework::LangModule::IsChinaPhone ? "is one" : "is none"));
        return nullptr;
    }
    Say("age notice shows: \"" + label->text() + "\"");
    return text;
}

// Compares the position Tour noted before its half-second wait with the present one. A null moved
// means the text was destroyed during that wait.
void Showcase::ShowAgeNoticeScrolled(float from, Engine::RectTransform* moved) {
    if (!moved) {
        Fail("the age notice went away while it scrolled");
        return;
    }
    const auto ui = GameFrameEntry::HaveModule<GameFramework::UIModule>();
    // Without a UI module or a root rectangle the width counts as 0 and the target is just the
    // text's own width to the left. A text 300 wide on a root 1080 wide heads for x -1380.
    const auto root = ui ? ui->RootRect() : std::nullopt;
    Say("age notice scrolls: its text moved from x " + Num(from) + " to x " +
        Num(moved->anchoredPosition().x) + " on its way to x " +
        Num(-moved->rect().width - (root ? root->width : 0)));
}

// Runs as a coroutine beside Update: each co_await hands control back to the frame loop. The
// locals live in the coroutine's frame, so the conditions below may capture them by reference
// across the waits. Waits for outside events also end at a deadline, after which the code checks
// again whether the event came.
Engine::Routine Showcase::Tour() {
    // Game time, for the adapter's message at the end. The deadline below uses real time, so that
    // a limit still runs out if game time is slowed or halted.
    const double loaded = Engine::Time::time();
    double deadline = Engine::Time::realtimeSinceStartup() + kStepTimeLimit;
    const auto late = [&deadline] { return Engine::Time::realtimeSinceStartup() > deadline; };
    // Gives the next wait the full kStepTimeLimit. Without it a slow step would leave the
    // following one little or no time.
    const auto restart = [&deadline] { deadline = Engine::Time::realtimeSinceStartup() + kStepTimeLimit; };

    auto configDone = [this, &late] { return configDone_ || late(); };
    co_await Engine::WaitUntil(configDone);
    // Covers a load reported as failed as well as no report within the limit. Quit is called
    // before leaving, since nothing else in this component would end the run.
    if (!configLoaded_) {
        Fail("the configuration package did not load; the tour ends here");
        Engine::Application::Quit();
        co_return;
    }
    Say("the configuration package is loaded");
    // The modules must run before the group is activated, because its components use them from
    // their first frame on.
    StartModules();
    Engine::GameObject* group = widgets.Get();
    if (!group) {
        Fail("no group of components to show; the tour ends here");
        Engine::Application::Quit();
        co_return;
    }
    group->SetActive(true);
    co_await Engine::NextFrame();  // their first frame has run

    // The localized text and image.
    ShowLocalized();
    restart();
    // The sprite may appear some frames after the component has started, so it is polled. The
    // badge is looked up afresh each frame and may be missing without harm: the wait then lasts
    // until the limit.
    auto spriteShown = [this, &late] {
        auto* image = ComponentOf<Engine::Image>(badge);
        return (image && image->sprite()) || late();
    };
    co_await Engine::WaitUntil(spriteShown);
    ShowLocalizedImage();

    // The rewarded-video button: it follows the readiness the device reports, takes a press, asks for a
    // video, and the device's answer grants the reward.
    auto* button = ComponentOf<GameFramework::Tools::UIVideoBtn>(videoButton);
    auto* bridge = VaroSDK::VaroSDKManager::Instance();
    if (!button) {
        Fail("there is no video button");
    } else {
        Say("video button shown " + Bool(button->gameObject()->activeInHierarchy()) +
            ", following readiness: the device reports a video ready " +
            Bool(bridge->GetSDKOpenFunctionState(VaroSDK::SDKOpenFunction::VideoIsReady, false)));
        FollowVideoButton(*button);
        restart();
        // A hidden button is a normal outcome and not an error. It gets no tap, and
        // pressedWhileActive_ is not set by this step.
        if (!button->gameObject()->activeInHierarchy()) {
            Say("video button hidden: the device's rewarded videos are switched off; nothing to press");
        } else if (PressVideoButton()) {
            // The tap takes effect only when the event system handles it in a later frame, hence a
            // wait and not a check straight after the injection.
            auto pressed = [this, &late] { return presses_ > 0 || late(); };
            co_await Engine::WaitUntil(pressed);
            if (presses_ == 0) Fail("the tap did not reach the video button");
        }
        // Skipped when the button was hidden, the tap failed or the button was not ready: no video
        // was asked for, so waiting would only run into the limit.
        if (pressedWhileActive_) {
            restart();
            auto rewarded = [this, &late] { return rewards_ > 0 || late(); };
            co_await Engine::WaitUntil(rewarded);
            if (rewards_ == 0) Fail("the device gave no result for the video");
        }
    }

    // The age notice: shown once at the top, its text then scrolls.
    if (auto* user = VaroSDK::AppUserManager::Instance()) {
        user->ShowAntiAddiction(true, 0, "", "");
    } else {
        Fail("the bridge has no user component; no age notice");
    }
    co_await Engine::NextFrame();
    co_await Engine::NextFrame();  // the notice lays its text out for a frame before it scrolls
    if (Engine::RectTransform* text = ShownAgeNotice()) {
        // Read before the wait, as the starting point of the comparison. The text is then held
        // through a Ref, because the object may be destroyed during the half second and a raw
        // pointer would dangle.
        const float from = text->anchoredPosition().x;
        const Engine::Ref<Engine::RectTransform> moving(text);
        co_await Engine::WaitForSeconds(0.5);
        ShowAgeNoticeScrolled(from, moving.Get());
    }

    // The screen adapter adapted at the scene's load and prints its design resolution a second later.
    ShowScreenAdapter();
    // With the tour begun at 10.0 s of game time this holds from 11.25 s on; if the steps before
    // took longer, it holds at once. It depends on time alone, so it needs no limit.
    auto printed = [&loaded] { return Engine::Time::time() >= loaded + kAdapterPrinted; };
    co_await Engine::WaitUntil(printed);

    Say("every component has been seen at work; the tour ends");
    Engine::Application::Quit();
}

// Called from the code module's entry. The strings are the names the fields are known by outside
// the code, so renaming one means changing the data that uses it. A reference left unset stays
// empty, which Tour and its helpers check for.
void RegisterShowcase() {
    Engine::ComponentRegistry::Register<Showcase>(Showcase::kTypeName)
        .Field("widgets", &Showcase::widgets)
        .Field("title", &Showcase::title)
        .Field("badge", &Showcase::badge)
        .Field("videoButton", &Showcase::videoButton);
}

}  // namespace SampleGame
