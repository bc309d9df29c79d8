// The one scanner behind both integer parses: syntax first, then the range of the target type.
#include "framework/core/integer_parse.h"

#include <limits>

#include "engine/core/strings.h"

namespace GameFramework {
namespace {

// Reads sign and magnitude; `overflow` is set when the magnitude exceeds limit (the digits are still
// checked).
IntegerParse Scan(std::string_view text, bool& negative, std::uint64_t& magnitude, std::uint64_t limit) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && Engine::IsAsciiSpace(*p)) ++p;
    negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    const char* digits = p;
    bool overflow = false;
    magnitude = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        const unsigned d = static_cast<unsigned>(*p - '0');
        if (magnitude > (limit - d) / 10) overflow = true;
        if (!overflow) magnitude = magnitude * 10 + d;
    }
    if (p == digits) return IntegerParse::Format;
    while (p < end && Engine::IsAsciiSpace(*p)) ++p;
    if (p != end) return IntegerParse::Format;
    return overflow ? IntegerParse::Overflow : IntegerParse::Ok;
}

// The common form, plain digits short enough that they cannot overflow; false sends the text to Scan.
bool PlainDigits(std::string_view text, std::size_t maxDigits, std::uint64_t& value) {
    if (text.empty() || text.size() > maxDigits) return false;
    std::uint64_t v = 0;
    for (const char c : text) {
        const unsigned d = static_cast<unsigned>(c - '0');
        if (d > 9) return false;
        v = v * 10 + d;
    }
    value = v;
    return true;
}

}  // namespace

IntegerParse ParseInt32(std::string_view text, std::int32_t& value) {
    std::uint64_t plain = 0;
    if (PlainDigits(text, 9, plain)) {
        value = static_cast<std::int32_t>(plain);
        return IntegerParse::Ok;
    }
    constexpr std::uint64_t kMaxNegative = std::uint64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    bool negative = false;
    std::uint64_t magnitude = 0;
    const IntegerParse result = Scan(text, negative, magnitude, kMaxNegative);
    if (result != IntegerParse::Ok) return result;
    if (!negative && magnitude == kMaxNegative) return IntegerParse::Overflow;
    value = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                     : static_cast<std::int32_t>(magnitude);
    return IntegerParse::Ok;
}

IntegerParse ParseUInt64(std::string_view text, std::uint64_t& value) {
    if (PlainDigits(text, 19, value)) return IntegerParse::Ok;
    bool negative = false;
    std::uint64_t magnitude = 0;
    const IntegerParse result = Scan(text, negative, magnitude, std::numeric_limits<std::uint64_t>::max());
    if (result != IntegerParse::Ok) return result;
    if (negative && magnitude != 0) return IntegerParse::Overflow;
    value = magnitude;
    return IntegerParse::Ok;
}

}  // namespace GameFramework
