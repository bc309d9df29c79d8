// The code loader's metadata checks (every size read is checked against the blob) and its refusals of
// module bytes that are no shared library; loading real modules is shown by the launcher's tests, whose
// executable hosts them.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/code_module_loader.h"
#include "engine/core/statics.h"

using namespace Engine;

namespace {
// Built by the loader's own writer, so the damaged cases below start from bytes the reader
// accepts.
std::string Blob(std::string_view name, std::string_view payload) {
    return CodeModuleLoader::MakeAotMetadata(name, payload);
}
// The string comes in by value, so the caller's blob stays intact and can serve many cases. The
// index must lie inside the string.
std::string WithByte(std::string s, std::size_t at, char value) {
    s[at] = value;
    return s;
}
}  // namespace

class CodeModuleLoaderTest : public ::testing::Test {
protected:
    // The metadata record lives in the statics, so a module left by one test would make a later
    // load of that name return AlreadyLoaded.
    void SetUp() override { Statics::ResetAll(); }
    void TearDown() override { Statics::ResetAll(); }
};

TEST_F(CodeModuleLoaderTest, MetadataBlobsAreCheckedBeforeTheyAreRecorded) {
    const std::string good = Blob("System.Core", "metadata bytes");
    struct Case {
        const char* what;
        std::string bytes;
        LoadMetadataResult expected;
    };
    // Order matters: the damaged copies of System.Core come before the well formed one, whose Ok
    // shows that none of them was recorded. Offset 8 + 11 + 3 = 22 skips the 8 bytes ahead of the
    // name and the 11 characters of System.Core, then lands in the payload size.
    const Case cases[] = {
        {"empty", "", LoadMetadataResult::BadFormat},
        {"another magic", WithByte(good, 0, 'X'), LoadMetadataResult::BadFormat},
        {"cut inside the header", good.substr(0, 7), LoadMetadataResult::BadFormat},
        {"another format version", WithByte(good, 4, 2), LoadMetadataResult::UnsupportedVersion},
        {"no module name", WithByte(good, 6, 0), LoadMetadataResult::BadFormat},
        {"a name running past the end", WithByte(good, 6, static_cast<char>(0xFF)),
         LoadMetadataResult::BadFormat},
        {"a name with a control character", Blob("bad\nname", "x"), LoadMetadataResult::BadFormat},
        {"payload cut short", good.substr(0, good.size() - 1), LoadMetadataResult::BadFormat},
        {"bytes after the payload", good + "!", LoadMetadataResult::BadFormat},
        {"a declared payload far beyond the blob", WithByte(good, 8 + 11 + 3, 0x7F),
         LoadMetadataResult::BadFormat},
        {"well formed", good, LoadMetadataResult::Ok},
        {"an empty payload", Blob("Empty", ""), LoadMetadataResult::Ok},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodeModuleLoader::LoadAotMetadata(c.bytes, AotMetadataMode::SuperSet), c.expected)
            << c.what;
    // Two of the cases expect Ok, and they alone may leave an entry.
    ASSERT_EQ(CodeModuleLoader::LoadedMetadata().size(), 2u);
    EXPECT_EQ(CodeModuleLoader::LoadedMetadata()[0].module, "System.Core");
    // "metadata bytes" has 14 characters: the size leaves out header and name.
    EXPECT_EQ(CodeModuleLoader::LoadedMetadata()[0].payloadSize, 14u);
    EXPECT_EQ(CodeModuleLoader::LoadedMetadata()[0].mode, AotMetadataMode::SuperSet);
}

TEST_F(CodeModuleLoaderTest, OneBlobPerModuleAndOnlyKnownModes) {
    const std::string blob = Blob("Framework", "a");
    // A refused mode leaves no record, or the same blob could not load right after.
    EXPECT_EQ(CodeModuleLoader::LoadAotMetadata(blob, static_cast<AotMetadataMode>(7)),
              LoadMetadataResult::InvalidMode);
    EXPECT_EQ(CodeModuleLoader::LoadAotMetadata(blob, AotMetadataMode::Consistent), LoadMetadataResult::Ok);
    // The module name alone decides: payload and mode both differ here, yet the load is refused
    // and the entry keeps its first mode.
    EXPECT_EQ(CodeModuleLoader::LoadAotMetadata(Blob("Framework", "b"), AotMetadataMode::SuperSet),
              LoadMetadataResult::AlreadyLoaded);
    ASSERT_EQ(CodeModuleLoader::LoadedMetadata().size(), 1u);
    EXPECT_EQ(CodeModuleLoader::LoadedMetadata()[0].mode, AotMetadataMode::Consistent);
    EXPECT_STREQ(ToString(LoadMetadataResult::AlreadyLoaded), "AlreadyLoaded");
    EXPECT_STREQ(ToString(AotMetadataMode::SuperSet), "SuperSet");
    // The record starts afresh with the statics.
    Statics::ResetAll();
    EXPECT_TRUE(CodeModuleLoader::LoadedMetadata().empty());
}

TEST_F(CodeModuleLoaderTest, BytesThatAreNoSharedLibraryAreRefused) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    };
    // The last case is 7 + 57 = 64 bytes, the length of a 64-bit ELF header, so it gets past the
    // format check and fails in the load itself. Its literal is split because the hex escape would
    // take the E of ELF as another digit.
    const Case cases[] = {
        {"nothing", "", "not a shared library"},
        {"text", "#!/bin/sh\necho hi\n", "not a shared library"},
        {"an ELF header and nothing more",
         std::string("\x7F"
                     "ELF\x02\x01\x01",
                     7) +
             std::string(57, '\0'),
         "cannot load"},
    };
    for (const auto& c : cases) {
        const auto result = CodeModuleLoader::LoadModule(c.bytes, "broken");
        EXPECT_FALSE(result) << c.what;
        EXPECT_NE(result.error.find(c.error), std::string::npos) << c.what << ": " << result.error;
    }
    EXPECT_TRUE(CodeModuleLoader::LoadedModules().empty());
}
