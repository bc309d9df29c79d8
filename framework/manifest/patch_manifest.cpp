// The manifest parser: one pass over the text it keeps, gathering the delimiters of a window of bytes before
// walking its lines; an entry is offsets into the text, nothing is allocated per entry, and the name index
// is built once the entries are known.
#include "framework/manifest/patch_manifest.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "framework/core/integer_parse.h"
#include "framework/log/c_log.h"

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

// One to eight plain digits read as one word (eight bytes must be readable from p); false for anything
// else, which the full integer parse then judges.
inline bool PlainDigits(const char* p, std::size_t length, std::uint64_t& value) {
    if (length - 1 >= 8) return false;
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    // The digits move to the high (least significant) end; the freed low bytes become leading zeros.
    const unsigned pad = 8 * static_cast<unsigned>(8 - length);
    w = (w << pad) | (0x3030303030303030ull & ((std::uint64_t{1} << pad) - 1));
    if ((w & 0xF0F0F0F0F0F0F0F0ull) != 0x3030303030303030ull ||
        ((w + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) != 0x3030303030303030ull)
        return false;
    w -= 0x3030303030303030ull;
    w = w * 10 + (w >> 8);
    value = (((w & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
             (((w >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
            32;
    return true;
}

#if defined(__SSE2__)
// One bit per byte of the 64 at p: set for "|" and LF.
inline std::uint64_t DelimiterMask(const char* p) {
    const __m128i bar = _mm_set1_epi8('|');
    const __m128i lf = _mm_set1_epi8('\n');
    std::uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + std::ptrdiff_t{16} * i));
        const int bits =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, bar), _mm_cmpeq_epi8(chunk, lf)));
        mask |= std::uint64_t{static_cast<std::uint16_t>(bits)} << (16 * i);
    }
    return mask;
}
#endif

}  // namespace

PatchManifest::PatchManifest(std::string_view text) : PatchManifest(std::string(text)) {}

PatchManifest::PatchManifest(const char* text) : PatchManifest(std::string(text ? text : "")) {}

PatchManifest::PatchManifest(std::string&& text) {
    PatchManifestParser parser;
    parser.Adopt(ManifestText(std::move(text)));
    *this = parser.Finish();
}

std::optional<PatchManifest> PatchManifest::ReadFile(const std::string& path) {
    std::string error;
    std::optional<ManifestText> text = ManifestText::FromFile(path, &error);
    if (!text) {
        CLog::Error("Cannot read the manifest file ", path, ": ", error);
        return std::nullopt;
    }
    PatchManifestParser parser;
    parser.Adopt(std::move(*text));
    return parser.Finish();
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

std::string_view PatchManifestParser::Text() const {
    return adopted_ ? manifest_.m_DicPatchInfo.text_.View() : std::string_view(buffer_);
}

void PatchManifestParser::Adopt(ManifestText text) {
    PatchElementTable& table = manifest_.m_DicPatchInfo;
    table.text_ = std::move(text);
    adopted_ = true;
    const std::string_view all = table.text_.View();
    // Entries keep 32-bit offsets; no manifest comes near this.
    if (all.size() > UINT32_MAX)
        throw PatchManifestException(EKind::Format, 1, "Manifest text is larger than 4 GiB.");
    // Sized once, from the line length of the first bytes with an eighth to spare (Finish gives back a
    // gross overestimate).
    if (!all.empty()) {
        const std::string_view sample = all.substr(0, 65536);
        const std::size_t lines =
            static_cast<std::size_t>(std::count(sample.begin(), sample.end(), '\n')) + 1;
        table.entries_.reserve(all.size() * lines / sample.size() * 9 / 8 + 16);
    }
    Scan();
}

void PatchManifestParser::Append(std::string_view bytes) {
    if (buffer_.size() + bytes.size() > UINT32_MAX)
        throw PatchManifestException(EKind::Format, line_, "Manifest text is larger than 4 GiB.");
    buffer_.append(bytes);
    Scan();
}

// Visits every "|" and LF not seen yet: a window's delimiters are gathered sixty-four bytes at a time,
// then its lines are walked from the gathered offsets, which keeps both loops short and regular.
void PatchManifestParser::Scan() {
    const std::string_view text = Text();
    const char* base = text.data();
    const std::size_t size = text.size();
    std::uint32_t found[kWindow];
    while (scanned_ < size) {
        const std::size_t from = scanned_;
        const std::size_t to = std::min(size, from + kWindow);
        std::size_t count = 0;
        std::size_t at = from;
#if defined(__SSE2__)
        for (; at + 64 <= to; at += 64) {
            std::uint64_t mask = DelimiterMask(base + at);
            while (mask != 0) {
                found[count++] =
                    static_cast<std::uint32_t>(at + static_cast<std::size_t>(__builtin_ctzll(mask)));
                mask &= mask - 1;
            }
        }
#endif
        for (; at < to; ++at)
            if (base[at] == '|' || base[at] == '\n') found[count++] = static_cast<std::uint32_t>(at);
        scanned_ = to;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t d = found[i];
            if (base[d] == '\n') {
                EndLine(text, d);
                lineStart_ = d + 1;
                barCount_ = 0;
                ++line_;
            } else if (barCount_ < kBars) {
                bars_[barCount_++] = d;
            }
        }
    }
}

PatchManifest PatchManifestParser::Finish() {
    if (!adopted_) manifest_.m_DicPatchInfo.text_ = ManifestText(std::move(buffer_));
    adopted_ = true;
    const std::string_view text = Text();
    if (text.empty()) {
        CLog::Log(LogTAG::AssetBundles, "清单文件为空");
    } else {
        // The piece after the last LF is a line too, an empty one when the text ends in LF.
        EndLine(text, text.size());
        IndexEntries(text);
        auto& entries = manifest_.m_DicPatchInfo.entries_;
        if (entries.capacity() > entries.size() * 2 + 1024) entries.shrink_to_fit();
    }
    return std::move(manifest_);
}

std::string_view PatchManifestParser::Field(std::string_view text, std::size_t index,
                                            std::size_t lineEnd) const {
    const std::size_t begin = index == 0 ? lineStart_ : bars_[index - 1] + 1;
    const std::size_t end = index < barCount_ ? bars_[index] : lineEnd;
    return text.substr(begin, end - begin);
}

void PatchManifestParser::EndLine(std::string_view text, std::size_t end) {
    if (line_ == 1)
        ParseHeader(text, end);
    else
        ParseEntry(text, end);
}

std::uint64_t PatchManifestParser::Number(std::string_view text, std::size_t begin, std::size_t end,
                                          bool is32, const char* name) {
    std::uint64_t value = 0;
    if (begin + 8 <= text.size() && PlainDigits(text.data() + begin, end - begin, value)) return value;
    const std::string_view field = text.substr(begin, end - begin);
    IntegerParse result;
    if (is32) {
        std::int32_t v = 0;
        result = ParseInt32(field, v);
        value = static_cast<std::uint64_t>(static_cast<std::int64_t>(v));
    } else {
        result = ParseUInt64(field, value);
    }
    if (result == IntegerParse::Ok) return value;
    IndexEntries(text);
    Fail(result, line_, name, field);
}

void PatchManifestParser::ParseHeader(std::string_view text, std::size_t end) {
    const std::string_view version = Field(text, 0, end);
    std::int32_t value = 0;
    const IntegerParse result = ParseInt32(version, value);
    if (result != IntegerParse::Ok) Fail(result, line_, "ResourceVersion", version);
    manifest_.ResourceVersion = value;
    if (barCount_ >= 3) manifest_.IsEncrypAB = true;
    if (barCount_ < 1)
        throw PatchManifestException(EKind::MissingField, line_,
                                     "Manifest line 1: the header has no ResourceVersionData field.");
    manifest_.ResourceVersionData.assign(Field(text, 1, end));
}

void PatchManifestParser::ParseEntry(std::string_view text, std::size_t end) {
    if (barCount_ < 3) return;
    const std::size_t sizeEnd = barCount_ > 3 ? bars_[3] : end;
    const std::uint64_t size = Number(text, bars_[2] + 1, sizeEnd, false, "Size");
    const std::int32_t version =
        barCount_ == 4 ? static_cast<std::int32_t>(Number(text, bars_[3] + 1, end, true, "Version"))
                       : manifest_.ResourceVersion;
    manifest_.m_DicPatchInfo.Append(lineStart_, bars_[0], bars_[1], bars_[2], size, version);
}

void PatchManifestParser::IndexEntries(std::string_view text) {
    PatchElementTable& table = manifest_.m_DicPatchInfo;
    const std::size_t repeated = table.IndexNew(text);
    if (repeated == PatchElementTable::kNone) return;
    const PatchElementTable::Entry& entry = table.entries_[repeated];
    const std::size_t line =
        1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + entry.offset, '\n'));
    throw PatchManifestException(EKind::DuplicateName, line,
                                 "Manifest line " + std::to_string(line) + ": the package name " +
                                     Quote(PatchElementTable::NameOf(entry, text)) + " is already present.");
}

}  // namespace GameFramework
