// The sample games' switch buttons: start this game again or the other sample game through the hub, or go
// back to the game menu; and, when the game is left, letting go of its packages.
#include <string>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "framework/core/game_frame_entry.h"
#include "framework/core/msg_dispatcher.h"
#include "framework/resources/resources_module.h"
#include "framework/settings/app_setting.h"

namespace SampleGame {

using GameFramework::GameFrameEntry;

class SwitchButtons : public Engine::Component {
public:
    // The children that carry the buttons.
    static constexpr const char* kStartSelf = "StartSelf";
    static constexpr const char* kStartOther = "StartOther";
    static constexpr const char* kBackToMenu = "BackToMenu";
    static constexpr const char* kReadyExitGame = "ReadyExitGame";

    // The game the second button starts.
    std::string otherGame;
    // The menu scene the game names when it switches.
    std::string menuScene;

    void Awake() override {
        // Every game's main scene lives in a package of the same name, so packages that outlive the game
        // would be served to the next game (or to this one, started again) in place of its own.
        GameFramework::MsgDispatcher::AddEventListener(kReadyExitGame, ExitHandler());
    }

    void Start() override {
        m_Game = GameFramework::AppSetting::MineGameName();
        // A game entered from the launcher has named no menu yet; without one the way back would stop in
        // the hub.
        if (GameFrameEntry::GameMenuSceneName.empty()) GameFrameEntry::GameMenuSceneName = menuScene;
        Bind(kStartSelf, [this] {
            Leave("StartGame(\"" + m_Game + "\", \"" + menuScene + "\")",
                  [this] { GameFrameEntry::StartGame(m_Game, menuScene); });
        });
        Bind(kStartOther, [this] {
            Leave("StartGame(\"" + otherGame + "\", \"" + menuScene + "\")",
                  [this] { GameFrameEntry::StartGame(otherGame, menuScene); });
        });
        Bind(kBackToMenu,
             [this] { Leave("BackToGameGameMenu()", [] { GameFrameEntry::BackToGameGameMenu(); }); });
        Engine::Debug::Log("SampleGame: the switch buttons of \"" + m_Game + "\" are ready (other game \"" +
                           otherGame + "\", menu scene \"" + menuScene + "\")");
    }

    void OnDestroy() override {
        GameFramework::MsgDispatcher::RemoveEventListener(kReadyExitGame, ExitHandler());
    }

private:
    GameFramework::MsgDispatcher::EventHandler ExitHandler() {
        return GameFramework::MsgDispatcher::EventHandler(this, &SwitchButtons::OnReadyExitGame);
    }

    void OnReadyExitGame(const GameFramework::MsgArgs& /*args*/) {
        auto resources = GameFrameEntry::HaveModule<GameFramework::ResourcesModule>();
        Engine::Debug::Log("SampleGame: ReadyExitGame: \"" + m_Game + "\" lets its packages go");
        if (resources) resources->UnloadAllAssetBundle();
    }

    template <class F>
    void Bind(const char* child, F onClick) {
        Engine::Transform* at = transform()->Find(child);
        auto* button = at ? at->gameObject()->GetComponent<Engine::Button>() : nullptr;
        if (!button) {
            Engine::Debug::LogWarning(std::string("SampleGame: the switch buttons have no button \"") +
                                      child + "\"");
            return;
        }
        button->onClick.AddListener(this, std::move(onClick));
    }

    // One switch per game: a second press while the screen fades would leave the game twice.
    template <class F>
    void Leave(const std::string& what, F leave) {
        if (m_Leaving) {
            Engine::Debug::Log("SampleGame: \"" + m_Game + "\" is already being left; " + what +
                               " is ignored");
            return;
        }
        m_Leaving = true;
        Engine::Debug::Log("SampleGame: \"" + m_Game + "\" calls " + what);
        leave();
    }

    std::string m_Game;
    bool m_Leaving = false;
};

void RegisterSwitchButtons() {
    Engine::ComponentRegistry::Register<SwitchButtons>("SampleGame.SwitchButtons")
        .Field("otherGame", &SwitchButtons::otherGame)
        .Field("menuScene", &SwitchButtons::menuScene);
}

}  // namespace SampleGame
