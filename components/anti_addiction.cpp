// The notice's placement, checks, scroll and close.
#include "components/anti_addiction.h"

#include "engine/core/game_object.h"
#include "engine/core/statics.h"
#include "engine/ui/color_utility.h"
#include "engine/ui/text.h"
#include "engine/ui/tween_shortcuts.h"
#include "framework/lang/lang_module.h"
#include "framework/log/c_log.h"
#include "framework/sdk/app_user_manager.h"
#include "framework/sdk/sdk_tool_manager.h"
#include "framework/settings/app_setting.h"

namespace GameFramework {

namespace {
// The host app's public information page replaces the notice.
constexpr int kPublicInfoPage = 2;
constexpr float kScrollSeconds = 20;
}  // namespace

// Both flags are static, so one instance's show or close counts for every other instance too.
bool AntiAddiction::IsCloseAntiAddiction = false;
bool AntiAddiction::IsShowAntiAddiction = false;
// Initialising this constant registers the callback that sets both flags back to false, so after a
// Statics reset the notice can be shown and closed again.
const bool AntiAddiction::kStaticsReset = Engine::Statics::OnReset(
    [] {
        IsCloseAntiAddiction = false;
        IsShowAntiAddiction = false;
    },
    Engine::Statics::Layer::Components);

// Reads the level at each call: Start uses it on an ordinary first frame, ShowAntiAddiction when
// it runs before that frame.
std::string AntiAddiction::BuiltInText() {
    return VaroSDK::AppUserManager::GetUnderAgeLimitLevelStatic() != 0 ? tips1 : tipsBy8;
}

// Ends in one of two ways: the banner is hidden until a show, or, if a show came first, it stays
// visible and starts scrolling.
void AntiAddiction::Start() {
    m_started = true;
    // After an early show txtContent already holds what is on screen, perhaps the caller's own
    // text, so it is left alone.
    if (!m_scrollOnStart) txtContent = BuiltInText();
    if (Engine::RectTransform* text = AntiAddictionTxt.Get()) {
        // The end is replaced before it plays.
        AntiAddictionTxtTweener = Engine::Tweens::AnchorPos(text, {100, 100}, kScrollSeconds);
        // Linear easing keeps the speed even and the endless restart repeats the pass. The tween
        // stays paused until ScrollText has set the real end.
        AntiAddictionTxtTweener->SetEase(Engine::Ease::Linear)
            .SetAutoKill(false)
            .SetLoops(-1, Engine::LoopType::Restart)
            .Pause();
    } else {
        CLog::Error("AntiAddiction: '" + name() +
                    "' has no AntiAddictionTxt; the notice cannot show its text");
    }
    if (m_scrollOnStart) {
        m_scrollOnStart = false;
        StartCoroutine(ScrollText());
        return;
    }
    // Reached only without an early show; hiding before that branch would make a banner that was
    // just shown vanish.
    gameObject()->SetActive(false);
}

void AntiAddiction::InitAntiAddiction(Engine::Transform* parent, Engine::Rect rect, bool isTop,
                                      float OffsetY) {
    // Tests the shared flag, so a refused show, or a show by another instance, also blocks
    // placement.
    if (IsShowAntiAddiction) return;
    // ScrollText later needs this width to work out how far the text travels.
    UIrect = rect;
    transform()->SetParent(parent, false);
    transform()->localScale = {1, 1, 1};
    // By this point the parent, the scale and UIrect are already set; a plain Transform loses only
    // the size and position.
    auto* banner = dynamic_cast<Engine::RectTransform*>(transform());
    if (!banner) {
        CLog::Error("AntiAddiction: '" + name() + "' has no RectTransform; the banner cannot be placed");
        return;
    }
    // With a rect 1920 wide and BangsPixel 80, a landscape screen with a notch gets 1920 + 160 =
    // 2080; portrait keeps 1920.
    float width = UIrect.width;
    if (AppSetting::IsBangs && !AppSetting::IsPortrait)
        width += 2 * AppSetting::BangsPixel;  // notch, landscape
    banner->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Horizontal, width);
    // For a rect height of 1080 and OffsetY 20, y is 20 at the top and -(1080 - 50 + 20) = -1050
    // at the bottom.
    banner->SetAnchoredPosition(isTop ? Engine::Vector2{0, OffsetY}
                                      : Engine::Vector2{0, -(UIrect.height - 50 + OffsetY)});
}

// The page check runs second and can only turn the result off, so it overrides a phone that
// passed.
void AntiAddiction::CheckCanShow() {
    IsCanActive = LangModule::CheckIsChinaPhone();
    if (VaroSDK::SDKToolManager::GetAppInfoPageVersion() == kPublicInfoPage) {
        CLog::Log("显示防沉迷失败----启用公共信息页");
        IsCanActive = false;
    }
}

void AntiAddiction::ShowAntiAddiction(const std::string& ContentCorlor, const std::string& content) {
    if (IsShowAntiAddiction) {
        CLog::Log("已经显示过防沉迷提示了");
        return;
    }
    IsShowAntiAddiction = true;  // a refused show counts too
    CheckCanShow();
    // The flag is already set here, so later calls stop at the first test and the checks are not
    // repeated.
    if (!IsCanActive) return;
    Engine::Color colour = Engine::Color::white();
    if (!ContentCorlor.empty()) Engine::ColorUtility::TryParseHtmlString(ContentCorlor, colour);
    if (!m_started) txtContent = BuiltInText();  // the first frame has not chosen it yet
    // Comes after the built-in choice so that the caller's text wins whenever there is one.
    if (!content.empty()) txtContent = content;
    Engine::RectTransform* rect = AntiAddictionTxt.Get();
    if (auto* text = rect ? rect->gameObject()->GetComponent<Engine::Text>() : nullptr) {
        text->SetText(txtContent);
        text->SetColor(colour);
    } else {
        CLog::Error("AntiAddiction: '" + name() + "' has no text to show the notice in");
    }
    gameObject()->SetActive(true);
    if (!m_started) {
        // Its first frame comes next: it builds the tween, and scrolls instead of hiding.
        m_scrollOnStart = true;
        return;
    }
    StartCoroutine(ScrollText());
}

Engine::Routine AntiAddiction::ScrollText() {
    co_await Engine::NextFrame();  // the text has its laid-out size by then
    Engine::RectTransform* text = AntiAddictionTxt.Get();
    if (!text || !AntiAddictionTxtTweener) co_return;
    // A text 900 wide in a rect 1920 wide ends at x = -900 - 1920 = -2820. The end is changed
    // before the restart so that the first pass already uses it.
    AntiAddictionTxtTweener->ChangeEndValue({-text->rect().width - UIrect.width, 0});
    AntiAddictionTxtTweener->Restart();
}

void AntiAddiction::CloseAntiAddiction() {
    if (!IsShowAntiAddiction || IsCloseAntiAddiction) return;
    if (IsDestroyed()) {
        CLog::Warning("CloseAntiAddiction, this = null");
        return;
    }
    if (!gameObject() || gameObject()->IsDestroyed()) {
        CLog::Warning("CloseAntiAddiction, this.gameobject = null");
        return;
    }
    // Without this, a banner closed before its first frame would still be told by Start to scroll.
    m_scrollOnStart = false;
    gameObject()->SetActive(false);
    if (AntiAddictionTxtTweener) AntiAddictionTxtTweener->Kill(false);
    // Set last: the early returns above leave it false, so a later call can still close the
    // notice.
    IsCloseAntiAddiction = true;
}

}  // namespace GameFramework
