// A localized text from the game's language table ("LanguageConfig" through the language module).
#pragma once
#include "components/localized_text.h"
#include "framework/core/full_type_name.h"

namespace GameFramework {

class UILangText : public LocalizedText {
public:
    HGAME_FULL_TYPE_NAME(UILangText, "UILangText")

protected:
    std::string Get(const std::string& textKey) const override;
};

}  // namespace GameFramework
