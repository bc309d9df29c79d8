// UTF-8 decoding: every malformed piece (the longest start of a well-formed sequence, or one stray byte)
// becomes one U+FFFD, as the platform's decoder does; well-formed text round-trips unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/utf8.h"

namespace {

constexpr char32_t R = Engine::Utf8::kReplacement;

struct Case {
    const char* name;
    std::string bytes;
    std::u32string decoded;
};

// A piece ends where no well-formed sequence could go on. F0 9F 98 is a valid start cut short, so
// it becomes one replacement; after E0 the next byte must be at least A0, so E0 80 AF breaks into
// three.
std::vector<Case> Cases() {
    return {
        {"ascii", "ab", U"ab"},
        {"two_three_four_bytes", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", U"\u00E9\u4E2D\U0001F600"},
        {"well_formed_replacement_char", "\xEF\xBF\xBD", {R}},
        {"stray_continuation", "a\x80z", {U'a', R, U'z'}},
        {"truncated_three_byte_is_one_piece", "\xE4\xB8z", {R, U'z'}},
        {"truncated_at_end", "a\xF0\x9F\x98", {U'a', R}},
        {"overlong_two_byte", "\xC0\xAF", {R, R}},
        {"overlong_three_byte", "\xE0\x80\xAF", {R, R, R}},
        {"surrogate", "\xED\xA0\x80", {R, R, R}},
        {"above_max", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"invalid_lead", "\xFF\xFEx", {R, R, U'x'}},
        {"piece_then_new_lead", "\xE4\xE4\xB8\xAD", {R, U'\u4E2D'}},
    };
}

TEST(Utf8, DecodesEachMalformedPieceToOneReplacement) {
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Engine::Utf8::Decode(c.bytes), c.decoded);
        EXPECT_EQ(Engine::Utf8::Length(c.bytes), c.decoded.size());
        const std::string valid = Engine::Utf8::Encode(c.decoded);
        // A replacement is written as EF BF BD, so re-encoding changes malformed input. Bytes that
        // already spell U+FFFD come back unchanged and count as valid.
        const bool wellFormed = valid == c.bytes;
        EXPECT_EQ(Engine::Utf8::IsValid(c.bytes), wellFormed);
        EXPECT_EQ(Engine::Utf8::ToValid(c.bytes), valid);
        EXPECT_TRUE(Engine::Utf8::IsValid(valid));
    }
}

// The encoded length steps from one byte to two at U+0080, to three at U+0800 and to four at
// U+10000; both sides of each step are tried.
TEST(Utf8, EncodesTheEdgesOfEachLength) {
    for (const char32_t cp :
         {U'\x7F', U'\x80', U'\u07FF', U'\u0800', U'\uFFFF', U'\U00010000', U'\U0010FFFF'}) {
        SCOPED_TRACE(static_cast<unsigned>(cp));
        std::string bytes;
        Engine::Utf8::Append(bytes, cp);
        std::size_t pos = 0;
        // Next moves pos past the sequence it read, so the check of pos has to follow it.
        EXPECT_EQ(Engine::Utf8::Next(bytes, pos), cp);
        EXPECT_EQ(pos, bytes.size());
    }
}

}  // namespace
