// The typewriter: one step at a time on the unscaled clock, the cut of the mesh, completion and its listener,
// quick show, restarts and the tag pass.
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/time.h"
#include "tests/text_effects/text_effects_fixture.h"
#include "text_effects/mesh_type_write_effect.h"

using namespace Engine;
using GameFramework::MeshTypeWriteEffect;

class TypeWriterTest : public TextEffectsTest::Scene {
protected:
    void SetUp() override {
        Scene::SetUp();
        text = MakeText({400, 100});
        effect = text->gameObject()->AddComponent<MeshTypeWriteEffect>();
        effect->onFinished.AddListener([this] { ++finished; });
    }
    int Shown() const { return static_cast<int>(Stream(text).size() / 6); }
    // Steps frames of dt and records the drawn characters after each.
    std::vector<int> Frames(int n, double dt) {
        std::vector<int> shown;
        for (int i = 0; i < n; ++i) {
            Step(dt);
            shown.push_back(Shown());
        }
        return shown;
    }

    Text* text = nullptr;
    MeshTypeWriteEffect* effect = nullptr;
    int finished = 0;
};

TEST_F(TypeWriterTest, TypesOneCharacterPerIntervalAndCompletesOneStepAfterTheLast) {
    Step();
    EXPECT_EQ(Shown(), 0);  // idle: nothing shows
    effect->DoText("abc", 10);
    // 0.04 s frames: a step needs more than 0.1 s, so every third frame takes one.
    EXPECT_EQ(Frames(12, 0.04), (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3}));
    EXPECT_EQ(finished, 1);  // on the fourth step, after "c" was shown one interval
    EXPECT_TRUE(effect->isComplete);
    EXPECT_FALSE(effect->showing());
    Frames(10, 0.04);
    EXPECT_EQ(finished, 1);

    // Never two steps in one frame, however long the frame.
    effect->DoText("abc", 10);
    EXPECT_FALSE(effect->isComplete);
    EXPECT_EQ(Frames(4, 1.0), (std::vector<int>{1, 2, 3, 3}));
    EXPECT_EQ(finished, 2);

    // Exactly one interval is not enough: a step needs strictly more.
    effect->DoText("abc", 4);
    EXPECT_EQ(Frames(4, 0.25), (std::vector<int>{0, 1, 1, 2}));
}

TEST_F(TypeWriterTest, BlanksAndTagCharactersTakeStepsThatShowNothingNew) {
    effect->DoText("a b", 1);
    EXPECT_EQ(Frames(8, 0.6), (std::vector<int>{0, 1, 1, 2, 2, 2, 2, 2}));
    EXPECT_EQ(finished, 1);  // the fourth step

    effect->DoText("<b>x</b>", 1000);
    EXPECT_EQ(Frames(8, 0.01), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(finished, 1);  // eight characters, eight steps, the ninth completes
    Step(0.01);
    EXPECT_EQ(finished, 2);
}

TEST_F(TypeWriterTest, RunsOnTheUnscaledClock) {
    Time::SetTimeScale(0);  // a paused game still types
    effect->DoText("ab", 10);
    EXPECT_EQ(Frames(9, 0.04), (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, 2}));
    EXPECT_EQ(finished, 1);
    Time::SetTimeScale(4);  // and a fast one types no faster
    effect->DoText("ab", 10);
    EXPECT_EQ(Frames(3, 0.04), (std::vector<int>{0, 0, 1}));
    Time::SetTimeScale(1);
}

TEST_F(TypeWriterTest, QuickShowFinishAndRestart) {
    effect->DoText("hello", 10);
    Frames(3, 0.04);
    effect->QuickShow();
    EXPECT_EQ(finished, 0);
    Step(0.001);
    EXPECT_EQ(Shown(), 5);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(effect->showing());
    Frames(5, 0.04);
    EXPECT_EQ(finished, 1);

    effect->DoText("hey", 10);
    EXPECT_FALSE(effect->isComplete);
    effect->Finish();  // raises at once, typing goes on
    EXPECT_EQ(finished, 2);
    EXPECT_TRUE(effect->isComplete);
    EXPECT_TRUE(effect->showing());
    Frames(12, 0.04);
    EXPECT_EQ(finished, 3);

    // DoText while typing starts over from nothing, also with the same content.
    effect->DoText("hey", 10);
    Frames(4, 0.04);
    effect->DoText("hey", 10);
    Step(0.001);
    EXPECT_EQ(Shown(), 0);
    EXPECT_FALSE(effect->isComplete);

    // Speed 0 never steps; -0, a negative speed and one that is no number step every frame.
    effect->DoText("ab", 0);
    EXPECT_EQ(Frames(3, 10.0), (std::vector<int>{0, 0, 0}));
    for (const float speed : {-1.f, -0.f, std::numeric_limits<float>::quiet_NaN()}) {
        effect->DoText("ab", speed);
        EXPECT_EQ(Frames(3, 0.001), (std::vector<int>{1, 2, 2})) << speed;
    }
}

TEST_F(TypeWriterTest, TextSetWithoutDoTextIsCutAtTheCurrentCountUnlessDisabled) {
    text->SetText("abcdef");
    Step();
    EXPECT_EQ(Shown(), 0);
    effect->DoText("xyz", 100);
    Frames(5, 0.02);
    ASSERT_EQ(finished, 1);
    text->SetText("abcdef");
    Step();
    EXPECT_EQ(Shown(), 3);  // as many as the typed text had characters
    effect->SetEnabled(false);
    Step();
    EXPECT_EQ(Shown(), 6);
}

TEST_F(TypeWriterTest, AFinishedListenerMayStartTheNextTextOrDestroyTheText) {
    std::vector<std::string> lines{"one", "two"};
    effect->onFinished.AddListener([&] {
        if (lines.empty()) return;
        const std::string next = lines.front();
        lines.erase(lines.begin());
        effect->DoText(next, 100);
    });
    effect->DoText("go", 100);
    Frames(20, 0.02);
    EXPECT_EQ(finished, 3);  // "go", then "one" and "two" typed in turn
    EXPECT_EQ(text->text(), "two");
    EXPECT_EQ(Shown(), 3);

    effect->onFinished.AddListener([&] { DestroyImmediate(text->gameObject()); });
    effect->DoText("x", 100);
    effect->QuickShow();
    Step(0.02);
    EXPECT_FALSE(GameObject::Find("Canvas/Label"));
    Step(0.02);
}

TEST_F(TypeWriterTest, TheTagPassKeepsPairedTagContentsAndRecordsTagPositions) {
    effect->Test();
    EXPECT_EQ(text->text().size(), 56u);
    EXPECT_EQ(effect->noRichText(), std::string("MeshTypeWriteEffect") + '\x03' + "\nno rich text");
    std::vector<int> expected;
    for (int i = 0; i < 14; ++i) expected.push_back(i);   // "<color=#FF0000" before its ">"
    for (int i = 35; i < 42; ++i) expected.push_back(i);  // "/color>" after its "<"
    EXPECT_EQ(effect->richPositions(), expected);

    effect->DoText("a<i>\xE4\xB8\xAD</i>b<u>unpaired", 1);
    EXPECT_EQ(effect->noRichText(),
              "a\xE4\xB8\xAD"
              "b<u>unpaired");
    EXPECT_EQ(effect->richPositions(), (std::vector<int>{1, 2, 6, 7, 8}));
    text->SetSupportRichText(false);
    effect->DoText("<b>x</b>", 1);
    EXPECT_EQ(effect->noRichText(), "<b>x</b>");
    text->SetSupportRichText(true);

    // A long content in one pair is legitimate text: read in full, with nothing logged.
    const std::string chat(1 << 20, 'c');
    log->Clear();
    effect->DoText("<b>" + chat + "</b>", 1);
    EXPECT_EQ(effect->noRichText(), chat);
    EXPECT_EQ(effect->richPositions().size(), 5u);  // "<b" and "/b>"
    EXPECT_TRUE(log->Lines().empty()) << log->Lines().front().text;
}
