// The sample game's code module: the component of its main scene "MineGameMain", which shows the game's
// greeting, closes the launcher's loading screen and tells the log that the game runs.
#include <string>

#include "app/sample_game/showcase.h"
#include "engine/core/code_module_loader.h"
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/text.h"
#include "launcher/h_manager.h"

namespace SampleGame {

class MainScreen : public Engine::Component {
public:
    std::string greeting = "Hello from the sample game";
    void Start() override {
        if (auto* text = gameObject()->GetComponent<Engine::Text>()) text->SetText(greeting);
        // The loading screen waits for the game's code to close it.
        HotGameStart::HManager::Close();
        Engine::Debug::Log("SampleGame: MineGameMain runs: " + greeting);
    }
};

// The switch buttons (switch_buttons.cpp).
void RegisterSwitchButtons();

}  // namespace SampleGame

HGAME_CODE_MODULE_ENTRY {
    Engine::ComponentRegistry::Register<SampleGame::MainScreen>("SampleGame.MainScreen")
        .Field("greeting", &SampleGame::MainScreen::greeting);
    SampleGame::RegisterSwitchButtons();
    SampleGame::RegisterShowcase();
}
