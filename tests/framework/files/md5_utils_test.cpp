// MD5 digests of files and texts, one-shot and spread across frames.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/files/md5_utils.h"
#include "tests/support/player_fixture.h"

using namespace GameFramework;

class MD5UtilsTest : public TestSupport::PlayerTest {
protected:
    // Writes content to a file under the sandbox and returns its path as a string, the form
    // MD5File and MD5FileHasher are given here.
    std::string File(const std::string& leaf, std::string_view content) {
        return TestSupport::WriteTestFile(sandbox / leaf, content).string();
    }
};

TEST_F(MD5UtilsTest, KnownAnswersOfFilesAndTexts) {
    struct Case {
        std::string content, digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
    };
    for (const auto& c : cases) {
        // Starts at -1, which no file size can equal, so the expected 0 for the empty file proves
        // that MD5File wrote to it.
        std::int64_t size = -1;
        EXPECT_EQ(MD5Utils::MD5File(File("f.bin", c.content), size), c.digest);
        EXPECT_EQ(size, static_cast<std::int64_t>(c.content.size()));
        EXPECT_EQ(MD5Utils::MD5String(c.content), c.digest);
    }
}

TEST_F(MD5UtilsTest, MissingFileIsAFileNotFoundError) {
    std::int64_t size = 0;
    try {
        MD5Utils::MD5File((sandbox / "absent.bin").string(), size);
        FAIL() << "no error";
    } catch (const std::filesystem::filesystem_error& e) {
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
    }
    // A directory exists but cannot be hashed as a file; only the exception type is checked here,
    // not its code.
    EXPECT_THROW(MD5Utils::MD5File(sandbox.string(), size), std::filesystem::filesystem_error);
}

TEST_F(MD5UtilsTest, FileHasherSpreadAcrossStepsMatchesTheOneShotDigest) {
    std::string content;
    // i * 131 alone repeats every 256 bytes as a char; the i >> 7 term changes every 128 bytes and
    // breaks that repetition, so pieces hashed in the wrong order would show in the digest.
    for (int i = 0; i < 700000; ++i) content.push_back(static_cast<char>((i * 131) ^ (i >> 7)));
    const auto path = File("big.bin", content);
    MD5FileHasher hasher(path);
    EXPECT_EQ(hasher.Size(), static_cast<std::int64_t>(content.size()));
    int steps = 0;
    std::uint64_t before = 0;
    while (!hasher.Step(100000)) {
        ++steps;
        EXPECT_LE(hasher.BytesHashed() - before, 100000u) << "a step reads no more than its budget";
        before = hasher.BytesHashed();
        EXPECT_TRUE(hasher.Hex().empty());
    }
    // 700000 bytes at 100000 a step need at least seven calls. The last of them returns true and
    // is not counted, which leaves six or more.
    EXPECT_GE(steps, 6);
    std::int64_t size = 0;
    EXPECT_EQ(hasher.Hex(), MD5Utils::MD5File(path, size));
    EXPECT_EQ(hasher.Hex(), MD5Utils::MD5String(content));
    EXPECT_EQ(hasher.Hex().find_first_of("ABCDEF"), std::string::npos);
}

TEST_F(MD5UtilsTest, HasherFedInPiecesEqualsOneShotAndStartsOverAfterFinal) {
    MD5Hasher hasher;
    hasher.Update("a");
    // An empty piece between two others must leave the running digest as it is.
    hasher.Update("");
    hasher.Update("bc");
    EXPECT_EQ(hasher.Final(), "900150983cd24fb0d6963f7d28e17f72");
    // Final also resets the hasher, so a second call gives the digest of empty input.
    EXPECT_EQ(hasher.Final(), "d41d8cd98f00b204e9800998ecf8427e");
}
