// The name-mapping table: its line format, and its loading a frame after the routine starts.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "framework/files/file_crypto.h"
#include "framework/settings/keyword_encryption.h"
#include "tests/support/player_fixture.h"

using namespace GameFramework;

namespace {
class RoutineHost : public Engine::Component {};
}  // namespace

class KeywordEncryptionTest : public TestSupport::PlayerTest {
protected:
    void WriteTable(std::string_view bytes) {
        TestSupport::WriteTestFile(dataPath / "assets/Android/buildpackege", bytes);
    }
    void Load() {
        Engine::GameObject::Create("host")->AddComponent<RoutineHost>()->StartCoroutine(
            KeywordEncryption::LoadTable());
    }
};

TEST_F(KeywordEncryptionTest, FirstLineWinsAndMalformedLinesAreSkipped) {
    KeywordEncryption::ParseTable(
        FileCrypto::EncryptText("demo|d1\r\n"
                                "  spaced \t|  s1 \n"
                                "demo|d2\n"
                                "no separator\n"
                                "three|fields|here\n"
                                "\n"
                                "last|l1"));
    struct Case {
        std::string name, folder;
    };
    for (const auto& c :
         {Case{"demo", "d1"}, Case{"spaced", "s1"}, Case{"last", "l1"}, Case{"three", "three"},
          Case{"no separator", "no separator"}, Case{"unknown", "unknown"}})
        EXPECT_EQ(KeywordEncryption::GetValue(c.name), c.folder) << c.name;
}

TEST_F(KeywordEncryptionTest, TableLoadsFromStreamingAssetsOneFrameLater) {
    EXPECT_EQ(KeywordEncryption::TablePath(),
              "jar:file://" + dataPath.string() + "!/assets/Android/buildpackege");
    WriteTable(FileCrypto::EncryptText("demo|d1\n"));
    Load();
    EXPECT_EQ(KeywordEncryption::GetValue("demo"), "demo") << "not before the answer arrives";
    Step();
    EXPECT_EQ(KeywordEncryption::GetValue("demo"), "d1");
}

TEST_F(KeywordEncryptionTest, MissingOrDamagedTableLeavesTheMappingEmptyWithoutAMessage) {
    Load();
    StepFrames(2);
    EXPECT_EQ(KeywordEncryption::GetValue("demo"), "demo");
    auto damaged = FileCrypto::EncryptText("demo|d1\n");
    damaged[2] ^= 0x10;
    WriteTable(damaged);
    log->Clear();
    Load();
    StepFrames(2);
    EXPECT_EQ(KeywordEncryption::GetValue("demo"), "demo");
    EXPECT_TRUE(log->Lines().empty());
}
