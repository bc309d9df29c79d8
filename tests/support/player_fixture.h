// Test fixture: a fresh sandbox folder, a fresh player on a manual clock and clean process-wide statics.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/core/log.h"
#include "engine/player/player.h"

namespace TestSupport {

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Recreates the player (after changing options, say); the sandbox stays.
    void RestartPlayer();

    Engine::Player& player() { return *player_; }
    void Step(double dt = 1.0 / 60.0) { player_->Step(dt); }
    void StepFrames(int n, double dt = 1.0 / 60.0) { player_->StepFrames(n, dt); }
    // Steps frames of dt on the manual clock until done() holds or maxRealSeconds of real time passed,
    // waiting for network activity between frames as the app does; returns whether done() became true.
    bool StepUntilReal(const std::function<bool()>& done, double maxRealSeconds = 10, double dt = 1.0 / 60.0);

    std::filesystem::path sandbox;     // everything the test writes lives here
    std::filesystem::path dataPath;    // sandbox/data: stands in for the app package
    std::filesystem::path persistent;  // sandbox/persistent
    Engine::PlayerOptions options;
    std::unique_ptr<Engine::LogCapture> log;

private:
    std::unique_ptr<Engine::Player> player_;
};

// Writes a file below root, creating folders; returns its path.
std::filesystem::path WriteTestFile(const std::filesystem::path& path, std::string_view content);

}  // namespace TestSupport
