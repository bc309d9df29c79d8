// Writing and reading the patch cache's JSON records.
#include "framework/manifest/patch_element_json.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/utf8.h"

namespace GameFramework {
namespace {

// Writes patch records as compact, pure-ASCII JSON and reads lists of them back with strict type
// checks. Writing goes from AppendPatchElementJson through AppendString, which escapes what is not
// printable ASCII; reading parses the whole text first and then builds one element per array
// entry. The NullTexts mask links the two sides, so a null text survives a round trip. Bad input
// on the reading side ends in a PatchElementJsonException.
void AppendUnit(std::string& out, unsigned unit) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(unit >> shift) & 0xF]);
}

// isNull writes the bare word null without quotes; an empty text that is not null becomes "".
void AppendString(std::string& out, const std::string& text, bool isNull) {
    if (isNull) {
        out += "null";
        return;
    }
    out.push_back('"');
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Runs of printable ASCII, the bulk of every name, go over as they are.
        std::size_t run = pos;
        while (run < text.size()) {
            const auto c = static_cast<unsigned char>(text[run]);
            // 0x7F and all bytes from 0x80 up end the run too, so multi-byte characters reach the
            // decoder below whole.
            if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') break;
            ++run;
        }
        out.append(text, pos, run - pos);
        pos = run;
        if (pos == text.size()) break;
        // The loop relies on this call to move pos past the character; nothing else advances it on
        // this path.
        const char32_t cp = Engine::Utf8::Next(text, pos);
        switch (cp) {
            case U'"': out += "\\\""; break;
            case U'\\': out += "\\\\"; break;
            case U'\b': out += "\\b"; break;
            case U'\t': out += "\\t"; break;
            case U'\n': out += "\\n"; break;
            case U'\f': out += "\\f"; break;
            case U'\r': out += "\\r"; break;
            default:
                if (cp >= 0x20 && cp <= 0x7E) {
                    out.push_back(static_cast<char>(cp));
                } else if (cp < 0x10000) {
                    AppendUnit(out, static_cast<unsigned>(cp));
                } else {
                    const char32_t v = cp - 0x10000;
                    AppendUnit(out, static_cast<unsigned>(0xD800 + (v >> 10)));
                    AppendUnit(out, static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
                }
        }
    }
    out.push_back('"');
}

// Does not return, so code after a call can rely on the value being valid. The index counts from
// 0.
[[noreturn]] void Refuse(std::size_t index, const char* member, const char* what) {
    throw PatchElementJsonException("record " + std::to_string(index) + ": " + member + " " + what);
}

// Keeps field and mask in step: null empties the text and sets its bit, a string clears the bit.
// Numbers, objects and other kinds are refused, not converted.
void ReadText(const nlohmann::json& value, std::size_t index, const char* member, std::string& field,
              std::uint8_t nullBit, PatchElement& element) {
    if (value.is_null()) {
        field.clear();
        element.NullTexts |= nullBit;
    } else if (value.is_string()) {
        field = value.get_ref<const std::string&>();
        element.NullTexts &= static_cast<std::uint8_t>(~nullBit);
    } else {
        Refuse(index, member, "is not a string");
    }
}

PatchElement ReadRecord(const nlohmann::json& object, std::size_t index) {
    if (!object.is_object())
        throw PatchElementJsonException("record " + std::to_string(index) + " is not an object");
    // Members absent from the object keep these defaults, and unknown names are skipped. A missing
    // text is therefore empty but not null, and is written back as "" where an explicit null is
    // written as null.
    PatchElement element;
    for (const auto& [name, value] : object.items()) {
        if (name == "EName") {
            ReadText(value, index, "EName", element.EName, PatchElement::kNullEName, element);
        } else if (name == "ObfuscatorName") {
            ReadText(value, index, "ObfuscatorName", element.ObfuscatorName,
                     PatchElement::kNullObfuscatorName, element);
        } else if (name == "MD5") {
            ReadText(value, index, "MD5", element.MD5, PatchElement::kNullMD5, element);
        } else if (name == "Size") {
            // The JSON library stores a parsed integer without a minus sign as unsigned; -1, 1.0
            // and numbers beyond 64 bits arrive as other kinds and are refused here.
            if (!value.is_number_unsigned()) Refuse(index, "Size", "is not an integer from 0 to 2^64-1");
            element.Size = value.get<std::uint64_t>();
        } else if (name == "Version") {
            std::int64_t v = 0;
            // Asked first because is_number_integer is true for unsigned values as well; a huge
            // one read as int64 could turn negative and slip past the range test.
            if (value.is_number_unsigned()) {
                const auto u = value.get<std::uint64_t>();
                // Compared while still unsigned, before the cast: 2147483647 is accepted,
                // 2147483648 refused.
                if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                    Refuse(index, "Version", "is not a 32-bit integer");
                v = static_cast<std::int64_t>(u);
            } else if (value.is_number_integer()) {
                v = value.get<std::int64_t>();
                if (v < std::numeric_limits<std::int32_t>::min() ||
                    v > std::numeric_limits<std::int32_t>::max())
                    Refuse(index, "Version", "is not a 32-bit integer");
            } else {
                Refuse(index, "Version", "is not a 32-bit integer");
            }
            element.Version = static_cast<std::int32_t>(v);
        } else if (name == "IsEncrypAB") {
            if (!value.is_boolean()) Refuse(index, "IsEncrypAB", "is not true or false");
            element.IsEncrypAB = value.get<bool>();
        }
    }
    return element;
}

bool IsJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

// Appends to out without clearing it, so records can be built up in one string; commas and
// brackets between them are the caller's part. Member names and order are fixed, and
// PatchElementJsonSizeHint repeats them in kFixed: change both together.
void AppendPatchElementJson(std::string& out, const PatchElement& element) {
    out += "{\"EName\":";
    AppendString(out, element.EName, element.IsNull(PatchElement::kNullEName));
    out += ",\"ObfuscatorName\":";
    AppendString(out, element.ObfuscatorName, element.IsNull(PatchElement::kNullObfuscatorName));
    out += ",\"MD5\":";
    AppendString(out, element.MD5, element.IsNull(PatchElement::kNullMD5));
    out += ",\"Size\":";
    out += std::to_string(element.Size);
    out += ",\"Version\":";
    out += std::to_string(element.Version);
    out += element.IsEncrypAB ? ",\"IsEncrypAB\":true}" : ",\"IsEncrypAB\":false}";
}

// Exact while no text needs escaping, and too low otherwise, since an escape takes more room than
// the character it replaces. Good for a reserve, not as a hard buffer size.
std::size_t PatchElementJsonSizeHint(const PatchElement& element) {
    const auto digits = [](auto value) {
        char buffer[24];
        // 24 characters hold the longest case, the 20 digits of a full 64-bit size; a minus sign
        // in Version is counted too.
        return static_cast<std::size_t>(std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer);
    };
    const auto text = [&element](const std::string& value, std::uint8_t which) {
        // null takes four characters; any other text takes its length plus two quotes, so "ab"
        // also counts 4.
        return element.IsNull(which) ? std::size_t{4} : value.size() + 2;
    };
    constexpr std::string_view kFixed =
        R"({"EName":,"ObfuscatorName":,"MD5":,"Size":,"Version":,"IsEncrypAB":})";
    return kFixed.size() + text(element.EName, PatchElement::kNullEName) +
           text(element.ObfuscatorName, PatchElement::kNullObfuscatorName) +
           text(element.MD5, PatchElement::kNullMD5) + digits(element.Size) + digits(element.Version) +
           (element.IsEncrypAB ? 4 : 5);
}

// Returns nullopt for blank text or a JSON null, but an empty vector for "[]", so callers can tell
// no list from an empty one. One bad record throws and discards the whole list.
std::optional<std::vector<PatchElement>> ReadPatchElementListJson(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && IsJsonSpace(text[first])) ++first;
    // Must be settled before parsing, because the parser reports blank input as an error.
    if (first == text.size()) return std::nullopt;
    // The JSON library would step over a byte-order mark; the platform's reader does not.
    if (text.substr(first).starts_with("\xEF\xBB\xBF"))
        throw PatchElementJsonException("a byte-order mark is not JSON");
    nlohmann::json list;
    try {
        list = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Rethrown as this module's own type, so callers need not know the JSON library's
        // exceptions.
        throw PatchElementJsonException(e.what());
    }
    if (list.is_null()) return std::nullopt;
    if (!list.is_array()) throw PatchElementJsonException("the text is not a list of records");
    std::vector<PatchElement> out;
    out.reserve(list.size());
    // The position is passed along only to name the record in an error message.
    for (std::size_t i = 0; i < list.size(); ++i) out.push_back(ReadRecord(list[i], i));
    return out;
}

}  // namespace GameFramework
