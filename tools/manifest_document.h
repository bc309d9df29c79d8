// A manifest as the packer writes it ("ABFiles.txt", which the app and the patch system parse): a header
// line, then one line per package, joined by LF; the release form is enciphered as stored text files are.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/manifest/patch_element.h"

namespace ContentPacker {

struct ManifestDocument {
    std::int32_t resourceVersion = 0;
    std::string resourceVersionData;
    // Four header fields mark the packages as carrying the 512-byte prefix; the last two are not read.
    bool encrypted = false;
    std::vector<GameFramework::PatchElement> elements;

    static constexpr const char* kEncryptedHeaderTail = "|encrypted|512";

    // "version|data[|encrypted|512]" then "\n" + each element's GetFileString(); no final line end.
    std::string Text() const;
    // The enciphered bytes of Text() under the file key (GameFramework::FileCrypto).
    std::string Enciphered() const;
};

}  // namespace ContentPacker
