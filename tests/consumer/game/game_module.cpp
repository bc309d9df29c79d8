// The code module of a game of its own: the component of its main scene "MineGameMain", which closes the
// launcher's loading screen and says that the game runs.
#include <string>

#include "engine/core/code_module_loader.h"
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "launcher/h_manager.h"

namespace MyGame {

class MainScreen : public Engine::Component {
public:
    std::string greeting = "Hello";
    void Start() override {
        // The loading screen stays until the game's code closes it.
        HotGameStart::HManager::Close();
        Engine::Debug::Log("MyGame: MineGameMain runs: " + greeting);
    }
};

}  // namespace MyGame

HGAME_CODE_MODULE_ENTRY {
    Engine::ComponentRegistry::Register<MyGame::MainScreen>("MyGame.MainScreen")
        .Field("greeting", &MyGame::MainScreen::greeting);
}
