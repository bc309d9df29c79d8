// The full-screen fade overlay for scene changes: one black image over every canvas, faded on real time so a
// paused game clock does not hold it. Hide covers the screen, Show uncovers it.
#pragma once
#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"

namespace Engine {
class Tween;
}  // namespace Engine

namespace GameFramework {

enum class TransitionAnimaType { None = 0, Show = 1, Hide = 2 };

class TransitionAnima : public Engine::Component {
public:
    static constexpr const char* kObjectName = "TransitionAnimaView";
    static constexpr int kSortingOrder = 9999;
    static constexpr float kFadeSeconds = 0.5f;

    // The single overlay, created (kept across scene loads) on first use, and again should it be destroyed.
    // It catches touches only while it covers the screen or fades; a fresh one lets them through.
    static TransitionAnima* I();

    // Covers the screen, then calls callback; at once when it is already covered (or covering).
    void Hide(std::function<void()> callback);
    // Uncovers the screen, then calls callback and lets touches through; at once when already shown.
    void Show(std::function<void()> callback);

    TransitionAnimaType State() const { return m_State; }
    Engine::Image* image() const { return m_Image.Get(); }
    Engine::GraphicRaycaster* raycaster() const { return m_Raycaster.Get(); }
    // Whether a fade is running.
    bool IsFading() const { return m_Tween != nullptr; }

    void OnDestroy() override;

private:
    void Build();
    // Hide or Show: at once when already there, else after stopping a running fade, fades towards target.
    void Request(TransitionAnimaType target, std::function<void()> callback);
    void Fade(float fromAlpha, float toAlpha, std::function<void()> finish);
    // A fade started while another runs stops the earlier one first; the earlier one's completion (its
    // callback) still runs, once, so no caller waits for ever.
    void StopRunningFade();

    TransitionAnimaType m_State = TransitionAnimaType::None;
    Engine::Ref<Engine::Image> m_Image;
    Engine::Ref<Engine::GraphicRaycaster> m_Raycaster;
    std::shared_ptr<Engine::Tween> m_Tween;
    std::function<void()> m_Finish;
};

}  // namespace GameFramework
