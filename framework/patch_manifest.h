// A parsed manifest ("ABFiles.txt", "Mainfest.fest", "Common.fest"): header values and packages by name.
//
// Text format: lines split at LF only (a CR stays in the line's last field), fields at "|", nothing trimmed.
// Line 1: ResourceVersion|ResourceVersionData[|x|y...]; four or more fields mark the packages encrypted.
// Other lines: EName|ObfuscatorName|MD5|Size[|Version]; Version is read only from a line of exactly five
// fields (else the header's applies); lines of fewer than four fields are skipped.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/patch_element.h"
#include "framework/patch_element_table.h"
#include "framework/patch_manifest_exception.h"

namespace GameFramework {

class PatchManifest {
public:
    // An empty manifest.
    PatchManifest() = default;
    // Parses the whole text; empty text gives an empty manifest and the log line "清单文件为空".
    // Throws PatchManifestException on a malformed number, a header without a second field or a repeated
    // package name: a text that fails part-way gives no manifest.
    explicit PatchManifest(std::string_view text);

    bool IsEncrypAB = false;
    std::int32_t ResourceVersion = 0;
    // Header field 2 exactly as read.
    std::string ResourceVersionData;

    const PatchElementTable& DicPatchInfo() const { return m_DicPatchInfo; }

    bool TryGetValue(std::string_view bundleName, PatchElement& element) const;
    const PatchElement* Find(std::string_view bundleName) const { return m_DicPatchInfo.Find(bundleName); }
    bool ContainsByBundleName(std::string_view bundleName) const {
        return m_DicPatchInfo.Contains(bundleName);
    }
    // An entry of element's name whose MD5 text is exactly element's (case-sensitive).
    bool ContainsByMD5(const PatchElement& element) const;
    // 1: no such entry or element is newer; 0: same version; 2: element is older.
    int CheckVer(const PatchElement& element) const;

private:
    friend class PatchManifestParser;
    PatchElementTable m_DicPatchInfo;
};

// Parses a manifest given in pieces (a slice per frame, or bytes as they arrive) with the same result as
// the text constructor; each Append handles the complete lines it can and keeps the partial last one.
class PatchManifestParser {
public:
    // Sizes the table up front when the number of entries is known (or bounded).
    void Reserve(std::size_t entries) { manifest_.m_DicPatchInfo.Reserve(entries); }
    void Append(std::string_view bytes);
    // Parses the last line and hands over the manifest; the parser is spent afterwards.
    PatchManifest Finish();

private:
    void ParseLineAt(std::string_view line);
    void ParseHeader(std::string_view line);
    void ParseEntry(std::string_view line);

    PatchManifest manifest_;
    std::string pending_;
    std::size_t line_ = 0;
    std::size_t bytes_ = 0;
};

}  // namespace GameFramework
