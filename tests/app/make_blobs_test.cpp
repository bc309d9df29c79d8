// hgame-metadata-blobs as a game team runs it: the blobs of each name the launcher loads, and an option never
// taken for the folder to write into.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "launcher/ato_setting.h"
#include "tests/support/player_fixture.h"

namespace {

namespace fs = std::filesystem;

class MakeBlobsTest : public TestSupport::PlayerTest {
protected:
    // The tool's exit status, run in the test's sandbox.
    int Blobs(const std::string& args) const {
        const std::string command = "cd '" + sandbox.string() + "' && '" HGAME_METADATA_BLOBS_COMMAND "' " +
                                    args + " > /dev/null 2>&1";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
};

TEST_F(MakeBlobsTest, WritesEveryBlobAndTakesNoOptionForItsFolder) {
    ASSERT_EQ(Blobs("xrd MyGame"), 0);
    for (const auto& name : HotGameStart::ATOSetting::AOTMetaAssemblyABNames())
        EXPECT_GT(fs::file_size(sandbox / "xrd" / name), 0u) << name;

    EXPECT_EQ(Blobs("--help"), 0);
    EXPECT_EQ(Blobs("-h"), 0);
    EXPECT_EQ(Blobs(""), 2);
    EXPECT_EQ(Blobs("--out xrd"), 2);
    EXPECT_EQ(Blobs("xrd --game"), 2);
    for (const char* folder : {"--help", "-h", "--out", "--game"})
        EXPECT_FALSE(fs::exists(sandbox / folder)) << folder << " was written";
}

}  // namespace
