// The gate of the older video button.
#include "components/varo_video_btn.h"

#include "engine/core/log.h"

// The class's own definitions use its name.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace GameFramework {

using SDK::BtnState;

void VaroVideoBtn::Awake() {
    Engine::Button::Awake();
    m_TSonClick = std::make_shared<Engine::Event<>>();
}

void VaroVideoBtn::OnDestroy() {
    Engine::Button::OnDestroy();
    if (m_TSonClick) m_TSonClick->RemoveAllListeners();
    m_TSonClick.reset();
}

void VaroVideoBtn::OnPointerClick(Engine::PointerEventData& eventData) {
    switch (state) {
        case BtnState::Active: Engine::Button::OnPointerClick(eventData); break;
        case BtnState::ActiveNotClick:
            // A copy, so a listener that destroys the button (and drops the event) is safe.
            if (auto event = m_TSonClick) event->Invoke();
            break;
        case BtnState::Hide: break;
    }
}

void VaroVideoBtn::OnSubmit(Engine::BaseEventData& eventData) {
    Engine::Button::OnSubmit(eventData);
    Engine::Debug::Log("VaroVideoBtn+OnSubmit");
}

}  // namespace GameFramework
