// Test fixture of the content packer: a source folder with a code module, metadata and a prefab, a
// description that ships some of it in the app and publishes the rest as core and common patches.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/local_file.h"
#include "tests/support/player_fixture.h"
#include "tools/code_signing.h"
#include "tools/content_packer.h"
#include "tools/pack_description.h"

// Tests edit description, source or the files between SetUp and Pack; each call to Pack reads them
// as they stand at that moment.
class PackerTest : public TestSupport::PlayerTest {
protected:
    // The base class goes first because sandbox, on which each path here is built, comes from it.
    void SetUp() override {
        PlayerTest::SetUp();
        source = sandbox / "src";
        out = sandbox / "out";
        WriteSources();
        keyFile = sandbox / "keys/code.pem";
        std::filesystem::create_directories(keyFile.parent_path());
        // Writes the pair to disk and returns the public key as text, which tests compare with
        // what the packer puts into the project settings.
        publicKey = ContentPacker::SigningKey::Generate(keyFile, sandbox / "keys/code.pub");
        // Tests reach packages by position: 0 is data/xrd.pelmor3d, whose entry 1 is the signed
        // code module, and 3 is ui/common.pelmor3d. Reordering the list would make them edit the
        // wrong package. The key path is relative and is resolved against sandbox, which is passed
        // to ParseDescription.
        description = nlohmann::json::parse(R"({
            "game": "demo",
            "packageName": "com.example.demo",
            "versionName": "1.2.0",
            "signing": {"privateKey": "keys/code.pem"},
            "packages": [
                {"name": "data/xrd.pelmor3d", "entries": [
                    {"name": "aaa1.bytes", "file": "meta/aaa1.bin"},
                    {"name": "acs.bytes", "file": "code/acs.so", "sign": true}]},
                {"name": "ui/loading.pelmor3d", "dependencies": ["ui/common.pelmor3d"], "entries": [
                    {"name": "HLoadingUI", "type": "Prefab", "file": "ui/loading.json"}]},
                {"name": "scene/hub.pelmor.pelmor3d", "entries": [
                    {"name": "Scenes/Hub.scene", "type": "Scene", "file": "ui/hub.scene.json"}]},
                {"name": "ui/common.pelmor3d", "entries": [{"name": "readme", "text": "shared art"}]}
            ],
            "startScene": "ui/start.scene.json",
            "resources": {"entries": [{"name": "HLoadingUI", "type": "Prefab", "file": "ui/loading.json"}]},
            "app": {"version": 1, "packages": ["ui/loading.pelmor3d", "data/xrd.pelmor3d"]},
            "core": {"version": 7, "url": "core/", "encrypted": true,
                     "packages": ["data/xrd.pelmor3d", {"name": "scene/hub.pelmor.pelmor3d", "version": 5}]},
            "common": {"version": 3, "url": "common/", "packages": ["ui/common.pelmor3d"]},
            "gameManifest": ["app", "core"]
        })");
    }

    // A fresh source folder: a code module, a metadata blob, a prefab and a scene.
    void WriteSources() {
        // Clearing the folder first undoes whatever a test removed or added there.
        std::filesystem::remove_all(source);
        module = std::string(3000, '\0');
        // Gives a repeatable binary pattern: 3, 10, 17 and so on, reaching 255 at index 36 and
        // wrapping to 6 at index 37. Zero bytes occur in it, so code that treated the module as a
        // C string would cut it short.
        for (size_t i = 0; i < module.size(); ++i) module[i] = static_cast<char>(i * 7 + 3);
        TestSupport::WriteTestFile(source / "code/acs.so", module);
        TestSupport::WriteTestFile(source / "meta/aaa1.bin", "metadata blob");
        TestSupport::WriteTestFile(source / "ui/loading.json", R"({"name": "HLoadingUI", "components": []})");
        TestSupport::WriteTestFile(source / "ui/hub.scene.json", R"({"roots": [{"name": "UICanvas"}]})");
        TestSupport::WriteTestFile(source / "ui/start.scene.json", R"({"roots": [{"name": "HManager"}]})");
    }

    // Packs into the player's data folder (so the app's own path functions find the result) and out/server.
    ContentPacker::PackResult Pack(std::optional<std::filesystem::path> data = std::nullopt,
                                   std::optional<std::filesystem::path> serverRoot = std::nullopt) {
        const auto d = ContentPacker::ParseDescription(description, sandbox);
        // Either folder can be replaced on its own. No key is passed, so the one in the
        // description signs.
        return ContentPacker::Pack(
            d, {source, data.value_or(dataPath), serverRoot.value_or(server()), std::nullopt});
    }
    std::filesystem::path server() const { return out / "server"; }
    std::string Read(const std::filesystem::path& path) {
        // A missing file is recorded as a failure and read as empty text. ASSERT_TRUE cannot be
        // used here, because it returns without a value and this function has to return a string.
        auto bytes = Engine::ReadFile(path);
        EXPECT_TRUE(bytes.has_value()) << path;
        return bytes.value_or("");
    }

    // A test that points source elsewhere must call WriteSources again to fill the new folder.
    std::filesystem::path source, out, keyFile;
    std::string module, publicKey;
    nlohmann::json description;
};
