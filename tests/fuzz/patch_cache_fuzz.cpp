// Fuzzes the patch cache's reader: any text is a list of records, no list, or refused with
// PatchElementJsonException; the records it reads are written as pure ASCII and read back the same, and
// writing them again gives the same text. Enciphered input goes through the file cipher first.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "framework/files/file_crypto.h"
#include "framework/manifest/patch_element_json.h"
#include "patch/patch_cache.h"

using CommonGameModule::Patch::PatchCache;
using GameFramework::PatchElement;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool Same(const PatchElement& a, const PatchElement& b) {
    for (auto bit : {PatchElement::kNullEName, PatchElement::kNullObfuscatorName, PatchElement::kNullMD5})
        if (a.IsNull(bit) != b.IsNull(bit)) return false;
    return a.EName == b.EName && a.ObfuscatorName == b.ObfuscatorName && a.MD5 == b.MD5 && a.Size == b.Size &&
           a.Version == b.Version && a.IsEncrypAB == b.IsEncrypAB;
}

void ReadAndRoundTrip(std::string_view text) {
    std::optional<std::vector<PatchElement>> records;
    try {
        records = PatchCache::ReadRecords(text);
    } catch (const GameFramework::PatchElementJsonException&) {
        return;
    }
    if (!records) return;
    const std::string json = GameFramework::PatchElementListJson(*records);
    for (unsigned char c : json) Check(c >= 0x20 && c < 0x7F);
    const auto again = PatchCache::ReadRecords(json);
    Check(again && again->size() == records->size());
    for (size_t i = 0; i < records->size(); ++i) Check(Same((*records)[i], (*again)[i]));
    Check(GameFramework::PatchElementListJson(*again) == json);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ReadAndRoundTrip(text);
    // The file form: what the cipher gives back, when it accepts the bytes at all.
    std::string plain;
    try {
        plain = GameFramework::FileCrypto::DecryptText(text);
    } catch (const std::exception&) {
        return 0;
    }
    ReadAndRoundTrip(plain);
    return 0;
}
