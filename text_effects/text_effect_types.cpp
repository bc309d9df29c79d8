// Registration of the text effects with the component registry.
#include "text_effects/text_effect_types.h"

#include "engine/core/component_registry.h"
#include "engine/ui/ui_component_types.h"
#include "text_effects/font_outline.h"
#include "text_effects/image_text.h"
#include "text_effects/mesh_type_write_effect.h"
#include "text_effects/relative_ui_canvas.h"
#include "text_effects/text_up_down_gradient.h"
#include "text_effects/ui_bg_scaler.h"

namespace UIComponment {
namespace {
// Hands the component registry one callback that registers the text effects' component types,
// after the engine's UI types have been added.
void RegisterAll() {
    GameFramework::ImageText::Register();
    GameFramework::MeshTypeWriteEffect::Register();
    GameFramework::FontOutline::Register();
    RelativeUICanvas::Register();
    TextUpDownGradient::Register();
    UIBGScaler::Register();
}
}  // namespace

void RegisterTextEffectTypes() {
    Engine::RegisterUiComponentTypes();  // the bases (Text) first
    // Passes the function's address instead of calling it, so a type added to RegisterAll joins
    // the built-in set without a change here.
    Engine::ComponentRegistry::AddBuiltins(&RegisterAll);
}

}  // namespace UIComponment
