// The user component and the age notice: loading the built-in asset, the information-page switch, placing
// under the UI module's layer, and a missing asset, component, UI module or destroyed notice.
#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/asset_package_writer.h"
#include "engine/assets/resources.h"
#include "engine/core/component_registry.h"
#include "engine/core/object.h"
#include "framework/core/game_frame_entry.h"
#include "framework/core/msg_dispatcher.h"
#include "framework/sdk/app_user_manager.h"
#include "framework/sdk/game_act_helper.h"
#include "framework/ui/ui_module.h"
#include "tests/framework/sdk/bridge_fixture.h"

using namespace VaroSDK;
using Engine::LogLevel;
using nlohmann::json;

namespace {
// The host class whose getAppInfoPageVersion answer decides whether the notice may be shown.
constexpr const char* G = HostSDK::GameActHelper::kClassName;

// Both a component, so that a prefab can carry it, and the notice interface that AppUserManager
// calls. It records the calls in order and does nothing else.
class FakeNotice : public Engine::Component, public GameFramework::IAntiAddiction {
public:
    std::vector<std::string> calls;
    Engine::Transform* parent = nullptr;
    Engine::Rect rect;
    void InitAntiAddiction(Engine::Transform* p, Engine::Rect r, bool isTop, float offsetY) override {
        parent = p;
        rect = r;
        // The offset is cut to a whole number to give short, exact text, so 20 is recorded as
        // "Init bottom 20".
        calls.push_back("Init " + std::string(isTop ? "top " : "bottom ") + std::to_string(int(offsetY)));
    }
    void ShowAntiAddiction(const std::string& colour, const std::string& text) override {
        calls.push_back("Show " + colour + " " + text);
    }
    void CloseAntiAddiction() override { calls.push_back("Close"); }
};

class AgeNoticeTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        // The prefab written below names its component by this string, so the type must be
        // registered before the asset is loaded.
        Engine::ComponentRegistry::Register<FakeNotice>("Test.FakeNotice");
        ui = GameFramework::GameFrameEntry::GetModule<GameFramework::UIModule>();
        // The layers and the root rectangle that the notice is placed with belong to the UI
        // module, so it is initialised before a test uses them.
        GameFramework::GameFrameEntry::Initialize(ui, nullptr);
    }
    // Must be called before AppUserManager is added, because the component loads the asset as it
    // is created. With false the prefab exists but has no component. A failed write ends only this
    // helper, not the test that called it.
    void WriteResources(bool withNotice) {
        json components = json::array();
        if (withNotice) components.push_back({{"type", "Test.FakeNotice"}, {"fields", json::object()}});
        Engine::AssetPackageWriter w;
        w.AddPrefab("AntiAddiction.prefab", {{"name", "AntiAddiction"}, {"components", components}});
        std::string error;
        ASSERT_TRUE(w.Write(dataPath / Engine::Resources::kPackageFileName, {}, &error)) << error;
    }
    // Gives null when the component has no notice as well as when the notice is of another type,
    // so callers check it before use.
    FakeNotice* Notice(AppUserManager* user) { return dynamic_cast<FakeNotice*>(user->GetAntiAddiction()); }

    std::shared_ptr<GameFramework::UIModule> ui;
};
}  // namespace

TEST_F(AgeNoticeTest, NoticeIsLoadedUnderTheBridgeAndPlacedUnderTheMessageLayer) {
    WriteResources(true);
    auto* user = bridge->AddComponent<AppUserManager>();
    ASSERT_TRUE(user->AntiAddictionObject);
    EXPECT_EQ(user->AntiAddictionObject->transform()->parent(), bridge->transform());
    FakeNotice* notice = Notice(user);
    ASSERT_NE(notice, nullptr);

    host->Answer(G, "getAppInfoPageVersion", 1);
    user->ShowAntiAddiction(false, 20, "#FF0000", "文字");
    user->CloseAntiAddiction();
    EXPECT_EQ(notice->calls, (std::vector<std::string>{"Init bottom 20", "Show #FF0000 文字", "Close"}));
    // The object is created under the bridge, but the parent given to it for display is the UI
    // module's message layer, directly below the UI root.
    EXPECT_EQ(notice->parent, ui->GetLayer("UIMessage"));
    EXPECT_EQ(notice->parent->parent(), ui->UIRoot());
    EXPECT_EQ(notice->rect, ui->RootRect().value());
}

TEST_F(AgeNoticeTest, PublicInformationPageLeavesTheNoticeAlone) {
    WriteResources(true);
    auto* user = bridge->AddComponent<AppUserManager>();
    // Answer 2 stands for the public information page, with which neither showing nor closing may
    // reach the notice; the tests that use the notice itself answer 1.
    host->Answer(G, "getAppInfoPageVersion", 2);
    user->ShowAntiAddiction(true, 0, "", "");
    user->CloseAntiAddiction();
    EXPECT_TRUE(Notice(user)->calls.empty());
    EXPECT_TRUE(HasSDKLine("显示防沉迷失败----启用公共信息页"));
}

TEST_F(AgeNoticeTest, MissingAssetOrComponentIsLoggedAndNothingIsDereferenced) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* error;
    };
    // The order matters: the first case needs no package to exist, and the package written by the
    // second stays in place afterwards.
    const Case cases[] = {
        {"no built-in package", [] {}, "\"AntiAddiction\" not found"},
        {"no notice component", [this] { WriteResources(false); }, "has no IAntiAddiction component"},
    };
    host->Answer(G, "getAppInfoPageVersion", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        log->Clear();
        auto* user = Engine::GameObject::Create("Bridge")->AddComponent<AppUserManager>();
        EXPECT_TRUE(log->Contains(LogLevel::Error, c.error));
        EXPECT_EQ(user->GetAntiAddiction(), nullptr);
        // The component stays usable without a notice: both calls return after logging an error
        // that names the operation.
        user->ShowAntiAddiction(true, 0, "", "");
        user->CloseAntiAddiction();
        EXPECT_TRUE(log->Contains(LogLevel::Error, "ShowAntiAddiction without an age notice"));
        EXPECT_TRUE(log->Contains(LogLevel::Error, "CloseAntiAddiction without an age notice"));
    }
}

TEST_F(AgeNoticeTest, DestroyedNoticeOrMissingUIModuleIsLoggedNotCalled) {
    WriteResources(true);
    host->Answer(G, "getAppInfoPageVersion", 1);
    auto* user = bridge->AddComponent<AppUserManager>();
    FakeNotice* notice = Notice(user);

    // No UI module registered: nowhere to place the notice, and none is created for it.
    GameFramework::GameFrameEntry::Shutdown();
    // Drops the fixture's own reference as well, so that no UI module is left for the call below.
    ui.reset();
    user->ShowAntiAddiction(true, 0, "", "");
    EXPECT_TRUE(notice->calls.empty());
    EXPECT_TRUE(log->Contains(LogLevel::Error, "\"UIMessage\" layer"));
    EXPECT_FALSE(GameFramework::GameFrameEntry::HaveModule<GameFramework::UIModule>());

    // The component still holds its handle to the destroyed object, and GetAntiAddiction must then
    // give null and not the old pointer.
    Engine::DestroyImmediate(user->AntiAddictionObject.Get());
    EXPECT_EQ(user->GetAntiAddiction(), nullptr);
    log->Clear();
    user->CloseAntiAddiction();
    // A notice that existed and was destroyed is only worth a warning, unlike one that could not
    // be loaded, which is logged as an error.
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "CloseAntiAddiction, this = null"));
    EXPECT_FALSE(log->Contains(LogLevel::Error, "CloseAntiAddiction"));
}

TEST_F(AgeNoticeTest, ServerErrorListenerLeavesWithTheComponent) {
    auto* user = bridge->AddComponent<AppUserManager>();
    // The listener is there as soon as the component is added, without a frame in between. It must
    // go with the component, or a later server error would be sent to a destroyed object.
    EXPECT_TRUE(GameFramework::MsgDispatcher::HasEventListener("GF_HttpServerErrorCode"));
    Engine::DestroyImmediate(user);
    EXPECT_FALSE(GameFramework::MsgDispatcher::HasEventListener("GF_HttpServerErrorCode"));
    EXPECT_EQ(AppUserManager::Instance(), nullptr);
}
