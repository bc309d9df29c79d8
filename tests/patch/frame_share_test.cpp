// The patch run's share of a frame: one account a frame for every scope, nested scopes spending one share.
#include <gtest/gtest.h>

#include <tuple>
#include <utility>

#include "patch/frame_share.h"
#include "tests/support/player_fixture.h"

namespace PatchTests {
namespace {

using CommonGameModule::Patch::FrameShare;

class FrameShareTest : public TestSupport::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        m_Saved = {FrameShare::Least, FrameShare::Most};
        FrameShare::Least = FrameShare::Most = 0.001;
        Step();
    }
    void TearDown() override {
        std::tie(FrameShare::Least, FrameShare::Most) = m_Saved;
        PlayerTest::TearDown();
    }
    // Spends the scope's share.
    static void SpendAll(const FrameShare& share) {
        while (share.Left(1.0)) {
        }
    }

private:
    std::pair<double, double> m_Saved;
};

TEST_F(FrameShareTest, WhatAScopeSpentIsGoneForTheNextScopesOfTheFrameAndBackInTheNextFrame) {
    {
        const FrameShare first;
        EXPECT_TRUE(first.Left(1.0));
        EXPECT_FALSE(first.Left(0)) << "a bound of 0 leaves one piece a frame";
        SpendAll(first);
    }
    {
        const FrameShare second;
        EXPECT_FALSE(second.Left(1.0)) << "the state after it in the same frame has nothing left";
    }
    Step();
    const FrameShare next;
    EXPECT_TRUE(next.Left(1.0));
}

TEST_F(FrameShareTest, AScopeOpenedInsideAnotherSpendsWhatTheOuterOneLeft) {
    const FrameShare outer;
    SpendAll(outer);
    const FrameShare inner;
    EXPECT_FALSE(inner.Left(1.0)) << "a state entered from another's pieces gets no share of its own";
}

TEST_F(FrameShareTest, TheShareIsAPartOfTheFrameWithinItsBounds) {
    FrameShare::Least = 0.002;
    FrameShare::Most = 0.012;
    Step(1.0 / 60);
    EXPECT_DOUBLE_EQ(FrameShare::Seconds(), 1.0 / 60 * FrameShare::FramePart);
    Step(1.0 / 10);
    EXPECT_DOUBLE_EQ(FrameShare::Seconds(), 0.012);
    Step(1.0 / 1000);
    EXPECT_DOUBLE_EQ(FrameShare::Seconds(), 0.002);
}

}  // namespace
}  // namespace PatchTests
