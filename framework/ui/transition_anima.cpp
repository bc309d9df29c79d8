// Creation of the fade overlay and its two fades.
#include "framework/ui/transition_anima.h"

#include "engine/core/game_object.h"
#include "engine/core/statics.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/tween_shortcuts.h"

namespace GameFramework {

namespace {
Engine::Ref<TransitionAnima>& Single() {
    static Engine::Ref<TransitionAnima> instance;
    return instance;
}
const bool kReset = Engine::Statics::OnReset([] { Single().Reset(); }, Engine::Statics::Layer::Framework);

Engine::Color Black(float alpha) { return {0, 0, 0, alpha}; }
}  // namespace

TransitionAnima* TransitionAnima::I() {
    if (auto* live = Single().Get()) return live;
    auto* view = Engine::GameObject::Create<Engine::RectTransform>(kObjectName);
    Engine::DontDestroyOnLoad(view);
    auto* anima = view->AddComponent<TransitionAnima>();
    view->SetActive(true);
    Single() = anima;
    anima->Build();
    return anima;
}

void TransitionAnima::Build() {
    auto* canvas = gameObject()->AddComponent<Engine::Canvas>();
    canvas->renderMode = Engine::RenderMode::ScreenSpaceOverlay;
    canvas->sortingOrder = kSortingOrder;

    auto* imgObj = Engine::GameObject::Create<Engine::RectTransform>("imgObj", transform());
    imgObj->SetActive(false);
    auto* rect = static_cast<Engine::RectTransform*>(imgObj->transform());
    rect->localScale = {1, 1, 1};
    rect->SetAnchoredPosition({0, 0});
    rect->SetSizeDelta({4000, 4000});
    m_Raycaster = imgObj->AddComponent<Engine::GraphicRaycaster>();
    auto* image = imgObj->AddComponent<Engine::Image>();
    image->SetColor(Black(0));
    m_Image = image;
    imgObj->SetActive(true);
    // Until a fade starts the overlay is clear, and a clear overlay must let every touch through: it is
    // made in the state a finished Show leaves it in.
    m_Raycaster->SetEnabled(false);
    image->SetEnabled(false);
    m_State = TransitionAnimaType::None;
}

void TransitionAnima::OnDestroy() {
    if (m_Tween) m_Tween->Kill(false);
    m_Tween.reset();
    m_Finish = nullptr;
}

void TransitionAnima::StopRunningFade() {
    // A finish may start another fade; that one is stopped too before the caller's fade begins.
    while (m_Tween) {
        auto tween = std::move(m_Tween);
        auto finish = std::move(m_Finish);
        m_Tween.reset();
        m_Finish = nullptr;
        tween->Kill(false);
        if (finish) finish();
    }
}

void TransitionAnima::Fade(float fromAlpha, float toAlpha, std::function<void()> finish) {
    auto* image = m_Image.Get();
    auto* raycaster = m_Raycaster.Get();
    if (raycaster) raycaster->SetEnabled(true);
    if (!image) {
        // The overlay lost its image; nothing can be drawn, so the fade ends at once.
        if (finish) finish();
        return;
    }
    image->SetEnabled(true);
    image->SetColor(Black(fromAlpha));
    m_Finish = std::move(finish);
    auto tween = Engine::Tweens::Recolor(image, Black(toAlpha), kFadeSeconds);
    tween->SetUpdate(true);
    Engine::Ref<TransitionAnima> self(this);
    const Engine::Tween* identity = tween.get();
    tween->OnComplete([self, identity] {
        auto* anima = self.Get();
        if (!anima || anima->m_Tween.get() != identity) return;
        auto done = std::move(anima->m_Finish);
        anima->m_Finish = nullptr;
        anima->m_Tween.reset();
        if (done) done();
    });
    m_Tween = std::move(tween);
}

void TransitionAnima::Hide(std::function<void()> callback) {
    Request(TransitionAnimaType::Hide, std::move(callback));
}

void TransitionAnima::Show(std::function<void()> callback) {
    Request(TransitionAnimaType::Show, std::move(callback));
}

void TransitionAnima::Request(TransitionAnimaType target, std::function<void()> callback) {
    if (m_State == target) {
        if (callback) callback();
        return;
    }
    if (m_Tween) {
        StopRunningFade();
        // The earlier fade's callback may have changed the state; decide again.
        Request(target, std::move(callback));
        return;
    }
    m_State = target;
    if (target == TransitionAnimaType::Hide) {
        Fade(0, 1, std::move(callback));
        return;
    }
    Engine::Ref<TransitionAnima> self(this);
    Fade(1, 0, [self, callback = std::move(callback)] {
        if (callback) callback();
        auto* anima = self.Get();
        // The callback may have started covering the screen again; then the overlay stays on.
        if (!anima || anima->m_State != TransitionAnimaType::Show || anima->m_Tween) return;
        if (auto* raycaster = anima->m_Raycaster.Get()) raycaster->SetEnabled(false);
        if (auto* image = anima->m_Image.Get()) image->SetEnabled(false);
    });
}

}  // namespace GameFramework
