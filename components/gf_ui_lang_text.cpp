// The framework's texts come from its built-in table.
#include "components/gf_ui_lang_text.h"

#include "framework/lang/game_frame_work_lang.h"

namespace GameFramework {

std::string GFUILangText::Get(const std::string& key) const { return GameFrameWorkLang::Get(key); }

}  // namespace GameFramework
