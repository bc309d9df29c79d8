// Writing manifest text, the producer's side of the format the manifest parser reads.
#include "tools/manifest_document.h"

#include "framework/files/file_crypto.h"

namespace ContentPacker {

std::string ManifestDocument::Text() const {
    std::string text = std::to_string(resourceVersion) + "|" + resourceVersionData;
    if (encrypted) text += kEncryptedHeaderTail;
    for (auto& e : elements) text += "\n" + e.GetFileString();
    return text;
}

std::string ManifestDocument::Enciphered() const { return GameFramework::FileCrypto::EncryptText(Text()); }

}  // namespace ContentPacker
