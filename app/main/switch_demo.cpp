// The switch demo's presses and the scenes each one must reach.
#include "app/main/switch_demo.h"

#include "engine/assets/asset_package.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/pointer_event_data.h"
#include "framework/core/game_frame_entry.h"
#include "framework/settings/app_setting.h"
#include "launcher/game_framework_load.h"

namespace HGameApp {
namespace {
// Frame appends "/" and the press's button to this, giving "UICanvas/SwitchButtons/StartSelf" for
// the first press.
constexpr const char* kButtons = "UICanvas/SwitchButtons";
// Frames a scene stands before its button is pressed, so its components have started.
constexpr std::int64_t kSettleFrames = 2;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// The file the game's main scene package was opened from: it tells which location service answered.
std::string MainScenePackageFile() {
    for (const auto& package : Engine::AssetPackage::GetAllLoadedAssetPackages())
        if (package->name() == "scene/minegamemain.pelmor.pelmor3d") return package->path();
    return "(not loaded)";
}
}  // namespace

// Built on the first call and kept for the program's life, so the reference Frame takes to an
// entry stays valid. The order matters: next_ indexes it, and the way back to the menu must come
// last because later presses need a main scene.
const std::vector<SwitchDemo::Press>& SwitchDemo::Script() {
    static const std::vector<Press> script = {
        {"StartSelf", "the same game again, through the hub"},
        {"StartOther", "the other sample game, through the hub"},
        {"BackToMenu", "the game menu, through the hub"},
    };
    return script;
}

// The listener holds a bare this, so the destructor has to remove it before the object goes. It
// runs for every scene loaded, whether or not a press caused it.
SwitchDemo::SwitchDemo(ConsoleView& view) : view_(view) {
    sceneListener_ = Engine::SceneManager::AddSceneLoaded([this](const std::string& name) {
        loaded_ = name;
        loadedFrame_ = Engine::Time::frameCount();
        // A flag of its own, because loaded_ keeps only the latest name: once the main scene
        // follows the hub, loaded_ no longer shows that the hub was there.
        if (name == HotGameStart::GameFrameworkLoad::kSceneName) hubSeen_ = true;
        view_.Say("hgame-app: switch demo: scene " + Quoted(name) + " loaded (game " +
                  Quoted(GameFramework::AppSetting::MineGameName()) + ")");
    });
}

SwitchDemo::~SwitchDemo() { Engine::SceneManager::RemoveSceneLoaded(sceneListener_); }

SwitchDemo::State SwitchDemo::Fail(std::string why) {
    failure_ = std::move(why);
    view_.Say("hgame-app: switch demo: " + failure_, true);
    return State::Failed;
}

bool SwitchDemo::Arrived() {
    const std::string& game = GameFramework::AppSetting::MineGameName();
    // Needed for a restart of the same game: right after the press loaded_ still names the old
    // main scene, which would otherwise pass as the arrival.
    if (!hubSeen_) return false;
    if (loaded_ == HotGameStart::GameFrameworkLoad::kMainSceneName) {
        view_.Say("hgame-app: switch demo: the main scene of " + Quoted(game) +
                  " stands, entered through the hub; its package is " + MainScenePackageFile());
        return true;
    }
    const std::string& menu = GameFramework::GameFrameEntry::GameMenuSceneName;
    // An empty menu name means there is no menu to arrive at, so it must not be compared.
    if (!menu.empty() && loaded_ == menu) {
        view_.Say("hgame-app: switch demo: the game menu " + Quoted(menu) + " stands");
        return true;
    }
    return false;
}

// Alternates between two phases: with waiting_ set it polls Arrived, otherwise it makes the next
// press once the scene has settled. An arrival clears waiting_ and falls through, so the last one
// returns Done in the same frame.
SwitchDemo::State SwitchDemo::Frame() {
    if (waiting_) {
        if (!Arrived()) return State::Running;
        waiting_ = false;
    }
    // Has to come before the main scene test: after the last press the menu stands, and that test
    // would return Running for ever.
    if (next_ == Script().size()) {
        view_.Say("hgame-app: switch demo: every press arrived where it should");
        return State::Done;
    }
    // The next press waits for a game's main scene that has stood a few frames.
    if (loaded_ != HotGameStart::GameFrameworkLoad::kMainSceneName ||
        Engine::Time::frameCount() < loadedFrame_ + kSettleFrames)
        return State::Running;
    // With the main scene loaded in frame 100, this is reached from frame 102 on.
    const Press& press = Script()[next_];
    const std::string path = std::string(kButtons) + "/" + press.button;
    auto* object = Engine::GameObject::Find(path);
    auto* button = object ? object->GetComponent<Engine::Button>() : nullptr;
    if (!button || !button->IsActive() || !button->IsInteractable())
        return Fail("the game " + Quoted(GameFramework::AppSetting::MineGameName()) +
                    " has no usable button " + Quoted(path));
    view_.Say("hgame-app: switch demo: in " + Quoted(GameFramework::AppSetting::MineGameName()) +
              " pressing " + Quoted(press.button) + " (" + press.what + ")");
    // The state changes before the click, so that a scene load the click sets off at once is
    // recorded by the listener and not wiped by a later reset of hubSeen_.
    ++next_;
    waiting_ = true;
    hubSeen_ = false;
    // The click goes straight to the button, past the input and the event system. That is why the
    // active and interactable checks above are made by hand.
    Engine::PointerEventData click;
    click.button = Engine::InputButton::Left;
    click.pointerPress = Engine::Ref<Engine::GameObject>(object);
    button->OnPointerClick(click);
    return State::Running;
}

}  // namespace HGameApp
