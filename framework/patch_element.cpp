// A package's manifest line.
#include "framework/patch_element.h"

namespace GameFramework {

std::string PatchElement::GetFileString() const {
    const std::string size = std::to_string(Size);
    const std::string version = std::to_string(Version);
    std::string out;
    out.reserve(EName.size() + ObfuscatorName.size() + MD5.size() + size.size() + version.size() + 4);
    out.append(EName).append(1, '|').append(ObfuscatorName).append(1, '|').append(MD5).append(1, '|');
    out.append(size).append(1, '|').append(version);
    return out;
}

}  // namespace GameFramework
