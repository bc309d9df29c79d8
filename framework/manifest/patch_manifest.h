// A parsed manifest ("ABFiles.txt", "Mainfest.fest", "Common.fest"): header values and packages by name.
//
// Text format: lines split at LF only (a CR stays in the line's last field), fields at "|", nothing trimmed.
// Line 1: ResourceVersion|ResourceVersionData[|x|y...]; four or more fields mark the packages encrypted.
// Other lines: EName|ObfuscatorName|MD5|Size[|Version]; Version is read only from a line of exactly five
// fields (else the header's applies); lines of fewer than four fields are skipped.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/manifest/manifest_text.h"
#include "framework/manifest/patch_element.h"
#include "framework/manifest/patch_element_table.h"
#include "framework/manifest/patch_manifest_exception.h"

namespace GameFramework {

class PatchManifest {
public:
    // An empty manifest.
    PatchManifest() = default;
    // Parses the whole text; empty (or null) text gives an empty manifest and the log line "清单文件为空".
    // Throws PatchManifestException on a malformed number, a header without a second field or a repeated
    // package name: a text that fails part-way gives no manifest. The manifest keeps the text (moved in
    // when given as a temporary string) and its entries are views into it.
    explicit PatchManifest(std::string_view text);
    explicit PatchManifest(std::string&& text);
    explicit PatchManifest(const char* text);
    // Parses a manifest file, mapped rather than copied when it is a regular file (see ManifestText for
    // the one rule that mapping brings). Nullopt, with an error log line, when the file cannot be read;
    // throws as the text constructor does.
    static std::optional<PatchManifest> ReadFile(const std::string& path);

    bool IsEncrypAB = false;
    std::int32_t ResourceVersion = 0;
    // Header field 2 exactly as read.
    std::string ResourceVersionData;

    const PatchElementTable& DicPatchInfo() const { return m_DicPatchInfo; }

    // An owned copy of the entry of exactly that name.
    bool TryGetValue(std::string_view bundleName, PatchElement& element) const;
    std::optional<PatchElementView> Find(std::string_view bundleName) const {
        return m_DicPatchInfo.Find(bundleName);
    }
    bool ContainsByBundleName(std::string_view bundleName) const {
        return m_DicPatchInfo.Contains(bundleName);
    }
    // An entry of element's name whose MD5 text is exactly element's (case-sensitive).
    bool ContainsByMD5(const PatchElement& element) const {
        return ContainsByMD5(element.EName, element.MD5);
    }
    bool ContainsByMD5(const PatchElementView& element) const {
        return ContainsByMD5(element.EName, element.MD5);
    }
    // 1: no such entry or element is newer; 0: same version; 2: element is older.
    int CheckVer(const PatchElement& element) const { return CheckVer(element.EName, element.Version); }
    int CheckVer(const PatchElementView& element) const { return CheckVer(element.EName, element.Version); }

private:
    friend class PatchManifestParser;
    bool ContainsByMD5(std::string_view name, std::string_view md5) const;
    int CheckVer(std::string_view name, std::int32_t version) const;

    PatchElementTable m_DicPatchInfo;
};

// Parses a manifest given in pieces (a slice per frame, or bytes as they arrive) with the same result as
// the text constructor; each Append parses the complete lines it can and keeps the partial last one.
class PatchManifestParser {
public:
    void Append(std::string_view bytes);
    // Parses the last line and hands over the manifest; the parser is spent afterwards.
    PatchManifest Finish();

private:
    friend class PatchManifest;
    // Up to this many "|" of a line are remembered: enough to tell 4, 5 and 6 or more fields apart.
    static constexpr std::size_t kBars = 5;
    // The delimiters of this many bytes are gathered before the lines among them are parsed.
    static constexpr std::size_t kWindow = 4096;

    // Takes a whole text at once, without copying it.
    void Adopt(ManifestText text);
    std::string_view Text() const;
    void Scan();
    void EndLine(std::string_view text, std::size_t end);
    void ParseHeader(std::string_view text, std::size_t end);
    void ParseEntry(std::string_view text, std::size_t end);
    std::string_view Field(std::string_view text, std::size_t index, std::size_t lineEnd) const;
    std::uint64_t Number(std::string_view text, std::size_t begin, std::size_t end, bool is32,
                         const char* name);
    // Names are indexed once all entries are read; a fault found earlier first indexes the entries before
    // it, so a repeated name on an earlier line is the one reported.
    void IndexEntries(std::string_view text);

    PatchManifest manifest_;
    // The text of a piecewise parse; an adopted text lies in the manifest's table from the start.
    std::string buffer_;
    bool adopted_ = false;
    std::size_t scanned_ = 0;
    std::size_t lineStart_ = 0;
    std::size_t line_ = 1;
    std::size_t bars_[kBars] = {};
    std::size_t barCount_ = 0;
};

}  // namespace GameFramework
