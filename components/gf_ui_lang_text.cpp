// The framework's texts come from its built-in table.
#include "components/gf_ui_lang_text.h"

#include "framework/lang/game_frame_work_lang.h"

namespace GameFramework {

std::string GFUILangText::Get(const std::string& textKey) const { return GameFrameWorkLang::Get(textKey); }

}  // namespace GameFramework
