// The network-error dialog from its built-in asset: placed above the loading screen with the launcher's
// texts, reported once per dialog, OK runs the action once before the dialog goes, Quit ends the app.
#include <gtest/gtest.h>

#include <array>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"
#include "framework/lang/lang_module.h"
#include "framework/sdk/sdk_tool_manager.h"
#include "launcher/h_loading_ui.h"
#include "launcher/h_manager.h"
#include "launcher/h_net_error_ui.h"
#include "tests/launcher/launcher_fixture.h"

using namespace HotGameStart;
using GameFramework::ELangType;

// Opens the network-error dialog through the manager and checks its texts, its report and what its
// buttons do. SetUp leaves an English launcher whose loading screen has already run one frame, so
// a dialog joins an existing sibling under the UI root. Tests press buttons by invoking onClick,
// by calling OnClickOk or by injecting taps at screen points. Removal through OK takes effect at
// the end of the frame, so a Step comes before each check that the dialog is gone.
class HNetErrorUITest : public LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        PackData();
        StartBridge(/*release=*/true);
        manager = BuildLauncherScene();
        ASSERT_TRUE(manager);
        // Set before the manager's SetUp, so that the screens made from here on take the English
        // texts the tests compare with.
        GameFramework::LangModule::LangTypeStatic = ELangType::EN;
        manager->SetUp();
        Step();
    }
    HManager* manager = nullptr;
};

TEST_F(HNetErrorUITest, TheDialogShowsTheTextsAboveTheLoadingScreenAndIsReported) {
    int ok = 0;
    HNetErrorUI* dialog = manager->ShowNetErrorUI([&] { ++ok; });
    ASSERT_TRUE(dialog);
    Engine::Transform* root = manager->transform()->Find(HManager::kUIRoot);
    // The loading screen is child 0 and the dialog child 1; later siblings are drawn over earlier
    // ones.
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->GetChild(1)->gameObject(), dialog->gameObject()) << "drawn above the loading screen";
    EXPECT_EQ(dialog->gameObject()->name(), "HNetErrorUI");
    EXPECT_EQ(Reports("activity_complete"),
              std::vector<std::string>{R"({"activity_name":"UpdateError","game_name":"demo"})"});

    // The report is already there when ShowNetErrorUI returns, while the texts are compared only
    // after a frame has run.
    Step();
    EXPECT_EQ(dialog->TitleText->text(), "Network error");
    EXPECT_EQ(dialog->contentText->text(), "Please check your network settings and try again");
    EXPECT_EQ(dialog->okTXT->text(), "Retry");
    EXPECT_EQ(ok, 0);

    // A second dialog is a second report.
    manager->ShowNetErrorUI([] {});
    EXPECT_EQ(Reports("activity_complete").size(), 2u);
}

TEST_F(HNetErrorUITest, OkRunsTheActionOnceBeforeTheDialogGoesEvenWhenPressedTwice) {
    // Declared before the action that captures it by reference and filled once the dialog exists.
    // The Ref turns false when the object is destroyed, so the action can record whether the
    // dialog was still there.
    Engine::Ref<Engine::GameObject> dialogObject;
    bool presentDuringAction = false;
    int ok = 0;
    HNetErrorUI* dialog = manager->ShowNetErrorUI([&] {
        ++ok;
        presentDuringAction = static_cast<bool>(dialogObject);
    });
    ASSERT_TRUE(dialog);
    dialogObject = dialog->gameObject();
    Step();
    dialog->btn_ok->onClick.Invoke();
    dialog->btn_ok->onClick.Invoke();  // the same frame: a double tap
    EXPECT_EQ(ok, 1);
    EXPECT_TRUE(presentDuringAction);
    EXPECT_TRUE(dialogObject) << "removed at the end of the frame";
    Step();
    EXPECT_FALSE(dialogObject);
    EXPECT_TRUE(manager->LoadingUI()) << "the loading screen stays";
}

TEST_F(HNetErrorUITest, AnActionThatClosesTheScreensOrThrowsStillEndsTheDialog) {
    // Closing removes the manager, and the dialog beneath it, while the dialog's own click handler
    // is still running; the handler has to survive that.
    HNetErrorUI* dialog = manager->ShowNetErrorUI([] { HManager::Close(); });
    ASSERT_TRUE(dialog);
    Step();
    dialog->btn_ok->onClick.Invoke();
    Step();
    EXPECT_FALSE(HManager::Instance());
    EXPECT_FALSE(Engine::GameObject::Find("HManager"));

    manager = BuildLauncherScene();
    manager->SetUp();
    Step();
    dialog = manager->ShowNetErrorUI([] { throw std::runtime_error("retry failed"); });
    Engine::Ref<Engine::GameObject> dialogObject(dialog->gameObject());
    Step();
    // Calling the handler directly brings the action's exception straight to the test, without the
    // button's event in between.
    EXPECT_THROW(dialog->OnClickOk(), std::runtime_error);
    Step();
    // The throw does not keep the dialog open: its removal still happens by the end of the frame.
    EXPECT_FALSE(dialogObject);
}

TEST_F(HNetErrorUITest, QuitIsConnectedInTheAssetAndEndsTheApp) {
    HNetErrorUI* dialog = manager->ShowNetErrorUI([] {});
    ASSERT_TRUE(dialog && dialog->btn_quit);
    Step();
    EXPECT_FALSE(Engine::Application::quitRequested());
    dialog->btn_quit->onClick.Invoke();
    EXPECT_TRUE(Engine::Application::quitRequested());
}

namespace {
// The screen point at the centre of a UI element of an overlay canvas.
Engine::Vector2 CentreOf(Engine::Component* element) {
    std::array<Engine::Vector3, 4> corners;
    // The element must sit on a RectTransform, as the cast is unchecked. Corners 0 and 2 are
    // diagonal, so their midpoint is the centre: (100, 50) and (300, 110) give (200, 80).
    static_cast<Engine::RectTransform*>(element->transform())->GetWorldCorners(corners);
    const Engine::Vector3 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2, 0};
    return Engine::RectTransformUtility::WorldToScreenPoint(nullptr, centre);
}
}  // namespace

TEST_F(HNetErrorUITest, TapsOnTheDrawnButtonsReachThemAndTheDialogCoversTheLoadingScreen) {
    // A test build's loading screen, whose LAN panel would start the patch on a tap.
    HManager::Close();
    // SetUp started a release bridge, whose loading screen hides the LAN panel. The flag has to
    // change before the new manager builds its screen.
    VaroSDK::SDKToolManager::Instance()->IsDebugVer = true;
    manager = BuildLauncherScene();
    manager->SetUp();
    int started = 0;
    manager->SetStartCall([&] { ++started; });
    Step();
    // Taken while the panel is uncovered and kept, so the same point can be tapped with the dialog
    // open and again after it has gone.
    const Engine::Vector2 startAt = CentreOf(manager->LoadingUI()->lanButton.Get());

    int ok = 0;
    HNetErrorUI* dialog = manager->ShowNetErrorUI([&] { ++ok; });
    ASSERT_TRUE(dialog);
    Step();
    Engine::Input::InjectTap(startAt);
    StepFrames(2);
    EXPECT_EQ(started, 0) << "the dialog's dimming takes the tap";
    EXPECT_EQ(ok, 0);
    // Quitting only records a request here, so the dialog stays and its OK button can still be
    // tapped next.
    Engine::Input::InjectTap(CentreOf(dialog->btn_quit.Get()));
    StepFrames(2);
    EXPECT_TRUE(Engine::Application::quitRequested());
    Engine::Input::InjectTap(CentreOf(dialog->btn_ok.Get()));
    StepFrames(2);
    EXPECT_EQ(ok, 1);
    EXPECT_FALSE(Engine::GameObject::Find("HManager/UICanvas/UIRoot/HNetErrorUI"));

    // With the dialog gone the panel answers again.
    Engine::Input::InjectTap(startAt);
    StepFrames(2);
    // The same point now starts the patch, which shows that the earlier tap was blocked by the
    // dialog and had not simply missed the button.
    EXPECT_EQ(started, 1);
}
