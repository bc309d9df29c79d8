// The records of "UserData.txt": one UserVariable per key, each typed value in its own slot.
#pragma once
#include <string>
#include <vector>

namespace GameFramework {

struct UserVariable {
    std::string Key;
    std::string StrVar;
    int IntVar = 0;
    float FloatVar = 0;
};

// The file's JSON object: {"UserDataList": [records]}.
struct UserData {
    std::vector<UserVariable> UserDataList;
};

}  // namespace GameFramework
