// The ASCII text helpers: case folding and comparison leave non-ASCII bytes alone, trimming keeps views
// inside their text, and the white-space set is the "C" locale's.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/strings.h"

using namespace Engine;

namespace {

TEST(AsciiStrings, ClassesAgreeWithTheCLocaleForEveryByte) {
    // The process never changes its locale, so std:: classification is the "C" one here.
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        // The <cctype> functions get the int i, which stays in 0..255. Where char is signed, c is
        // negative from i = 128 on, and passing that to std::isspace would be undefined behaviour.
        const char c = static_cast<char>(i);
        EXPECT_EQ(IsAsciiSpace(c), std::isspace(i) != 0);
        // Trimming can take kAsciiSpace as its set while other code asks IsAsciiSpace, so the two
        // must agree on each byte, zero included.
        EXPECT_EQ(kAsciiSpace.find(c) != std::string_view::npos, IsAsciiSpace(c));
        EXPECT_EQ(AsciiLower(c), static_cast<char>(std::tolower(i)));
        const bool hex = std::isxdigit(i) != 0;
        EXPECT_EQ(HexDigitValue(c) >= 0, hex);
        // std::stoi throws when it finds no digit to convert, so only real hex digits get this
        // far.
        if (hex) {
            EXPECT_EQ(HexDigitValue(c), std::stoi(std::string(1, c), nullptr, 16));
        }
    }
}

TEST(AsciiStrings, LowerAndCaseBlindEqualityTouchOnlyAsciiLetters) {
    struct Case {
        std::string_view a, b;
        bool equal;
        // Expected folding of a alone; b has no such column.
        std::string_view lowerA;
    };
    // Text with a zero byte needs the explicit length 3: a view built from the bare literal would
    // end at the zero and hold just "A". In UTF-8, É and é are C3 89 and C3 A9, which also differ
    // by 0x20, so folding by that bit without a letter check would wrongly match them.
    const std::vector<Case> cases = {
        {"", "", true, ""},
        {"ABC", "abc", true, "abc"},
        {"UI/Atlas_01.Pelmor", "ui/atlas_01.pelmor", true, "ui/atlas_01.pelmor"},
        {"Range", "range", true, "range"},
        {"Range", "Rang", false, "range"},
        {"[", "{", false, "["},  // 0x5B and 0x7B differ by 0x20 but are no letters
        {"@", "`", false, "@"},
        {"ÉCOLE", "école", false, "École"},  // É is two bytes outside ASCII: kept as it is
        {"\xC3\x89", "\xC3\x89", true, "\xC3\x89"},
        {std::string_view("A\0B", 3), std::string_view("a\0b", 3), true, std::string_view("a\0b", 3)},
        {std::string_view("A\0B", 3), "ab", false, std::string_view("a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " ~ " + std::string(c.b));
        EXPECT_EQ(EqualsIgnoreCaseAscii(c.a, c.b), c.equal);
        // Swapping the arguments puts the shorter text first as well: "Rang" against "Range" must
        // fail just like "Range" against "Rang".
        EXPECT_EQ(EqualsIgnoreCaseAscii(c.b, c.a), c.equal);
        EXPECT_EQ(AsciiLower(c.a), c.lowerA);
    }
    static_assert(EqualsIgnoreCaseAscii("GET", "get"));
}

TEST(AsciiStrings, TrimsTheGivenSetAndStaysInsideTheText) {
    struct Case {
        std::string_view text, characters;
        std::string_view start, end, both;
    };
    // The set is taken literally. With " \t", the text "\r\n value \t\r\n" stays whole because its
    // outermost characters are not in the set, and an empty set removes nothing. A zero byte is
    // not white space, so " \0x\0 " loses just its two outer spaces.
    const std::vector<Case> cases = {
        {"", kAsciiSpace, "", "", ""},
        {"  \t ", kAsciiSpace, "", "", ""},
        {"abc", kAsciiSpace, "abc", "abc", "abc"},
        {" \t\n\v\f\rab c\r\n", kAsciiSpace, "ab c\r\n", " \t\n\v\f\rab c", "ab c"},
        {"\xC2\xA0x\xC2\xA0", kAsciiSpace, "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},
        {std::string_view(" \0x\0 ", 5), kAsciiSpace, std::string_view("\0x\0 ", 4),
         std::string_view(" \0x\0", 4), std::string_view("\0x\0", 3)},
        {"\r\n value \t\r\n", " \t", "\r\n value \t\r\n", "\r\n value \t\r\n", "\r\n value \t\r\n"},
        {"\t value \v", " \t\r\n", "value \v", "\t value \v", "value \v"},
        {"--x--", "-", "x--", "--x", "x"},
        {"x", "", "x", "x", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::string(c.characters));
        const std::string_view start = TrimStart(c.text, c.characters), end = TrimEnd(c.text, c.characters),
                               both = Trim(c.text, c.characters);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(both, c.both);
        // Equal contents do not prove that a view points into the text, so the addresses are
        // compared too, for empty results as well.
        for (std::string_view v : {start, end, both}) {
            EXPECT_GE(v.data(), c.text.data());
            EXPECT_LE(v.data() + v.size(), c.text.data() + c.text.size());
        }
    }
    EXPECT_EQ(Trim("\n 7 \n"), "7");
    // What is left of a blank text lies where the scan stopped.
    const std::string_view blank = "   ";
    EXPECT_EQ(TrimStart(blank).data(), blank.data() + blank.size());
    EXPECT_EQ(TrimEnd(blank).data(), blank.data());
}

TEST(AsciiStrings, HexLowerWritesTwoDigitsPerByte) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::string_view hex;
    };
    const std::vector<Case> cases = {
        {{}, ""},
        {{0x00}, "00"},
        {{0x0f, 0xf0, 0xff, 0xa5, 0x5a}, "0ff0ffa55a"},
        {{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}, "0123456789abcdef"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.hex));
        const std::string hex = HexLower(c.bytes);
        EXPECT_EQ(hex, c.hex);
        // Decodes each pair again, high digit first: for 0xa5, 'a' and '5' give 10 * 16 + 5 = 165.
        for (std::size_t i = 0; i < c.bytes.size(); ++i)
            EXPECT_EQ(HexDigitValue(hex[2 * i]) * 16 + HexDigitValue(hex[2 * i + 1]), c.bytes[i]);
    }
    const std::array<std::uint8_t, 2> fixed{0xde, 0xad};
    EXPECT_EQ(HexLower(fixed), "dead");
}

}  // namespace
