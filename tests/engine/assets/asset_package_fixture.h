// Fixture of the asset package tests: packages written by the real writer into the test's sandbox.
#pragma once
#include <filesystem>
#include <string>

#include "engine/assets/asset_package.h"
#include "engine/assets/asset_package_writer.h"
#include "tests/support/player_fixture.h"

class AssetPackageTest : public TestSupport::PlayerTest {
protected:
    // Writes the package under the sandbox (after prefix) and returns its path.
    std::string Write(const Engine::AssetPackageWriter& writer, const std::string& file = "pkg.bin",
                      std::string_view prefix = {}) {
        const auto path = sandbox / file;
        std::string error;
        EXPECT_TRUE(writer.Write(path, prefix, &error)) << error;
        return path.string();
    }
    std::string LastLine() const {
        return log->Lines().empty() ? "(nothing logged)" : log->Lines().back().text;
    }
    std::string WriteBytes(const std::string& bytes, const std::string& file) {
        return TestSupport::WriteTestFile(sandbox / file, bytes).string();
    }
};
