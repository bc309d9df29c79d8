// The older rewarded-video button: a UI button whose pointer clicks pass a three-state gate that game code
// sets. It has no row, reports, cool-downs or video request of its own.
#pragma once
#include <memory>

#include "engine/core/event.h"
#include "engine/ui/button.h"
#include "framework/core/full_type_name.h"
#include "framework/sdk/video_btn_data.h"

namespace GameFramework {

class [[deprecated("此类已经过时，请使用UIVideoBtn/ModelVideoBtn")]] VaroVideoBtn : public Engine::Button {
public:
    HGAME_FULL_TYPE_NAME(VaroVideoBtn, "GameFramework.VaroVideoBtn")

    // Only game code sets the gate.
    void SetButtonState(SDK::BtnState btnState) { state = btnState; }

    // Raised by pointer clicks while the gate is ActiveNotClick; made at creation, dropped at destruction.
    const std::shared_ptr<Engine::Event<>>& TSonClick() const { return m_TSonClick; }
    void TSonClick(std::shared_ptr<Engine::Event<>> value) { m_TSonClick = std::move(value); }

    void Awake() override;
    void OnDestroy() override;
    void OnPointerClick(Engine::PointerEventData & eventData) override;
    void OnSubmit(Engine::BaseEventData & eventData) override;

private:
    SDK::BtnState state = SDK::BtnState::Active;
    std::shared_ptr<Engine::Event<>> m_TSonClick;
};

}  // namespace GameFramework
