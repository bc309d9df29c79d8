// A screen-space UI scene for tests: a 1080 x 1920 screen, an event system and helpers to build canvases.
#pragma once
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/player_fixture.h"

namespace UITest {

class UIScene : public TestSupport::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        Engine::Screen::SetResolution(1080, 1920);
        eventSystem = Engine::GameObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
    }

    // A canvas with a raycaster; overlay unless a camera is given.
    Engine::RectTransform* MakeCanvas(const char* name, int sortingOrder = 0,
                                      Engine::Camera* camera = nullptr) {
        auto* go = Engine::GameObject::Create<Engine::RectTransform>(name);
        auto* canvas = go->AddComponent<Engine::Canvas>();
        canvas->sortingOrder = sortingOrder;
        if (camera) {
            canvas->renderMode = Engine::RenderMode::ScreenSpaceCamera;
            canvas->worldCamera = camera;
        }
        go->AddComponent<Engine::GraphicRaycaster>();
        return Rect(go);
    }

    // A child rect of the given size at an offset from its parent's centre, with an image.
    Engine::Image* MakeImage(const char* name, Engine::Transform* parent, Engine::Vector2 size,
                             Engine::Vector2 position = {}) {
        auto* go = Engine::GameObject::Create<Engine::RectTransform>(name, parent);
        Rect(go)->SetSizeDelta(size);
        Rect(go)->SetAnchoredPosition(position);
        return go->AddComponent<Engine::Image>();
    }

    static Engine::RectTransform* Rect(Engine::GameObject* go) {
        return static_cast<Engine::RectTransform*>(go->transform());
    }

    // Taps at a screen point: the press lands on the next frame, the release on the one after.
    void Tap(Engine::Vector2 at) {
        Engine::Input::InjectTap(at);
        StepFrames(2);
    }

    Engine::EventSystem* eventSystem = nullptr;
};

}  // namespace UITest
