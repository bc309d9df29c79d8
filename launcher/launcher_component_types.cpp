// Registration of the launcher's component types.
#include "launcher/launcher_component_types.h"

#include "engine/core/component_registry.h"
#include "engine/ui/ui_component_types.h"
#include "launcher/game_start.h"
#include "launcher/h_loading_ui.h"
#include "launcher/h_manager.h"
#include "launcher/h_net_error_ui.h"

// The screens' backgrounds use the text effects' background scaler ("HotGameStart.BGAdapt").
#include "text_effects/text_effect_types.h"

namespace HotGameStart {
namespace {
void RegisterAll() {
    GameStart::Register();
    HManager::Register();
    HLoadingUI::Register();
    HNetErrorUI::Register();
}
}  // namespace

void RegisterLauncherComponentTypes() {
    Engine::RegisterUiComponentTypes();
    UIComponment::RegisterTextEffectTypes();
    Engine::ComponentRegistry::AddBuiltins(&RegisterAll);
}

}  // namespace HotGameStart
