// A localized text from the framework's own built-in text table.
#pragma once
#include "components/localized_text.h"
#include "framework/core/full_type_name.h"

namespace GameFramework {

class GFUILangText : public LocalizedText {
public:
    HGAME_FULL_TYPE_NAME(GFUILangText, "GameFramework.GFUILangText")

protected:
    std::string Get(const std::string& textKey) const override;
};

}  // namespace GameFramework
