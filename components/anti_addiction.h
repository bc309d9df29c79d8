// The age-appropriateness notice: a banner that scrolls a fixed healthy-gaming notice across the top or the
// bottom of the screen, shown at most once per run and closed at most once. The bridge's user component
// loads it from the built-in asset "AntiAddiction" and drives it through IAntiAddiction.
#pragma once
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/full_type_name.h"
#include "framework/sdk/i_anti_addiction.h"

namespace GameFramework {

class AntiAddiction : public Engine::Component, public IAntiAddiction {
public:
    HGAME_FULL_TYPE_NAME(AntiAddiction, "AntiAddiction")

    // The moving text; it carries the engine's text component.
    Engine::Ref<Engine::RectTransform> AntiAddictionTxt;

    // Places the banner under parent across UIrect, before any show only.
    void InitAntiAddiction(Engine::Transform* parent, Engine::Rect UIrect, bool isTop,
                           float OffsetY) override;
    // Shows the notice (ContentCorlor: an HTML colour; a non-empty txtContent replaces the built-in text)
    // and starts the scroll; asked for once per run, refused when the checks fail.
    void ShowAntiAddiction(const std::string& ContentCorlor, const std::string& txtContent) override;
    // Hides the banner for good.
    void CloseAntiAddiction() override;

    void Start() override;

private:
    static constexpr const char* tips1 =
        "抵制不良游戏,拒绝盗版游戏.注意自我保护,谨防受骗上当.适度游戏益脑,沉迷游戏伤身.合理安排时间,享受健康"
        "生活。";
    static constexpr const char* tipsBy8 =
        "抵制不良游戏,拒绝盗版游戏.注意自我保护,谨防受骗上当.适度游戏益脑,沉迷游戏伤身.合理安排时间,享受健康"
        "生活。本游戏适合8周岁(含)以上的用户使用，为了您的健康，请合理控制游戏时间。";

    // The built-in notice for the user's under-age level (level 0 adds the age line).
    static std::string BuiltInText();
    void CheckCanShow();
    Engine::Routine ScrollText();

    bool IsCanActive = false;
    std::string txtContent;
    Engine::Rect UIrect{};
    std::shared_ptr<Engine::Tweener<Engine::Vector2>> AntiAddictionTxtTweener;
    // Once per run, for every instance.
    static bool IsCloseAntiAddiction;
    static bool IsShowAntiAddiction;
    static const bool kStaticsReset;
    // Shown before its first frame: the first frame then builds the tween and scrolls instead of hiding.
    bool m_started = false;
    bool m_scrollOnStart = false;
};

}  // namespace GameFramework
