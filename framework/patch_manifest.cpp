// The manifest parser: one pass over the text it keeps; an entry is offsets into it, nothing is allocated per
// entry.
#include "framework/patch_manifest.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "framework/c_log.h"
#include "framework/integer_parse.h"

namespace GameFramework {
namespace {

using EKind = PatchManifestException::EKind;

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

PatchManifest::PatchManifest(std::string_view text) : PatchManifest(std::string(text)) {}

PatchManifest::PatchManifest(const char* text) : PatchManifest(std::string(text ? text : "")) {}

PatchManifest::PatchManifest(std::string&& text) {
    PatchManifestParser parser;
    parser.Adopt(std::move(text));
    *this = parser.Finish();
}

bool PatchManifest::TryGetValue(std::string_view bundleName, PatchElement& element) const {
    const auto found = m_DicPatchInfo.Find(bundleName);
    if (!found) return false;
    element = found->ToElement();
    return true;
}

bool PatchManifest::ContainsByMD5(std::string_view name, std::string_view md5) const {
    const auto found = m_DicPatchInfo.Find(name);
    return found && found->MD5 == md5;
}

int PatchManifest::CheckVer(std::string_view name, std::int32_t version) const {
    const auto found = m_DicPatchInfo.Find(name);
    if (!found || version > found->Version) return 1;
    return version == found->Version ? 0 : 2;
}

void PatchManifestParser::CheckLength() const {
    // Entries keep 32-bit offsets; no manifest comes near this.
    if (manifest_.m_DicPatchInfo.text_.size() > UINT32_MAX)
        throw PatchManifestException(EKind::Format, line_, "Manifest text is larger than 4 GiB.");
}

void PatchManifestParser::Adopt(std::string&& text) {
    std::string& own = manifest_.m_DicPatchInfo.text_;
    own = std::move(text);
    CheckLength();
    // Sized for lines of about a hundred bytes (a path, a file name, a digest, two numbers); shorter lines
    // grow the table as they come.
    manifest_.m_DicPatchInfo.Reserve(own.size() / 100 + 1);
    Scan();
}

void PatchManifestParser::Append(std::string_view bytes) {
    manifest_.m_DicPatchInfo.text_.append(bytes);
    CheckLength();
    Scan();
}

// Visits every "|" and LF of the text not seen yet, sixteen bytes at a time where the machine allows.
void PatchManifestParser::Scan() {
    const std::string& text = manifest_.m_DicPatchInfo.text_;
    const char* base = text.data();
    std::size_t at = scanned_;
    const std::size_t size = text.size();
#if defined(__SSE2__)
    const __m128i bar = _mm_set1_epi8('|');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; at + 16 <= size; at += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + at));
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, bar), _mm_cmpeq_epi8(chunk, lf))));
        while (mask != 0) {
            Delimiter(at + static_cast<std::size_t>(__builtin_ctz(mask)));
            mask &= mask - 1;
        }
    }
#endif
    for (; at < size; ++at)
        if (base[at] == '|' || base[at] == '\n') Delimiter(at);
    scanned_ = size;
}

void PatchManifestParser::Delimiter(std::size_t at) {
    if (manifest_.m_DicPatchInfo.text_[at] == '\n') {
        EndLine(at);
        lineStart_ = at + 1;
        barCount_ = 0;
        ++line_;
    } else if (barCount_ < kBars) {
        bars_[barCount_++] = at;
    }
}

PatchManifest PatchManifestParser::Finish() {
    const std::string& text = manifest_.m_DicPatchInfo.text_;
    if (text.empty()) {
        CLog::Log(LogTAG::AssetBundles, "清单文件为空");
    } else {
        // The piece after the last LF is a line too, an empty one when the text ends in LF.
        EndLine(text.size());
        FlushPending();
    }
    return std::move(manifest_);
}

std::string_view PatchManifestParser::Field(std::size_t index, std::size_t lineEnd) const {
    const std::size_t begin = index == 0 ? lineStart_ : bars_[index - 1] + 1;
    const std::size_t end = index < barCount_ ? bars_[index] : lineEnd;
    return std::string_view(manifest_.m_DicPatchInfo.text_).substr(begin, end - begin);
}

void PatchManifestParser::EndLine(std::size_t end) {
    if (line_ == 1)
        ParseHeader(end);
    else
        ParseEntry(end);
}

void PatchManifestParser::ParseHeader(std::size_t end) {
    manifest_.ResourceVersion = Int32Field(Field(0, end), line_, "ResourceVersion");
    if (barCount_ >= 3) manifest_.IsEncrypAB = true;
    if (barCount_ < 1)
        throw PatchManifestException(EKind::MissingField, line_,
                                     "Manifest line 1: the header has no ResourceVersionData field.");
    manifest_.ResourceVersionData.assign(Field(1, end));
}

void PatchManifestParser::ParseEntry(std::size_t end) {
    if (barCount_ < 3) return;
    PatchElementTable::Entry entry;
    try {
        entry.size = UInt64Field(Field(3, end), line_, "Size");
        entry.version =
            barCount_ == 4 ? Int32Field(Field(4, end), line_, "Version") : manifest_.ResourceVersion;
    } catch (...) {
        FlushPending();  // a repeated name on an earlier line is the first fault
        throw;
    }
    const std::string_view name = Field(0, end);
    entry.offset = static_cast<std::uint32_t>(lineStart_);
    entry.nameLength = static_cast<std::uint32_t>(name.size());
    entry.fileLength = static_cast<std::uint32_t>(bars_[1] - bars_[0] - 1);
    entry.md5Length = static_cast<std::uint32_t>(bars_[2] - bars_[1] - 1);
    entry.hash = PatchElementTable::Hash(name);
    manifest_.m_DicPatchInfo.Prefetch(entry.hash);
    if (pendingCount_ == kPipeline) AddOldestPending();
    pending_[(pendingFirst_ + pendingCount_++) % kPipeline] = Pending{entry, line_};
}

void PatchManifestParser::AddOldestPending() {
    const Pending next = pending_[pendingFirst_];
    pendingFirst_ = (pendingFirst_ + 1) % kPipeline;
    --pendingCount_;
    if (!manifest_.m_DicPatchInfo.Add(next.entry)) {
        pendingCount_ = 0;
        throw PatchManifestException(EKind::DuplicateName, next.line,
                                     "Manifest line " + std::to_string(next.line) + ": the package name " +
                                         Quote(manifest_.m_DicPatchInfo.NameOf(next.entry)) +
                                         " is already present.");
    }
}

void PatchManifestParser::FlushPending() {
    while (pendingCount_ > 0) AddOldestPending();
}

}  // namespace GameFramework
