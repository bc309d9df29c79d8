// Integer fields of stored texts: decimal digits with optional surrounding white space and one leading sign.
#pragma once
#include <cstdint>
#include <string_view>

namespace GameFramework {

enum class IntegerParse { Ok, Format, Overflow };

// White space is space and the controls tab to CR (0x09-0x0D); nothing else (no hex, no separators, no
// inner space). "-0" is zero for both; any other negative value overflows an unsigned field.
IntegerParse ParseInt32(std::string_view text, std::int32_t& value);
IntegerParse ParseUInt64(std::string_view text, std::uint64_t& value);

}  // namespace GameFramework
