// The text effects' regular expressions: options, code-point positions, the leading-literal shortcut against
// PCRE2's own search, and bounded work.
#include <gtest/gtest.h>

#include <random>

#include "engine/core/log.h"
#include "text_effects/regex.h"

using GameFramework::Regex;
using GameFramework::RegexInput;
using GameFramework::RegexMatch;
using GameFramework::RegexOptions;

namespace {
// Lists what one group took in each match, in match order; group 0 is the whole match. A match
// holds positions rather than text, so Value needs the same RegexInput the match was found in. A
// group that took no part reads as an empty string, just like one that matched nothing, so a test
// that must tell them apart checks success instead.
std::vector<std::string> Values(const Regex& re, const std::string& text, std::size_t group = 0) {
    const RegexInput input(text);
    std::vector<std::string> out;
    for (const auto& m : re.Matches(input)) out.push_back(m.Value(input, group));
    return out;
}
using Strings = std::vector<std::string>;
}  // namespace

TEST(RegexTest, OptionsFoldAsciiOnlyAndDotStopsAtALineFeedUnlessSingleline) {
    const Regex bold("(<b>)(.*?)(</b>)", RegexOptions::IgnoreCase, "<b>");
    // The middle pair cannot match: the dot stops at the line feed, so its opening tag never
    // reaches a closing one and the search moves on to the third pair.
    EXPECT_EQ(Values(bold, "<B>x</b> <b>y\n</b> <b></B>"), (Strings{"<B>x</b>", "<b></B>"}));
    const Regex size("<size=", RegexOptions::IgnoreCase);
    EXPECT_TRUE(Values(size, "<\xC5\xBFize=").empty());  // the long s is no "s"
    EXPECT_FALSE(size.unicode());
    const Regex href("<a href=(.*?)>(.*?)(</a>)", RegexOptions::Singleline, "<a href=");
    // Group 2 shows the dot crossing the line feed. The second link stays out because its capital
    // A needs IgnoreCase, which is not set here.
    EXPECT_EQ(Values(href, "<a href=p>x\ny</a><A href=q>z</a>", 2), (Strings{"x\ny"}));
    const Regex caseSensitive("<a href=(.*?)>", RegexOptions::None);
    EXPECT_TRUE(Values(caseSensitive, "<A HREF=x>").empty());

    const Regex space(R"(\s)");
    EXPECT_TRUE(space.unicode());
    // The tab, U+3000 and U+0085 are three white spaces in six bytes; the last two count only in
    // Unicode mode.
    EXPECT_EQ(Values(space, "a\t\xE3\x80\x80\xC2\x85z").size(), 3u);
    // In Unicode mode too: the long s and the Kelvin sign are no "s" and "k", in classes neither.
    const Regex sized(R"( size=(\d+) [k-m]+)", RegexOptions::IgnoreCase);
    EXPECT_TRUE(sized.unicode());
    EXPECT_EQ(Values(sized, " SIZE=4 KL ", 1), (Strings{"4"}));
    EXPECT_TRUE(Values(sized, " \xC5\xBFize=4 k").empty());
    EXPECT_TRUE(Values(sized, " size=4 \xE2\x84\xAA").empty());
    EXPECT_THROW(Regex("(unclosed"), std::invalid_argument);
}

TEST(RegexTest, PositionsCountCodePointsAndMalformedBytesAreOneEach) {
    const Regex quad("<quad .*?>", RegexOptions::IgnoreCase, "<quad ");
    // One three-byte character, one malformed byte, a tag of 8 code points whose accented letter
    // takes two bytes, a four-byte emoji and a second tag of 8. Any position counted in bytes
    // would come out larger than the ones expected below.
    const std::string text = "\xE4\xB8\xAD\xFF<quad \xC3\xA9>\xF0\x9F\x98\x80<quad x>";
    const RegexInput input(text);
    EXPECT_EQ(input.length(), 2 + 8 + 1 + 8);
    const auto matches = quad.Matches(input);
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].index(), 2);
    EXPECT_EQ(matches[0].length(), 8);
    EXPECT_EQ(matches[0].Value(input), "<quad \xC3\xA9>");
    EXPECT_EQ(matches[1].index(), 11);
    EXPECT_EQ(input.utf8().substr(0, 6), "\xE4\xB8\xAD\xEF\xBF\xBD");  // the bad byte became U+FFFD

    const Regex image(R"(<quad img=(.*?) size=(\d+) width=(\d+(\.\d+)?) height=(\d+(\.\d+)?)/>)",
                      RegexOptions::IgnoreCase, "<quad img=");
    const RegexInput tags("<quad img=\xE5\x9B\xBE/a size=40 width=1 height=0.5/>");
    const auto found = image.Matches(tags);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Value(tags, 1), "\xE5\x9B\xBE/a");
    // The opening "<quad img=" is 10 code points long, so the value starts at 10. It has 3 code
    // points but 5 bytes.
    EXPECT_EQ(found[0].groups[1].index, 10);
    EXPECT_EQ(found[0].groups[1].length, 3);
    EXPECT_EQ(found[0].Value(tags, 2), "40");
    EXPECT_FALSE(found[0].groups[4].success);  // the width has no fraction
    EXPECT_TRUE(found[0].groups[6].success);
    EXPECT_EQ(found[0].Value(tags, 4), "");
}

// The rich text's expressions as it runs them (opening-tag values held atomic, the leading-literal shortcut
// that skips the rest of a line after a start that fails) find exactly what the markup's own expressions find
// when PCRE2 tries every start.
TEST(RegexTest, TheRichTextsFastFormsFindWhatTheMarkupsExpressionsFind) {
    // The markup form runs through MatchesPlain without a literal, the fast form through Matches
    // with one. Groups are compared by number, so both forms must capture in the same order; the
    // atomic (?>...) adds no number of its own.
    struct Pattern {
        const char* markup;
        const char* fast;
        RegexOptions options;
        const char* literal;
    };
    // Holding an opening tag atomic loses no match: if a closing tag follows some later ">", the
    // lazy body could already reach it from the first ">".
    const Pattern patterns[] = {
        {"<a href=(.*?)>(.*?)(</a>)", "<a href=(?>(.*?)>)(.*?)(</a>)", RegexOptions::Singleline, "<a href="},
        {"(<color=.*?>)(.*?)(</color>)", "(?>(<color=.*?>))(.*?)(</color>)", RegexOptions::IgnoreCase,
         "<color="},
        {"(<b>)(.*?)(</b>)", "(<b>)(.*?)(</b>)", RegexOptions::IgnoreCase, "<b>"},
        {"(<size=.*?>)(.*?)(</size>)", "(?>(<size=.*?>))(.*?)(</size>)", RegexOptions::IgnoreCase, "<size="},
        {"<quad .*?>", "<quad .*?>", RegexOptions::IgnoreCase, "<quad "},
        {R"(<quad img=(.*?) size=(\d+) width=(\d+(\.\d+)?) height=(\d+(\.\d+)?)/>)",
         R"(<quad img=(.*?) size=(\d+) width=(\d+(\.\d+)?) height=(\d+(\.\d+)?)/>)", RegexOptions::IgnoreCase,
         "<quad img="},
    };
    // Whole tags, cut-off tags, mixed case, line feeds and a multi-byte character, so that random
    // joins give many near misses as well as matches.
    const char* pieces[] = {"<a href=", "</a>",    ">",        "<",       "\n",         "x",
                            " ",        "<color=", "</color>", "<COLOR=", "<b>",        "</b>",
                            "<B>",      "<size=",  "</size>",  "<quad ",  "<quad img=", " size=",
                            "12",       " width=", " height=", "0.5",     "/>",         "\xE4\xB8\xAD"};
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> count(0, 40);
    // The upper bound is inclusive, hence the minus one. The fixed seed repeats the same texts on
    // every run of a build.
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    for (const auto& p : patterns) {
        const Regex markup(p.markup, p.options), fast(p.fast, p.options, p.literal);
        for (int round = 0; round < 3000; ++round) {
            std::string text;
            for (int n = count(rng); n > 0; --n) text += pieces[piece(rng)];
            const RegexInput input(text);
            std::vector<RegexMatch> found, expected;
            // False would mean a search that gave up at its limit, and a partial list proves
            // nothing in the comparison.
            ASSERT_TRUE(fast.Matches(input, found));
            ASSERT_TRUE(markup.MatchesPlain(input, expected));
            ASSERT_EQ(found.size(), expected.size()) << p.markup << " on " << text;
            for (std::size_t i = 0; i < found.size(); ++i)
                for (std::size_t g = 0; g < found[i].groups.size(); ++g) {
                    ASSERT_EQ(found[i].groups[g].success, expected[i].groups[g].success) << text;
                    ASSERT_EQ(found[i].groups[g].byteStart, expected[i].groups[g].byteStart) << text;
                    ASSERT_EQ(found[i].groups[g].byteEnd, expected[i].groups[g].byteEnd) << text;
                }
        }
    }
}

TEST(RegexTest, RunawayBacktrackingStopsAtTheLimitKeepingEarlierMatches) {
    Engine::LogCapture log;
    const Regex runaway("(a|aa)+$|b");
    // The run of 200 letters can be split into "a" and "aa" in a number of ways that grows like
    // the Fibonacci numbers (5 letters already give 8), and each split fails at the "c", where $
    // cannot hold. The last "b" would match if the search ever got past the run.
    const std::string text = "b" + std::string(200, 'a') + "c" + "b";
    const RegexInput input(text);
    std::vector<RegexMatch> found;
    EXPECT_FALSE(runaway.Matches(input, found));
    ASSERT_EQ(found.size(), 1u);  // the first "b"
    EXPECT_EQ(found[0].index(), 0);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Regex: matching \"(a|aa)+$|b\" stopped"));
    const auto lines = log.Lines().size();
    found.clear();
    EXPECT_FALSE(runaway.Matches(input, found));
    EXPECT_EQ(log.Lines().size(), lines);  // logged once for the expression
}
