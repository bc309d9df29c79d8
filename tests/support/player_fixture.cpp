// The shared test fixture.
#include "tests/support/player_fixture.h"

#include <chrono>
#include <fstream>
#include <random>

#include "engine/core/statics.h"
#include "engine/net/http_client.h"

namespace TestSupport {

void PlayerTest::SetUp() {
    Engine::Statics::ResetAll();
    // Seeded once per process, so tests in one run draw different numbers and separate runs are
    // unlikely to share a folder.
    static std::mt19937_64 rng{std::random_device{}()};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string leaf = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterised tests have "/" in their names, which would turn the one folder name into
    // nested folders.
    for (auto& ch : leaf)
        if (ch == '/') ch = '_';
    sandbox = std::filesystem::temp_directory_path() / ("hgame-" + std::to_string(rng()) + "-" + leaf);
    dataPath = sandbox / "data";
    persistent = sandbox / "persistent";
    std::filesystem::create_directories(dataPath);
    std::filesystem::create_directories(persistent);
    options.dataPath = dataPath;
    options.persistentDataPath = persistent;
    // The capture starts before the player is built and TearDown ends it after the player is gone,
    // so it covers both.
    log = std::make_unique<Engine::LogCapture>();
    player_ = std::make_unique<Engine::Player>(options);
}

void PlayerTest::RestartPlayer() {
    // The old player is destroyed first; assigning the new one directly would build it while the
    // old one still lived.
    player_.reset();
    player_ = std::make_unique<Engine::Player>(options);
}

bool PlayerTest::StepUntilReal(const std::function<bool()>& done, double maxRealSeconds, double dt) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxRealSeconds);
    // The condition is checked before the deadline, so one that already holds returns true without
    // a step, even with no time allowed.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        Step(dt);
        Engine::Http::WaitForActivity(0.002);
    }
    return true;
}

void PlayerTest::TearDown() {
    player_.reset();
    log.reset();
    Engine::Statics::ResetAll();
    std::error_code ec;
    // A failed test keeps its folder for inspection, and the error code keeps a failed removal
    // from throwing.
    if (!HasFailure()) std::filesystem::remove_all(sandbox, ec);
}

std::filesystem::path WriteTestFile(const std::filesystem::path& path, std::string_view content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return path;
}

}  // namespace TestSupport
