// A package's manifest line, and owned copies of manifest entries.
#include "framework/manifest/patch_element.h"

namespace GameFramework {
namespace {

// Joins the five fields of a package into one manifest line, for the owned element and the view
// alike, so both print the same text. The fields go in unescaped, and the 4 in the reserve counts
// the bars, as in "a|b|c|10|2".
std::string FileString(std::string_view name, std::string_view file, std::string_view md5, std::uint64_t size,
                       std::int32_t version) {
    const std::string sizeText = std::to_string(size);
    const std::string versionText = std::to_string(version);
    std::string out;
    out.reserve(name.size() + file.size() + md5.size() + sizeText.size() + versionText.size() + 4);
    out.append(name).append(1, '|').append(file).append(1, '|').append(md5).append(1, '|');
    out.append(sizeText).append(1, '|').append(versionText);
    return out;
}

}  // namespace

// text must be exactly one of the kNull bits; a value that is neither of the first two is looked
// up as MD5. A set bit counts only while its string is still empty, so assigning a value needs no
// change to the mask.
bool PatchElement::IsNull(std::uint8_t text) const {
    if (!(NullTexts & text)) return false;
    const std::string& value = text == kNullEName            ? EName
                               : text == kNullObfuscatorName ? ObfuscatorName
                                                             : MD5;
    return value.empty();
}

std::string PatchElement::GetFileString() const {
    return FileString(EName, ObfuscatorName, MD5, Size, Version);
}

std::string PatchElementView::GetFileString() const {
    return FileString(EName, ObfuscatorName, MD5, Size, Version);
}

// Copies the bytes, so the result outlives the manifest text. NullTexts stays 0: an empty view
// becomes an empty text, not a null one.
PatchElement PatchElementView::ToElement() const {
    PatchElement out;
    out.EName.assign(EName);
    out.ObfuscatorName.assign(ObfuscatorName);
    out.MD5.assign(MD5);
    out.Size = Size;
    out.Version = Version;
    out.IsEncrypAB = IsEncrypAB;
    return out;
}

}  // namespace GameFramework
