// Regular expressions on PCRE2 for the text effects' markup: matches left to right without overlap, positions
// in code points, and a bound on the work of every match.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/flags.h"

namespace GameFramework {

enum class RegexOptions : std::uint32_t {
    None = 0,
    IgnoreCase = 1,  // ASCII letters in any case (see Regex)
    Singleline = 2,  // "." also matches a line feed
};
HGAME_FLAG_OPERATORS(RegexOptions)

// A text prepared for matching: its code points as well-formed UTF-8 (a malformed byte becomes U+FFFD, as the
// UI decodes text) and the code-point index of every byte. Build it once and match many expressions on it.
class RegexInput {
public:
    explicit RegexInput(std::string_view text);
    explicit RegexInput(std::u32string_view codePoints);

    const std::string& utf8() const { return utf8_; }
    // Length in code points.
    int length() const { return length_; }
    // The index of the code point that a byte belongs to (or, at the end, the length).
    int CodePointAt(std::size_t byte) const;

private:
    void Index();
    std::string utf8_;
    std::vector<int> codePointOfByte_;  // empty when every byte is one code point (ASCII)
    int length_ = 0;
};

struct RegexGroup {
    bool success = false;
    int index = 0;   // code points
    int length = 0;  // code points
    std::size_t byteStart = 0, byteEnd = 0;
    int end() const { return index + length; }
};

struct RegexMatch {
    // groups[0] is the whole match; groups that took no part are unsuccessful.
    std::vector<RegexGroup> groups;
    int index() const { return groups[0].index; }
    int length() const { return groups[0].length; }
    int end() const { return groups[0].end(); }
    std::string Value(const RegexInput& input, std::size_t group = 0) const;
};

// A compiled expression (std::invalid_argument for a pattern PCRE2 refuses).
//
// An expression that uses a character class escape (\s, \d, \w and the like) runs in Unicode mode, so the
// classes know every script's spaces and digits; any other runs on the UTF-8 bytes, where "." takes any byte
// but a line feed. In both, IgnoreCase folds ASCII letters only ("s" never matches U+017F, nor "k" the Kelvin
// sign); a Unicode-mode expression with IgnoreCase may not set options inline. Both find the same matches in
// the same places as long as a match starts and ends at ASCII characters, as the markup's tags do.
//
// leadingLiteral names what every match starts with (case folded as the options say) when the expression
// after it can take in the text of any later match that starts on the same line (or anywhere, with
// Singleline), as "<b>(.*?)</b>" can. A start that has the literal but does not match then proves that the
// rest of the line holds no match, and the search goes on at the next line, so a text with thousands of
// opening tags and no closing tag costs linear time instead of quadratic.
//
// Every match attempt is bounded (match, depth and heap limits, a 1 MiB JIT stack). An attempt that runs out
// of them ends the search: the matches found before it are kept and the rest of the text counts as holding
// none; the error is logged once for the expression.
class Regex {
public:
    explicit Regex(std::string pattern, RegexOptions options = RegexOptions::None,
                   std::string leadingLiteral = {});
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    static constexpr std::uint32_t kMatchLimit = 10'000'000;
    static constexpr std::uint32_t kDepthLimit = 100'000;
    static constexpr std::uint32_t kHeapLimitKiB = 16 * 1024;

    const std::string& pattern() const { return pattern_; }
    bool unicode() const { return unicode_; }

    // Appends every match to out; false when a match attempt ran out of its limits.
    bool Matches(const RegexInput& input, std::vector<RegexMatch>& out) const;
    std::vector<RegexMatch> Matches(const RegexInput& input) const;
    // Every match, found by PCRE2 alone, without the leading literal's shortcut (for checking it).
    bool MatchesPlain(const RegexInput& input, std::vector<RegexMatch>& out) const;

private:
    struct Compiled;
    enum class Attempt { Match, NoMatch, Failed };
    Attempt Run(const RegexInput& input, std::size_t start, bool anchored, RegexMatch& match) const;
    std::size_t FindLiteral(const std::string& subject, std::size_t from) const;

    std::string pattern_;
    RegexOptions options_;
    std::string literal_;
    bool unicode_ = false;
    std::unique_ptr<Compiled> compiled_;
    mutable bool reported_ = false;
};

}  // namespace GameFramework
