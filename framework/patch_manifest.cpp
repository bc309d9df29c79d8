// The manifest parser: one pass over the text on string views; only the records' own strings are allocated.
#include "framework/patch_manifest.h"

#include <algorithm>
#include <cstring>

#include "framework/c_log.h"
#include "framework/integer_parse.h"

namespace GameFramework {
namespace {

using EKind = PatchManifestException::EKind;

// Up to kMax fields of a line; `count` says how many there are, saturating at kMax (enough to tell 4, 5, 6+).
struct Fields {
    static constexpr std::size_t kMax = 6;
    std::string_view field[kMax];
    std::size_t count = 0;
};

Fields Split(std::string_view line) {
    Fields out;
    const char* p = line.data();
    const char* end = p + line.size();
    while (true) {
        const char* bar =
            out.count + 1 < Fields::kMax ? static_cast<const char*>(std::memchr(p, '|', end - p)) : nullptr;
        if (!bar) {
            out.field[out.count++] = std::string_view(p, end - p);
            return out;
        }
        out.field[out.count++] = std::string_view(p, bar - p);
        p = bar + 1;
    }
}

// Quotes a field for a message, cut short so a huge field cannot make a huge message.
std::string Quote(std::string_view text) {
    constexpr std::size_t kLimit = 64;
    std::string out = "'";
    out.append(text.substr(0, kLimit));
    if (text.size() > kLimit) out += "...";
    return out + "'";
}

[[noreturn]] void Fail(IntegerParse result, std::size_t line, const char* field, std::string_view text) {
    const std::string where = "Manifest line " + std::to_string(line) + ": " + field + " ";
    if (result == IntegerParse::Overflow)
        throw PatchManifestException(EKind::Overflow, line, where + Quote(text) + " is out of range.");
    throw PatchManifestException(EKind::Format, line, where + Quote(text) + " is not an integer.");
}

std::int32_t Int32Field(std::string_view text, std::size_t line, const char* field) {
    std::int32_t value = 0;
    const IntegerParse result = ParseInt32(text, value);
    if (result != IntegerParse::Ok) Fail(result, line, field, text);
    return value;
}

std::uint64_t UInt64Field(std::string_view text, std::size_t line, const char* field) {
    std::uint64_t value = 0;
    const IntegerParse result = ParseUInt64(text, value);
    if (result != IntegerParse::Ok) Fail(result, line, field, text);
    return value;
}

}  // namespace

PatchManifest::PatchManifest(std::string_view text) {
    PatchManifestParser parser;
    parser.Reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    parser.Append(text);
    *this = parser.Finish();
}

bool PatchManifest::TryGetValue(std::string_view bundleName, PatchElement& element) const {
    const PatchElement* found = m_DicPatchInfo.Find(bundleName);
    if (!found) return false;
    element = *found;
    return true;
}

bool PatchManifest::ContainsByMD5(const PatchElement& element) const {
    const PatchElement* found = m_DicPatchInfo.Find(element.EName);
    return found && found->MD5 == element.MD5;
}

int PatchManifest::CheckVer(const PatchElement& element) const {
    const PatchElement* found = m_DicPatchInfo.Find(element.EName);
    if (!found || element.Version > found->Version) return 1;
    return element.Version == found->Version ? 0 : 2;
}

void PatchManifestParser::Append(std::string_view bytes) {
    bytes_ += bytes.size();
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    if (!pending_.empty()) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
        if (!lf) {
            pending_.append(p, end - p);
            return;
        }
        pending_.append(p, lf - p);
        ParseLineAt(pending_);
        pending_.clear();
        p = lf + 1;
    }
    while (const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p))) {
        ParseLineAt(std::string_view(p, lf - p));
        p = lf + 1;
    }
    pending_.assign(p, end - p);
}

PatchManifest PatchManifestParser::Finish() {
    if (bytes_ == 0) {
        CLog::Log(LogTAG::AssetBundles, "清单文件为空");
    } else {
        // The piece after the last LF is a line too, an empty one when the text ends in LF.
        ParseLineAt(pending_);
    }
    pending_.clear();
    return std::move(manifest_);
}

void PatchManifestParser::ParseLineAt(std::string_view line) {
    ++line_;
    if (line_ == 1)
        ParseHeader(line);
    else
        ParseEntry(line);
}

void PatchManifestParser::ParseHeader(std::string_view line) {
    const Fields f = Split(line);
    manifest_.ResourceVersion = Int32Field(f.field[0], line_, "ResourceVersion");
    if (f.count >= 4) manifest_.IsEncrypAB = true;
    if (f.count < 2)
        throw PatchManifestException(EKind::MissingField, line_,
                                     "Manifest line 1: the header has no ResourceVersionData field.");
    manifest_.ResourceVersionData.assign(f.field[1]);
}

void PatchManifestParser::ParseEntry(std::string_view line) {
    const Fields f = Split(line);
    if (f.count < 4) return;
    PatchElement element;
    element.Size = UInt64Field(f.field[3], line_, "Size");
    element.Version = f.count == 5 ? Int32Field(f.field[4], line_, "Version") : manifest_.ResourceVersion;
    element.EName.assign(f.field[0]);
    element.ObfuscatorName.assign(f.field[1]);
    element.MD5.assign(f.field[2]);
    if (!manifest_.m_DicPatchInfo.Add(std::move(element)))
        throw PatchManifestException(EKind::DuplicateName, line_,
                                     "Manifest line " + std::to_string(line_) + ": the package name " +
                                         Quote(f.field[0]) + " is already present.");
}

}  // namespace GameFramework
