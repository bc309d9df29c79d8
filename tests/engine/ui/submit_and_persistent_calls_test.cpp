// Submit events to the selected object, selection by presses, and listeners set in package JSON on any event
// field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/asset_package_writer.h"
#include "engine/assets/prefab.h"
#include "engine/assets/resources.h"
#include "engine/core/component_registry.h"
#include "engine/core/input.h"
#include "engine/ui/button.h"
#include "engine/ui/persistent_calls.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace Engine;
using nlohmann::json;

namespace {
// Records which object was selected when each submit arrived. It can share an object with a
// button, since a submit reaches both.
class SubmitProbe : public Component, public ISubmitHandler {
public:
    std::vector<GameObject*> submits;
    void OnSubmit(BaseEventData& data) override { submits.push_back(data.selectedObject.Get()); }
};

// A component with two events of its own whose listeners data sets.
class Bell : public Component {
public:
    Event<> rung;
    Event<bool> toggled;
};

// Takes the messages the listeners send.
class Listener : public Component {
public:
    std::vector<std::string> calls;
    // The handlers are registered under the names that the "method" entries in the data use. Each
    // call is stored with its text argument, so tests can check both the order and what was
    // passed.
    void Awake() override {
        RegisterMessage("OnRing", [this](const std::string& a) { calls.push_back("ring " + a); });
        RegisterMessage("OnToggle", [this](const std::string& a) { calls.push_back("toggle " + a); });
    }
};
}  // namespace

class SubmitTest : public UITest::UIScene {
protected:
    // The canvas must already have been set by the test, because the button's image is created
    // under it.
    Button* MakeButton(const char* name, Vector2 position) {
        auto* image = MakeImage(name, canvas, {200, 100}, position);
        return image->gameObject()->AddComponent<Button>();
    }
    // The key goes down on the next frame and up on the one after.
    void Submit() {
        Input::InjectKeyPress(KeyCode::Return);
        StepFrames(2);
    }
    // Null until a test assigns it; every test that calls MakeButton does so first.
    RectTransform* canvas = nullptr;
};

TEST_F(SubmitTest, PressSelectsTheButtonAndReturnSubmitsIt) {
    canvas = MakeCanvas("Canvas");
    auto* ok = MakeButton("Ok", {0, 0});
    auto* other = MakeButton("Other", {0, 300});
    int okClicks = 0, otherClicks = 0;
    ok->onClick.AddListener([&] { ++okClicks; });
    other->onClick.AddListener([&] { ++otherClicks; });
    auto* probe = ok->gameObject()->AddComponent<SubmitProbe>();

    // With no selection the key press has no receiver, so no button may react.
    Submit();  // nothing selected yet
    EXPECT_EQ(okClicks, 0);
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), nullptr);

    // One tap does two things: it clicks the button and makes it the selected object, which later
    // submits go to.
    Tap({540, 960});
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), ok->gameObject());
    Submit();
    EXPECT_EQ(okClicks, 2);
    // Only the second submit is recorded: the first had no target, and the tap in between is a
    // click, not a submit.
    EXPECT_EQ(probe->submits, std::vector<GameObject*>{ok->gameObject()});
    EXPECT_EQ(otherClicks, 0);

    // A press on nothing clears the selection.
    Tap({10, 10});
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), nullptr);
    Submit();
    EXPECT_EQ(okClicks, 2);

    // Selecting from code must work the same as a press; no pointer has touched this button.
    eventSystem->SetSelectedGameObject(other->gameObject());
    Submit();
    EXPECT_EQ(otherClicks, 1);
}

TEST_F(SubmitTest, SubmitFollowsTheButtonsRulesAndSkipsInactiveOrDestroyedSelections) {
    canvas = MakeCanvas("Canvas");
    auto* ok = MakeButton("Ok", {0, 0});
    int clicks = 0;
    ok->onClick.AddListener([&] { ++clicks; });
    eventSystem->SetSelectedGameObject(ok->gameObject());

    // The button stays selected but must refuse the submit, just as it refuses clicks.
    ok->SetInteractable(false);
    Submit();
    EXPECT_EQ(clicks, 0);
    ok->SetInteractable(true);

    // An inactive object gets no submit, yet the selection survives: after reactivation the next
    // submit works without selecting it again.
    ok->gameObject()->SetActive(false);
    Submit();
    EXPECT_EQ(clicks, 0);
    ok->gameObject()->SetActive(true);
    Submit();
    EXPECT_EQ(clicks, 1);

    // A listener that destroys the button during the submit.
    ok->onClick.AddListener([&] { DestroyImmediate(ok->gameObject()); });
    Submit();
    // The counting listener was added first, so it still runs before the second one destroys the
    // button: 1 + 1 = 2.
    EXPECT_EQ(clicks, 2);
    // The selection must read as null once its object is gone, so the submit below finds no
    // target.
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), nullptr);
    Submit();
    EXPECT_EQ(clicks, 2);
}

TEST_F(SubmitTest, DataSetsListenersOnAnyEventField) {
    // Both types must be registered under the names the JSON uses before any prefab is
    // instantiated. The custom setters turn the lists under "rung" and "toggled" into listeners on
    // the matching event.
    ComponentRegistry::Register<Listener>("Test.Listener");
    ComponentRegistry::Register<Bell>("Test.Bell")
        .Custom("rung", PersistentCallsSetter<Bell>(&Bell::rung))
        .Custom("toggled", PersistentCallsSetter<Bell>(&Bell::toggled));
    // The "rung" list has two calls, the second aimed at the child "Other" and without an
    // argument. Each object has its own Listener, so the test can tell who received what.
    const json tree = {{"name", "Bell"},
                       {"components",
                        {{{"type", "Test.Listener"}},
                         {{"type", "Test.Bell"},
                          {"fields",
                           {{"rung",
                             {{{"target", ""}, {"method", "OnRing"}, {"argument", "a"}},
                              {{"target", "Other"}, {"method", "OnRing"}}}},
                            {"toggled", {{{"target", ""}, {"method", "OnToggle"}, {"argument", "b"}}}}}}}}},
                       {"children", {{{"name", "Other"}, {"components", {{{"type", "Test.Listener"}}}}}}}};
    // The first call has nothing wrong with its target; the second names a path that does not
    // exist. This shows that one bad entry also discards the good one.
    const json bad = {
        {"name", "Bad"},
        {"components",
         {{{"type", "Test.Bell"},
           {"fields",
            {{"rung", {{{"target", ""}, {"method", "OnRing"}}, {{"target", "Nope"}, {"method", "X"}}}}}}}}}};
    // This object has no Listener, so the call loads fine and only fails to find a receiver when
    // the event is invoked.
    const json silent = {
        {"name", "Silent"},
        {"components",
         {{{"type", "Test.Bell"}, {"fields", {{"rung", {{{"target", ""}, {"method", "OnNothing"}}}}}}}}}};
    AssetPackageWriter w;
    w.AddPrefab("Bell", tree).AddPrefab("Bad", bad).AddPrefab("Silent", silent);
    std::string error;
    // The package goes under the file name that Resources looks for, and has to be on disk before
    // the first Load.
    ASSERT_TRUE(w.Write(dataPath / Resources::kPackageFileName, {}, &error)) << error;

    GameObject* root = Instantiate(Resources::Load<Prefab>("Bell"));
    ASSERT_TRUE(root);
    auto* bell = root->GetComponent<Bell>();
    bell->rung.Invoke();
    // The listener receives the argument from the data, "b", and not the bool the event was
    // invoked with.
    bell->toggled.Invoke(true);
    EXPECT_EQ(root->GetComponent<Listener>()->calls, (std::vector<std::string>{"ring a", "toggle b"}));
    // A left-out argument arrives as empty text, so only the prefix and its space are recorded.
    EXPECT_EQ(root->transform()->Find("Other")->gameObject()->GetComponent<Listener>()->calls,
              std::vector<std::string>{"ring "});

    // A bad call anywhere in the list keeps the field empty, with one error line.
    log->Clear();
    GameObject* badRoot = Instantiate(Resources::Load<Prefab>("Bad"));
    ASSERT_TRUE(badRoot);
    // Nothing from the list was added, although the object itself was still created.
    EXPECT_EQ(badRoot->GetComponent<Bell>()->rung.listenerCount(), 0);
    ASSERT_EQ(log->Texts(LogLevel::Error).size(), 1u);
    // Calls are numbered from 0, so "call 1" is the second entry.
    EXPECT_NE(log->Texts(LogLevel::Error)[0].find("call 1: no object at path \"Nope\""), std::string::npos);

    // A target that takes no such message warns with the owner's type name; a destroyed owner's listeners go.
    GameObject* silentRoot = Instantiate(Resources::Load<Prefab>("Silent"));
    auto* silentBell = silentRoot->GetComponent<Bell>();
    // With nobody to take the message, the call only logs a warning; the text carries the instance
    // name with its "(Clone)" suffix.
    silentBell->rung.Invoke();
    EXPECT_TRUE(log->Contains(LogLevel::Warning,
                              "Test.Bell: no component of 'Silent(Clone)' takes the message 'OnNothing'"));
    // This shared pointer keeps the component's memory valid after DestroyImmediate, so the event
    // can still be invoked below.
    auto keep = silentBell->shared_from_this();
    DestroyImmediate(silentBell);
    log->Clear();
    // The log was cleared just before, so the same warning could only come from this call. None
    // may appear, since the listeners went with their owner.
    static_cast<Bell*>(keep.get())->rung.Invoke();
    EXPECT_EQ(static_cast<Bell*>(keep.get())->rung.listenerCount(), 0);
    EXPECT_FALSE(log->Contains(LogLevel::Warning, "takes the message"));
}
