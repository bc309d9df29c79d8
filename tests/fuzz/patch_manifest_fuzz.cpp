// Fuzzes the manifest parser: any text either parses or is refused with PatchManifestException, a piecewise
// parse agrees with the whole-text parse, and every entry reads back from its own written line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/manifest/patch_manifest.h"

using namespace GameFramework;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// The manifest, or null when the text was refused.
bool Parse(std::string_view text, size_t cut, PatchManifest& out) {
    try {
        if (cut > text.size()) {
            out = PatchManifest(text);
        } else {
            PatchManifestParser parser;
            parser.Append(text.substr(0, cut));
            parser.Append(text.substr(cut));
            out = parser.Finish();
        }
        return true;
    } catch (const PatchManifestException&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    PatchManifest whole, pieces;
    const bool wholeOk = Parse(text, size + 1, whole);
    const bool piecesOk = Parse(text, size == 0 ? 0 : data[0] % (size + 1), pieces);
    Check(wholeOk == piecesOk);
    if (!wholeOk) return 0;

    Check(whole.ResourceVersion == pieces.ResourceVersion && whole.IsEncrypAB == pieces.IsEncrypAB &&
          whole.ResourceVersionData == pieces.ResourceVersionData);
    Check(whole.DicPatchInfo().size() == pieces.DicPatchInfo().size());
    auto other = pieces.DicPatchInfo().begin();
    for (const PatchElementView element : whole.DicPatchInfo()) {
        Check((*other).GetFileString() == element.GetFileString());
        ++other;
        const auto found = whole.Find(element.EName);
        Check(found && found->EName.data() == element.EName.data());
        Check(whole.CheckVer(element) == 0 && whole.ContainsByMD5(element));

        PatchElement again;
        Check(PatchManifest("0|x\n" + element.GetFileString()).TryGetValue(element.EName, again));
        Check(again.GetFileString() == element.GetFileString());
    }
    return 0;
}
