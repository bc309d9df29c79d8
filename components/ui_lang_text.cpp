// The game's texts come from the language module.
#include "components/ui_lang_text.h"

#include "framework/core/game_frame_entry.h"
#include "framework/lang/lang_module.h"

namespace GameFramework {

std::string UILangText::Get(const std::string& textKey) const {
    return GameFrameEntry::GetModule<LangModule>()->Get(textKey);
}

}  // namespace GameFramework
