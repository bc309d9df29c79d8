// Manifest files read into the text a manifest keeps: mapped files, read ones, unreadable ones, and tables
// large enough to take their memory from mappings.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/local_file.h"
#include "framework/manifest/patch_manifest.h"
#include "tests/support/player_fixture.h"

using namespace GameFramework;

namespace {

using ManifestFileTest = TestSupport::PlayerTest;

// Turns the entries into their joined lines, in manifest order, so two manifests can be compared
// field by field and a difference in order shows up as well.
std::vector<std::string> Lines(const PatchManifest& manifest) {
    std::vector<std::string> out;
    for (const PatchElementView e : manifest.DicPatchInfo()) out.push_back(e.GetFileString());
    return out;
}

TEST_F(ManifestFileTest, AFileParsesAsItsTextDoes) {
    // Mixes the awkward forms: a CRLF header, a padded size, a blank line, an entry with six
    // fields, a line too short to be an entry, and a last line that ends in a bare carriage
    // return.
    const std::string text =
        "4|data|x|y\r\nA|a1|m1|10|7\nB|b1|m2| 11 \n\nC|c|m3|12|1|2\nshort|x\nD|d|m4|+13\r";
    const auto path = TestSupport::WriteTestFile(sandbox / "ABFiles.txt", text);
    const auto fromFile = PatchManifest::ReadFile(path.string());
    ASSERT_TRUE(fromFile.has_value());
    const PatchManifest fromText(text);
    EXPECT_EQ(fromFile->ResourceVersion, 4);
    EXPECT_EQ(fromFile->ResourceVersionData, "data");
    EXPECT_TRUE(fromFile->IsEncrypAB);
    EXPECT_EQ(Lines(*fromFile), Lines(fromText));
    EXPECT_EQ(fromFile->Find("D")->Size, 13u);
    // C has six fields, so its fifth, 1, is not taken as a version and the header's 4 applies.
    EXPECT_EQ(fromFile->Find("C")->Version, 4);
}

TEST_F(ManifestFileTest, TheTextOutlivesTheFileAndIsSharedByCopies) {
    const auto path = TestSupport::WriteTestFile(sandbox / "Mainfest.fest", "1|old\nA|a|m1|10|3\n");
    std::optional<PatchManifest> original = PatchManifest::ReadFile(path.string());
    ASSERT_TRUE(original.has_value());
    // Replaced the way the app writes its files, then removed: the mapped bytes stay as they were read.
    ASSERT_TRUE(Engine::WriteFileAtomic(path, "2|new\nA|b|m2|20|4\n"));
    std::filesystem::remove(path);
    const PatchManifest copy = *original;
    // The manifest that read the file goes away before the lookups, so the copy has to keep the
    // text alive by itself.
    original.reset();
    PatchElement a;
    ASSERT_TRUE(copy.TryGetValue("A", a));
    EXPECT_EQ(a.GetFileString(), "A|a|m1|10|3");
    EXPECT_EQ(copy.ResourceVersionData, "old");
}

TEST_F(ManifestFileTest, UnreadableEmptyAndMalformedFiles) {
    log->Clear();
    EXPECT_FALSE(PatchManifest::ReadFile((sandbox / "missing.txt").string()).has_value());
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "missing.txt"));
    EXPECT_FALSE(PatchManifest::ReadFile(sandbox.string()).has_value());  // a folder

    // Both paths can be opened but give no bytes. That yields an empty manifest and a log line,
    // whereas a missing file or a folder yields no manifest at all.
    for (const std::string& path :
         {TestSupport::WriteTestFile(sandbox / "empty.txt", "").string(), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        log->Clear();
        const auto empty = PatchManifest::ReadFile(path);
        ASSERT_TRUE(empty.has_value());
        EXPECT_TRUE(empty->DicPatchInfo().empty());
        EXPECT_EQ(empty->ResourceVersion, 0);
        EXPECT_TRUE(log->Contains("清单文件为空"));
    }

    const auto bad = TestSupport::WriteTestFile(sandbox / "bad.txt", "5|d\nA|a|m|1\nB|b|m|ten\n");
    try {
        PatchManifest::ReadFile(bad.string());
        FAIL();
    } catch (const PatchManifestException& e) {
        EXPECT_EQ(e.Kind(), PatchManifestException::EKind::Format);
        EXPECT_EQ(e.Line(), 3u);
    }
}

// Enough entries that the entry array comes from its own mapping; whole, piecewise and from a file.
TEST_F(ManifestFileTest, ALargeManifestFindsEveryEntryHoweverItIsRead) {
    constexpr int kEntries = 70000;
    std::string text = "3|big";
    // Odd entries carry a fifth field and even ones take the header's 3. For i = 13 the line is
    // p13|o13|m|39|2, as 13 % 11 = 2.
    for (int i = 0; i < kEntries; ++i)
        text += "\np" + std::to_string(i) + "|o" + std::to_string(i % 97) + "|m|" + std::to_string(i * 3) +
                (i % 2 ? "|" + std::to_string(i % 11) : "");
    text += "\n";
    const auto path = TestSupport::WriteTestFile(sandbox / "big.txt", text);

    PatchManifestParser parser;
    // Pieces of 4093 bytes ignore line ends, so many entries are split between two Append calls.
    // The last substr is clipped to what remains.
    for (std::size_t at = 0; at < text.size(); at += 4093)
        parser.Append(std::string_view(text).substr(at, 4093));
    std::vector<PatchManifest> manifests;
    manifests.emplace_back(text);
    manifests.push_back(parser.Finish());
    manifests.push_back(*PatchManifest::ReadFile(path.string()));
    for (const PatchManifest& manifest : manifests) {
        // The ASSERT forms leave the test at the first mismatch instead of reporting thousands of
        // them.
        ASSERT_EQ(manifest.DicPatchInfo().size(), static_cast<std::size_t>(kEntries));
        for (int i = 0; i < kEntries; ++i) {
            const auto e = manifest.Find("p" + std::to_string(i));
            ASSERT_TRUE(e.has_value()) << i;
            ASSERT_EQ(e->Size, static_cast<std::uint64_t>(i) * 3);
            ASSERT_EQ(e->Version, i % 2 ? i % 11 : 3);
            ASSERT_EQ(e->ObfuscatorName, "o" + std::to_string(i % 97));
        }
        // The first name is one past the last entry and the second is a prefix of every entry, so
        // only a match of the whole name may count.
        EXPECT_FALSE(manifest.ContainsByBundleName("p" + std::to_string(kEntries)));
        EXPECT_FALSE(manifest.ContainsByBundleName("p"));
    }
}

}  // namespace
