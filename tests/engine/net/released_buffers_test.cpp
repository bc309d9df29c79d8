// Large buffers handed back a slice at a time: all of them go once there is time, small ones at once.
#include "engine/net/released_buffers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using Engine::ReleasedBuffers;

TEST(ReleasedBuffersTest, LargeBuffersWaitForTimeAndSmallOnesGoAtOnce) {
    ReleasedBuffers buffers;
    buffers.Add(std::string(1000, 'x'));
    EXPECT_TRUE(buffers.Empty());
    std::string big(40 * 1024 * 1024 + 123, 'y');
    buffers.Add(std::move(big));
    ASSERT_FALSE(buffers.Empty());
    // No time: nothing is returned yet.
    buffers.ReleaseSome(std::chrono::steady_clock::now() - std::chrono::seconds(1));
    EXPECT_FALSE(buffers.Empty());
    buffers.ReleaseSome(std::chrono::steady_clock::now() + std::chrono::seconds(10));
    EXPECT_TRUE(buffers.Empty());
    buffers.Add(std::string(2 * 1024 * 1024, 'z'));
    buffers.ReleaseAll();
    EXPECT_TRUE(buffers.Empty());
}
