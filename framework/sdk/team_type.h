// The teams whose patch files live in their own content-server folders.
#pragma once
#include <string>

namespace GameFramework {

enum class TeamType { Team3 = 0, Team4 = 1, Team5 = 2 };

// "app-3", "lumbrecht", "app-qx"; any other value "app-3".
const char* TeamFolder(TeamType team);
std::string ToString(TeamType team);

}  // namespace GameFramework
