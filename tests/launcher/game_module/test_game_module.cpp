// A game code module for the tests: registers a component type, a scene and a framework module, and writes a
// process-wide value, all through the hosting app's own engine and framework.
#include <memory>
#include <string>

#include "engine/core/code_module_loader.h"
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "framework/core/game_frame_entry.h"
#include "framework/core/game_frame_module.h"
#include "framework/core/msg_dispatcher.h"
#include "framework/settings/global_data.h"

namespace TestGame {

// Counts its frames and tells the app each one through the app's message dispatcher.
class Spinner : public Engine::Component {
public:
    int step = 1;
    int turns = 0;
    void Update() override {
        turns += step;
        GameFramework::MsgDispatcher::Send("TestGame.Spun", gameObject()->name(), turns);
    }
};

class TestGameModule : public GameFramework::GameFrameModule {
public:
    HGAME_MODULE_NAMES("TestGameModule", "TestGame.TestGameModule")
    int Priority() const override { return 7; }
    void Init() override { FinishInit(); }
    void Start() override {}
    void Update(float, float) override {}
    void Shutdown() override {}
};

}  // namespace TestGame

HGAME_CODE_MODULE_ENTRY {
    Engine::ComponentRegistry::Register<TestGame::Spinner>("TestGame.Spinner")
        .Field("step", &TestGame::Spinner::step);
    Engine::SceneManager::RegisterScene("MineGameMain", [] {
        auto* root = Engine::GameObject::Create("ModuleRoot");
        root->AddComponent<TestGame::Spinner>();
    });
    GameFramework::GameFrameEntry::GetModule<TestGame::TestGameModule>();
    GameFramework::GlobalData::MineAppName = "set by the module";
}
