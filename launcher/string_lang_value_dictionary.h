// The launcher's own text table as the scene stores it: text key -> language -> text.
#pragma once
#include <map>
#include <string>

#include "framework/settings/lang_type.h"

namespace HotGameStart {

// One key's texts by language. In scene data a JSON object whose keys are the languages' numbers
// ({"0": "正在更新", "2": "Updating"}).
using LangValueDictionary = std::map<GameFramework::ELangType, std::string>;

// {"LoadingUI.LoadPatch": {"0": "...", "2": "..."}, ...}
using StringLangValueDictionary = std::map<std::string, LangValueDictionary>;

}  // namespace HotGameStart
