// The integer parse that manifests and settings use: white space around, one sign, nothing else.
#include "framework/core/integer_parse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace GameFramework;

namespace {

// One text with the outcome expected from both parsers. A value is compared only where the outcome
// is Ok, so the 0 beside a failure is a filler.
struct NumberCase {
    const char* text;
    IntegerParse int32;
    std::int32_t int32Value;
    IntegerParse uint64;
    std::uint64_t uint64Value;
};

TEST(IntegerParseTest, AcceptsSurroundingSpaceAndOneSignOnly) {
    using P = IntegerParse;
    // Form is judged before range: a long run of digits ending in "x" is Format, not Overflow.
    // Leading zeros don't count towards the size, so 28 digits can still give 1. For the unsigned
    // parse "-4" is Overflow, yet "-0" is Ok. The lowest int32 is written as -2147483647 - 1
    // because 2147483648 itself does not fit an int.
    const std::vector<NumberCase> cases = {
        {"12", P::Ok, 12, P::Ok, 12},
        {" 12", P::Ok, 12, P::Ok, 12},
        {"\t7\r\n", P::Ok, 7, P::Ok, 7},
        {"\v5\f ", P::Ok, 5, P::Ok, 5},
        {"+3", P::Ok, 3, P::Ok, 3},
        {" -4 ", P::Ok, -4, P::Overflow, 0},
        {"-0", P::Ok, 0, P::Ok, 0},
        {"007", P::Ok, 7, P::Ok, 7},
        {"0000000000000000000000000001", P::Ok, 1, P::Ok, 1},
        {"2147483647", P::Ok, 2147483647, P::Ok, 2147483647},
        {"2147483648", P::Overflow, 0, P::Ok, 2147483648u},
        {"-2147483648", P::Ok, -2147483647 - 1, P::Overflow, 0},
        {"-2147483649", P::Overflow, 0, P::Overflow, 0},
        {"18446744073709551615", P::Overflow, 0, P::Ok, 18446744073709551615u},
        {"18446744073709551616", P::Overflow, 0, P::Overflow, 0},
        {"99999999999999999999999999", P::Overflow, 0, P::Overflow, 0},
        {"", P::Format, 0, P::Format, 0},
        {" ", P::Format, 0, P::Format, 0},
        {"+", P::Format, 0, P::Format, 0},
        {"+-1", P::Format, 0, P::Format, 0},
        {"- 1", P::Format, 0, P::Format, 0},
        {"1 2", P::Format, 0, P::Format, 0},
        {"1-", P::Format, 0, P::Format, 0},
        {"0x1", P::Format, 0, P::Format, 0},
        {"1e3", P::Format, 0, P::Format, 0},
        {"1,000", P::Format, 0, P::Format, 0},
        {"1.0", P::Format, 0, P::Format, 0},
        {"\xEF\xBC\x91", P::Format, 0, P::Format, 0},  // a full-width digit
        {"9999999999999999999999x", P::Format, 0, P::Format, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        // No row expects -99 or 99, so a parse that reports Ok without storing a value is caught.
        std::int32_t i = -99;
        std::uint64_t u = 99;
        EXPECT_EQ(ParseInt32(c.text, i), c.int32);
        if (c.int32 == P::Ok) {
            EXPECT_EQ(i, c.int32Value);
        }
        EXPECT_EQ(ParseUInt64(c.text, u), c.uint64);
        if (c.uint64 == P::Ok) {
            EXPECT_EQ(u, c.uint64Value);
        }
    }
    std::int32_t nul = 0;
    // The explicit length of 2 keeps the NUL in the view; built from the bare literal, it would
    // end before the NUL and parse as 1.
    EXPECT_EQ(ParseInt32(std::string_view("1\0", 2), nul), P::Format);  // an embedded NUL is no white space
}

}  // namespace
