// A game code module loaded from its bytes uses the app's one copy of the engine and the framework: what it
// registers (a component type, a scene, a framework module) and the statics it writes are the app's.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "framework/core/msg_dispatcher.h"
#include "framework/settings/global_data.h"
#include "tests/launcher/code_module_fixture.h"

using Engine::CodeModuleLoader;

namespace {
struct Spun {
    std::string object;
    int turns;
};
std::vector<Spun>* g_spun = nullptr;
void OnSpun(const GameFramework::MsgArgs& args) {
    const auto* object = args.Get<std::string>(0);
    const auto* turns = args.Get<int>(1);
    if (g_spun && object && turns) g_spun->push_back({*object, *turns});
}
}  // namespace

class LoadedModuleTest : public CodeModuleTest {
protected:
    void SetUp() override {
        CodeModuleTest::SetUp();
        g_spun = &spun;
        GameFramework::MsgDispatcher::AddEventListener("TestGame.Spun", &OnSpun);
    }
    void TearDown() override {
        CodeModuleTest::TearDown();
        g_spun = nullptr;
    }
    std::vector<Spun> spun;
};

TEST_F(LoadedModuleTest, WhatTheModuleRegistersIsTheAppsOwn) {
    ASSERT_FALSE(Engine::ComponentRegistry::IsRegistered("TestGame.Spinner"));
    const auto loaded = CodeModuleLoader::LoadModule(module, "acs");
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_EQ(CodeModuleLoader::LoadedModules(), std::vector<std::string>{"acs"});

    // The component type, made from data with its field, runs in the app's frame loop and talks through
    // the app's dispatcher.
    ASSERT_TRUE(Engine::ComponentRegistry::IsRegistered("TestGame.Spinner"));
    const auto tree = nlohmann::json::parse(
        R"({"name": "FromData", "components": [{"type": "TestGame.Spinner", "fields": {"step": 3}}]})");
    ASSERT_TRUE(Engine::ObjectTree::BuildPrefab(tree, nullptr, Engine::ObjectTree::AssetResolver{}, "test"));
    StepFrames(2);
    ASSERT_EQ(spun.size(), 2u);
    EXPECT_EQ(spun[1].object, "FromData");
    EXPECT_EQ(spun[1].turns, 6);

    // Its scene is in the app's scene list; its framework module in the app's registry; its static write
    // is the app's value.
    ASSERT_TRUE(Engine::SceneManager::HasScene("MineGameMain"));
    Engine::SceneManager::LoadScene("MineGameMain");
    Step();
    EXPECT_TRUE(Engine::GameObject::Find("ModuleRoot"));
    const auto modules = GameFramework::GameFrameEntry::GetAllModule();
    EXPECT_TRUE(std::any_of(modules.begin(), modules.end(),
                            [](const auto& m) { return std::string(m->ModuleName()) == "TestGameModule"; }));
    EXPECT_EQ(GameFramework::GlobalData::MineAppName, "set by the module");
}

TEST_F(LoadedModuleTest, ALibraryThatIsNoModuleOrFailsItsRegistrationIsAFailedLoad) {
    const auto noEntry = CodeModuleLoader::LoadModule(ReadBinary(HGAME_TEST_MODULE_NO_ENTRY), "noentry");
    EXPECT_FALSE(noEntry);
    EXPECT_EQ(noEntry.error, "no entry point HGameModuleRegister");
    const auto throws = CodeModuleLoader::LoadModule(ReadBinary(HGAME_TEST_MODULE_THROWS), "throws");
    EXPECT_FALSE(throws);
    EXPECT_EQ(throws.error, "the entry point threw: the game's registration failed");
    EXPECT_TRUE(CodeModuleLoader::LoadedModules().empty());
}

TEST_F(LoadedModuleTest, EachLoadIsItsOwnCopyEvenWhenTheBytesAreTheSame) {
    ASSERT_TRUE(CodeModuleLoader::LoadModule(module, "first"));
    // Another module in between, as a failed one would be, must not make the next load find an old copy.
    EXPECT_FALSE(CodeModuleLoader::LoadModule(ReadBinary(HGAME_TEST_MODULE_NO_ENTRY), "between"));
    // A fresh process state: the types registered after start-up go; the mapped modules stay.
    TearDown();
    SetUp();
    ASSERT_FALSE(Engine::ComponentRegistry::IsRegistered("TestGame.Spinner"));
    ASSERT_TRUE(CodeModuleLoader::LoadModule(module, "second"));
    EXPECT_TRUE(Engine::ComponentRegistry::IsRegistered("TestGame.Spinner"))
        << "the second copy registered again";
}
