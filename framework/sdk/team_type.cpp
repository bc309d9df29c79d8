// Content-server folders and names of the teams.
#include "framework/sdk/team_type.h"

namespace GameFramework {

const char* TeamFolder(TeamType team) {
    switch (team) {
        case TeamType::Team4: return "lumbrecht";
        case TeamType::Team5: return "app-qx";
        case TeamType::Team3:
        default: return "app-3";
    }
}

std::string ToString(TeamType team) {
    switch (team) {
        case TeamType::Team3: return "Team3";
        case TeamType::Team4: return "Team4";
        case TeamType::Team5: return "Team5";
    }
    return std::to_string(static_cast<int>(team));
}

}  // namespace GameFramework
