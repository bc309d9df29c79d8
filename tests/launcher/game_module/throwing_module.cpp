// A game module whose registration fails.
#include <stdexcept>

#include "engine/core/code_module_loader.h"

HGAME_CODE_MODULE_ENTRY { throw std::runtime_error("the game's registration failed"); }
