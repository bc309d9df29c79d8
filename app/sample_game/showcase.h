// The sample game's showcase: the scene components of "MineGameMain" put to work one after another (the
// localized text and image, the rewarded-video button, the age notice and the screen adapter), each outcome
// told in the log.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace Engine {
class RectTransform;
}
namespace GameFramework::Tools {
class UIVideoBtn;
}

namespace SampleGame {

class Showcase : public Engine::Component {
public:
    static constexpr const char* kTypeName = "SampleGame.Showcase";
    // A step that has not come about by then is given up, with an error line, so the tour always ends.
    static constexpr double kStepTimeLimit = 10;

    // The inactive group of the components on show (they need the configuration package before they
    // wake), the localized text, the localized image and the video button.
    Engine::Ref<Engine::GameObject> widgets;
    Engine::Ref<Engine::GameObject> title;
    Engine::Ref<Engine::GameObject> badge;
    Engine::Ref<Engine::GameObject> videoButton;

    void Start() override;
    void Update() override;

private:
    Engine::Routine Tour();
    void ShowLocalized();
    void ShowLocalizedImage();
    // Counts the button's presses and the rewards the device grants.
    void FollowVideoButton(GameFramework::Tools::UIVideoBtn& button);
    // The text of the age notice when it shows (said so); null when it stays hidden or is missing.
    Engine::RectTransform* ShownAgeNotice();
    // How far the notice's text moved from x from; a null text went away meanwhile.
    void ShowAgeNoticeScrolled(float from, Engine::RectTransform* moved);
    bool PressVideoButton();
    void ShowScreenAdapter();

    bool configDone_ = false;
    bool configLoaded_ = false;
    int presses_ = 0;
    bool pressedWhileActive_ = false;
    int rewards_ = 0;
};

// Adds the showcase to the component registry; the module's entry point calls it.
void RegisterShowcase();

}  // namespace SampleGame
