// Manifest text parsing and its failures, the queries, and the asset-location records.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/manifest/patch_manifest.h"
#include "framework/resources/bundle_asset_info.h"
#include "framework/resources/raw_asset_info.h"
#include "tests/support/player_fixture.h"

using namespace GameFramework;
using EKind = PatchManifestException::EKind;

namespace {

using ManifestTest = TestSupport::PlayerTest;

PatchElement Element(std::string name, std::string md5, std::int32_t version) {
    PatchElement e;
    e.EName = std::move(name);
    e.MD5 = std::move(md5);
    e.Version = version;
    return e;
}

// Runs the parse and returns the kind and line of its failure.
std::optional<std::pair<EKind, std::size_t>> FailureOf(const std::string& text) {
    try {
        // Only the construction matters: a text that parses leaves the function with nullopt,
        // which callers use to check for acceptance too.
        PatchManifest manifest(text);
    } catch (const PatchManifestException& e) {
        return std::make_pair(e.Kind(), e.Line());
    }
    return std::nullopt;
}

TEST_F(ManifestTest, EmptyTextGivesAnEmptyManifestAndOneLogLine) {
    PatchManifest manifest("");
    EXPECT_EQ(manifest.ResourceVersion, 0);
    EXPECT_EQ(manifest.ResourceVersionData, "");
    EXPECT_FALSE(manifest.IsEncrypAB);
    EXPECT_TRUE(manifest.DicPatchInfo().empty());
    int lines = 0;
    // Adds 1 for each line that holds the message. A plain Contains check could not tell one such
    // line from two.
    for (const auto& line : log->Lines()) lines += line.text.find("清单文件为空") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(log->Contains("[AssetBundles:]"));
}

TEST_F(ManifestTest, TheHeaderGivesVersionDataAndTheEncryptionFlag) {
    PatchManifest only("5|data");
    EXPECT_EQ(only.ResourceVersion, 5);
    EXPECT_EQ(only.ResourceVersionData, "data");
    EXPECT_TRUE(only.DicPatchInfo().empty());
    EXPECT_FALSE(only.IsEncrypAB);

    // The flag depends on the number of header fields, not on their content: three fields leave it
    // off, four or more turn it on, even when the extra ones are empty as in the last case.
    const std::vector<std::pair<std::string, bool>> headers = {
        {"5|d", false}, {"5|d|x", false}, {"5|d|x|y", true}, {"5|d|x|y|z", true}, {"5||||||", true}};
    for (const auto& [header, encrypted] : headers) {
        SCOPED_TRACE(header);
        EXPECT_EQ(PatchManifest(header).IsEncrypAB, encrypted);
    }
    // The spaces around the number do not stop it from parsing, while the data field keeps both of
    // its own.
    EXPECT_EQ(PatchManifest(" 5 | spaced ").ResourceVersionData, " spaced ");  // nothing trimmed
}

TEST_F(ManifestTest, EntriesTakeTheirVersionFromAFifthFieldOnly) {
    // Only an entry with exactly five fields sets its own version: five gets 7, while six ignores
    // its 8 and takes the header's 3. Lines with fewer than four fields, such as stray and a|b|c,
    // are skipped without an error.
    PatchManifest manifest(
        "3|data\n"
        "four|f1|m1|10\n"
        "five|f2|m2|20|7\n"
        "six|f3|m3|30|8|extra\n"
        "stray\n"
        "a|b|c\n"
        "\n");
    const auto& entries = manifest.DicPatchInfo();
    ASSERT_EQ(entries.size(), 3u);
    const auto four = manifest.Find("four");
    ASSERT_TRUE(four.has_value());
    EXPECT_EQ(four->ObfuscatorName, "f1");
    EXPECT_EQ(four->MD5, "m1");
    EXPECT_EQ(four->Size, 10u);
    EXPECT_EQ(four->Version, 3);
    EXPECT_FALSE(four->IsEncrypAB);
    EXPECT_EQ(manifest.Find("five")->Version, 7);
    EXPECT_EQ(manifest.Find("six")->Version, 3);
    std::vector<std::string> order;
    for (const auto& e : entries) order.emplace_back(e.EName);
    EXPECT_EQ(order, (std::vector<std::string>{"four", "five", "six"}));  // manifest order
}

TEST_F(ManifestTest, CrLfLineEndsStayInTheLastField) {
    // Lines are split at the line feed alone. The carriage return therefore shows in a text field,
    // as in the header data, but is accepted as trailing space after a number, so 7 and 11 still
    // parse.
    PatchManifest manifest("5|data\r\nA|a1|m1|10|7\r\nB|b1|m2|11\r\n");
    EXPECT_EQ(manifest.ResourceVersionData, "data\r");
    EXPECT_EQ(manifest.Find("A")->Size, 10u);
    EXPECT_EQ(manifest.Find("A")->Version, 7);
    EXPECT_EQ(manifest.Find("B")->Size, 11u);
    EXPECT_EQ(manifest.Find("B")->MD5, "m2");
}

TEST_F(ManifestTest, MalformedTextsThrowWithTheirKindAndLine) {
    struct Case {
        const char* text;
        EKind kind;
        std::size_t line;
    };
    const std::vector<Case> cases = {
        {"5", EKind::MissingField, 1},
        {"\n", EKind::Format, 1},
        {"v5|data", EKind::Format, 1},
        {"2147483648|data", EKind::Overflow, 1},
        {"5|d\nA|a|m|ten", EKind::Format, 2},
        {"5|d\nA|a|m|-1", EKind::Overflow, 2},
        {"5|d\nA|a|m|", EKind::Format, 2},
        {"5|d\nA|a|m|1|v2", EKind::Format, 2},
        {"5|d\nA|a|m|1|99999999999", EKind::Overflow, 2},
        {"5|d\nA|a|m|1\nB|b|m|1\nA|c|m|2", EKind::DuplicateName, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto failure = FailureOf(c.text);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->first, c.kind);
        EXPECT_EQ(failure->second, c.line);
    }
    // Minus zero is a valid size although -1 is not, and a version may be negative.
    EXPECT_FALSE(FailureOf("5|d\nA|a|m|-0\nB|a|m|1|-3").has_value());  // same ObfuscatorName is fine

    try {
        // The size field is 500 characters long, yet the message must stay under 150 and still
        // name the field at fault.
        PatchManifest manifest("5|d\nA|a|m|" + std::string(500, 'x'));
        FAIL();
    } catch (const PatchManifestException& e) {
        EXPECT_LT(std::string(e.what()).size(), 150u);  // the field is quoted short
        EXPECT_NE(std::string(e.what()).find("Size"), std::string::npos);
    }
}

TEST_F(ManifestTest, AManifestFailingPartWayGivesNoManifest) {
    PatchManifest kept("1|old\nA|a|m|1");
    std::string text = "2|new\n";
    for (int i = 0; i < 100; ++i) text += "p" + std::to_string(i) + "|o|m|1\n";
    text += "p50|o|m|1\n";
    try {
        // The temporary throws while it is being built, so the assignment never runs and kept must
        // still hold its old text and its single entry.
        kept = PatchManifest(text);
        FAIL();
    } catch (const PatchManifestException&) {
    }
    EXPECT_EQ(kept.ResourceVersionData, "old");
    EXPECT_EQ(kept.DicPatchInfo().size(), 1u);
}

TEST_F(ManifestTest, APiecewiseParseMatchesTheWholeTextAtEverySplit) {
    // There is no line feed after the last entry, so the parser can complete D only in Finish.
    const std::string text = "4|data|x|y\r\nA|a1|m1|10|7\nB|b1|m2| 11 \n\nC|c|m3|12|1|2\nshort|x\nD|d|m4|+13";
    const PatchManifest whole(text);
    // A, B, C and D count; the blank line and short|x do not. Fixing the number here keeps the
    // comparisons below from passing on two empty manifests.
    ASSERT_EQ(whole.DicPatchInfo().size(), 4u);
    // The first cut visits every offset, both ends included, and the second moves on from it in
    // steps of 7. When the two are equal the middle piece is empty, so empty Append calls are
    // covered as well.
    for (std::size_t cut1 = 0; cut1 <= text.size(); ++cut1) {
        for (std::size_t cut2 = cut1; cut2 <= text.size(); cut2 += 7) {
            PatchManifestParser parser;
            parser.Append(std::string_view(text).substr(0, cut1));
            parser.Append(std::string_view(text).substr(cut1, cut2 - cut1));
            parser.Append(std::string_view(text).substr(cut2));
            const PatchManifest pieces = parser.Finish();
            ASSERT_EQ(pieces.ResourceVersionData, whole.ResourceVersionData);
            ASSERT_EQ(pieces.IsEncrypAB, whole.IsEncrypAB);
            ASSERT_EQ(pieces.DicPatchInfo().size(), whole.DicPatchInfo().size());
            // The sizes were asserted equal just before, so this iterator cannot run past its end
            // while the loop walks the other manifest.
            auto it = pieces.DicPatchInfo().begin();
            for (const auto& e : whole.DicPatchInfo()) {
                ASSERT_EQ((*it).GetFileString(), e.GetFileString());
                ++it;
            }
        }
    }
}

TEST_F(ManifestTest, WrittenLinesReadBackAndTheTableSurvivesCopies) {
    std::string text = "9|data";
    std::vector<PatchElement> written;
    // For i = 7 the entry is assets/pack_7.pelmor3d with file name 55433, a digest of 32 times b,
    // size 1000000000007 and version 1. The sizes need more than 32 bits, and the versions run
    // from -6 to 6.
    for (int i = 0; i < 3000; ++i) {
        PatchElement e;
        e.EName = "assets/pack_" + std::to_string(i) + ".pelmor3d";
        e.ObfuscatorName = std::to_string(i * 7919);
        e.MD5 = std::string(32, static_cast<char>('a' + i % 6));
        e.Size = 1000000000000ull + static_cast<std::uint64_t>(i);
        e.Version = i % 13 - 6;
        text += "\n" + e.GetFileString();
        written.push_back(e);
    }
    std::optional<PatchManifest> original(std::in_place, text);
    const PatchManifest copy = *original;
    // Destroys the manifest that parsed the text, so each lookup below depends on what the copy
    // holds.
    original.reset();
    ASSERT_EQ(copy.DicPatchInfo().size(), written.size());
    for (const auto& e : written) {
        PatchElement found;
        ASSERT_TRUE(copy.TryGetValue(e.EName, found)) << e.EName;
        EXPECT_EQ(found.GetFileString(), e.GetFileString());
    }
    PatchElement missing;
    // Entries end at pack_2999, so this name is the first one not written.
    EXPECT_FALSE(copy.TryGetValue("assets/pack_3000.pelmor3d", missing));
    EXPECT_FALSE(copy.ContainsByBundleName("ASSETS/PACK_1.PELMOR3D"));  // exact, case-sensitive
}

TEST_F(ManifestTest, QueriesCompareVersionsAndDigestsExactly) {
    PatchManifest manifest("1|d\nA|a|abc|1|5");
    // The manifest holds A at version 5. CheckVer gives 1 when the element is newer, 0 when it is
    // equal and 2 when it is older. An unknown name also gives 1, even though Z has a version
    // below 5.
    const std::vector<std::pair<PatchElement, int>> versions = {{Element("A", "", 6), 1},
                                                                {Element("A", "", 5), 0},
                                                                {Element("A", "", 4), 2},
                                                                {Element("Z", "", 1), 1}};
    for (const auto& [element, expected] : versions) {
        SCOPED_TRACE(element.EName + " v" + std::to_string(element.Version));
        EXPECT_EQ(manifest.CheckVer(element), expected);
    }
    EXPECT_TRUE(manifest.ContainsByMD5(Element("A", "abc", 0)));
    EXPECT_FALSE(manifest.ContainsByMD5(Element("A", "ABC", 0)));
    // The digest is the one stored for A, but the name is looked up first, so a matching digest
    // under another name does not count.
    EXPECT_FALSE(manifest.ContainsByMD5(Element("Z", "abc", 0)));
    EXPECT_TRUE(manifest.ContainsByBundleName("A"));
    EXPECT_FALSE(manifest.ContainsByBundleName("a"));
}

TEST(PatchElementTest, AFileStringJoinsTheFiveValues) {
    PatchElement e;
    // An element with nothing set still writes all four separators and prints its two numbers as
    // 0.
    EXPECT_EQ(e.GetFileString(), "|||0|0");
    e.EName = "A";
    e.ObfuscatorName = "a1";
    e.MD5 = "m1";
    e.Size = 10;
    e.Version = 7;
    EXPECT_EQ(e.GetFileString(), "A|a1|m1|10|7");
}

TEST_F(ManifestTest, LocationRecordsKeepTheirArgumentsAndRawOnesLogTheirCreation) {
    // The short form has no remote address and defaults to version 0 and no encryption.
    const BundleAssetInfo local("data/xrd.pelmor3d", "/p/x");
    EXPECT_EQ(local.BundleName(), "data/xrd.pelmor3d");
    EXPECT_EQ(local.LocalPath(), "/p/x");
    EXPECT_EQ(local.RemoteURL(), "");
    EXPECT_EQ(local.Version(), 0);
    EXPECT_FALSE(local.IsEncrypAB);
    const BundleAssetInfo remote("b", "", "http://127.0.0.1/b", 4, true);
    EXPECT_EQ(remote.RemoteURL(), "http://127.0.0.1/b");
    EXPECT_EQ(remote.Version(), 4);
    EXPECT_TRUE(remote.IsEncrypAB);
    EXPECT_EQ(remote.ObfuscatorName(), "");

    const RawAssetInfo inApp("sound/a.ogg", "/data/a.ogg");
    EXPECT_TRUE(inApp.IsInAPP());
    EXPECT_EQ(inApp.Version(), 0);
    const RawAssetInfo fetched("sound/b.ogg", "", "http://127.0.0.1/b.ogg", 3, false);
    EXPECT_FALSE(fetched.IsInAPP());
    const auto texts = log->Texts(Engine::LogLevel::Info);
    // Two bundle records and two raw records were created, but only the raw ones log at Info
    // level.
    ASSERT_EQ(texts.size(), 2u);
    // Searches from the tag onwards, so the time and frame in front of it do not affect the match.
    // Empty fields still print their brackets.
    EXPECT_NE(texts[0].find("[AssetBundles:] </color>CreateRawAssetInfo:AssetName=[sound/a.ogg] "
                            "LocalPath=[/data/a.ogg] RemoteURL=[] Version=[0]"),
              std::string::npos);
    EXPECT_NE(texts[1].find("CreateRawAssetInfo:AssetName=[sound/b.ogg] LocalPath=[] "
                            "RemoteURL=[http://127.0.0.1/b.ogg] Version=[3]"),
              std::string::npos);
}

}  // namespace

namespace {

// Names, file names and digests longer than an entry packs, and sizes at and above 32 bits.
TEST_F(ManifestTest, LongFieldsAndLargeSizesReadBackExactly) {
    const std::string longName(70000, 'n');
    // The lengths and sizes sit on either side of the largest 8, 16 and 32-bit values: 254 and
    // 255, 65534 and 65535, 4294967294 to 4294967296. The third size is the largest 64-bit value.
    // Each lambda is called on the spot and returns one finished element.
    const std::vector<PatchElement> written = {
        [&] {
            PatchElement e;
            e.EName = longName;
            e.ObfuscatorName = std::string(300, 'f');
            e.MD5 = std::string(255, 'd');
            e.Size = 4294967295u;
            e.Version = 2;
            return e;
        }(),
        [] {
            PatchElement e;
            e.EName = "b";
            e.ObfuscatorName = std::string(254, 'g');
            e.MD5 = std::string(254, 'e');
            e.Size = 4294967294u;
            e.Version = -1;
            return e;
        }(),
        [] {
            PatchElement e;
            e.EName = std::string(65535, 'c');
            e.MD5 = "m";
            e.Size = 18446744073709551615u;
            return e;
        }(),
        [] {
            PatchElement e;
            e.EName = std::string(65534, 'c');
            e.Size = 4294967296u;
            return e;
        }(),
    };
    std::string text = "0|d";
    // GetFileString always writes a fifth field, so the entries with no version set read back as 0
    // from their own line and not from the header.
    for (const auto& e : written) text += "\n" + e.GetFileString();
    PatchManifestParser parser;
    // The first name starts at offset 4 and is 70000 characters long, so a cut at 40000 falls
    // inside it and the parser has to join a name from two pieces.
    parser.Append(std::string_view(text).substr(0, 40000));
    parser.Append(std::string_view(text).substr(40000));
    // Holds the same text parsed whole and in two pieces, so both results go through identical
    // checks. Finish is called here, after both Append calls.
    const std::vector<PatchManifest> manifests = [&] {
        std::vector<PatchManifest> m;
        m.emplace_back(text);
        m.push_back(parser.Finish());
        return m;
    }();
    for (const PatchManifest& manifest : manifests) {
        ASSERT_EQ(manifest.DicPatchInfo().size(), written.size());
        std::size_t i = 0;
        for (const PatchElementView e : manifest.DicPatchInfo()) {
            // The index follows the order of the text, so this checks the entry order as well as
            // the values.
            EXPECT_EQ(e.GetFileString(), written[i].GetFileString()) << i;
            ++i;
        }
        for (const auto& e : written) {
            PatchElement found;
            ASSERT_TRUE(manifest.TryGetValue(e.EName, found));
            EXPECT_EQ(found.GetFileString(), e.GetFileString());
            EXPECT_TRUE(manifest.ContainsByMD5(e));
        }
        // Differs from the stored name in length only, as every character is the same letter.
        EXPECT_FALSE(manifest.ContainsByBundleName(longName.substr(1)));
        // This string stands in the text exactly as written, since the file name follows the entry
        // name there. It is found only if a lookup reads past the end of the name, so it must be
        // absent.
        EXPECT_FALSE(manifest.ContainsByBundleName(longName + "|" + written[0].ObfuscatorName));
    }
}

TEST_F(ManifestTest, ARepeatedNameIsReportedBeforeALaterFault) {
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"5|d\nA|a|m|1\nA|b|m|2\nC|c|m|x", 3},
        {"5|d\n\nA|a|m|1\nshort\r\nB|b|m|1|1|1\nA|b|m|2\nZ|z|m|1|v", 6},
    };
    for (const auto& [text, line] : cases) {
        SCOPED_TRACE(text);
        const auto failure = FailureOf(text);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->first, EKind::DuplicateName);
        EXPECT_EQ(failure->second, line);
        PatchManifestParser parser;
        // Both calls are inside the try, so the failure may come from either Append or Finish;
        // only its kind and line are fixed.
        try {
            parser.Append(text);
            parser.Finish();
            FAIL();
        } catch (const PatchManifestException& e) {
            EXPECT_EQ(e.Kind(), EKind::DuplicateName);
            EXPECT_EQ(e.Line(), line);
        }
    }
}

}  // namespace
