// Registration of the launcher's component types.
#include "launcher/launcher_component_types.h"

#include "engine/core/component_registry.h"
#include "engine/ui/ui_component_types.h"
#include "launcher/h_loading_ui.h"
#include "launcher/h_manager.h"
#include "launcher/h_net_error_ui.h"

// The screens' backgrounds use the text effects' background scaler ("HotGameStart.BGAdapt"). Until the text
// effects are part of this build the prefabs still name it and the registry logs the unknown type and goes
// on; with them, their types are registered here.
#if __has_include("text_effects/text_effect_types.h")
#include "text_effects/text_effect_types.h"
#define HGAME_LAUNCHER_HAS_TEXT_EFFECTS 1
#endif

namespace HotGameStart {
namespace {
void RegisterAll() {
    HManager::Register();
    HLoadingUI::Register();
    HNetErrorUI::Register();
}
}  // namespace

void RegisterLauncherComponentTypes() {
    Engine::RegisterUiComponentTypes();
#ifdef HGAME_LAUNCHER_HAS_TEXT_EFFECTS
    UIComponment::RegisterTextEffectTypes();
#endif
    Engine::ComponentRegistry::AddBuiltins(&RegisterAll);
}

}  // namespace HotGameStart
