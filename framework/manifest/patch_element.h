// One package of a manifest (name, stored file name, digest, size, patch level), owned or as a view into
// the manifest's text. Its JSON form (the patch cache's records) is in patch_element_json.h.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace GameFramework {

class PatchElement {
public:
    // The package name as the resources module asks for it; the key of the manifest.
    std::string EName;
    // The package file's name on the content server and in the sandbox.
    std::string ObfuscatorName;
    // As written in the manifest, never normalised.
    std::string MD5;
    std::uint64_t Size = 0;
    std::int32_t Version = 0;
    // The file carries the 512-byte prefix of an encrypted package; set by the patch system, not the parser.
    bool IsEncrypAB = false;
    // The texts that are null (no text at all) rather than empty: only the JSON form tells the two apart,
    // and a record read with "EName":null is written back so. A null text reads as empty here; one that
    // is given a non-empty value is not null any more, whatever the mask says.
    std::uint8_t NullTexts = 0;
    static constexpr std::uint8_t kNullEName = 1, kNullObfuscatorName = 2, kNullMD5 = 4;

    bool IsNull(std::uint8_t text) const;

    // The manifest line of this package: "EName|ObfuscatorName|MD5|Size|Version", without a line end.
    std::string GetFileString() const;
};

// A manifest's entry as it lies in the manifest's text: the same fields, valid while the manifest lives.
// ToElement makes an owned copy (for a list, a cache record, or to set IsEncrypAB on).
struct PatchElementView {
    std::string_view EName;
    std::string_view ObfuscatorName;
    std::string_view MD5;
    std::uint64_t Size = 0;
    std::int32_t Version = 0;
    // Always false in a parsed manifest.
    bool IsEncrypAB = false;

    PatchElement ToElement() const;
    std::string GetFileString() const;
};

}  // namespace GameFramework
