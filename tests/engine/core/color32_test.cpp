// Float colours to bytes: clamped, times 255, halves rounded to the even byte.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math.h"

using namespace Engine;

TEST(Color32Test, HalfWayValuesRoundToTheEvenByte) {
    int differFromHalfAwayFromZero = 0;
    for (int k = 0; k < 255; ++k) {
        const float v = (static_cast<float>(k) + 0.5f) / 255.f;
        ASSERT_EQ(v * 255.f, static_cast<float>(k) + 0.5f) << k;  // these are exact halves
        const int expected = k % 2 == 0 ? k : k + 1;
        EXPECT_EQ(Color32::ToByte(v), expected) << k;
        if (expected != std::lround(v * 255.f)) ++differFromHalfAwayFromZero;
    }
    EXPECT_EQ(differFromHalfAwayFromZero, 128);  // every even k rounded up before

    const struct {
        float in;
        int out;
    } cases[] = {{0, 0}, {1, 255}, {-0.5f, 0}, {2, 255}, {NAN, 0}, {INFINITY, 255}, {0.5f, 128} /* 127.5 */};
    for (const auto& c : cases) EXPECT_EQ(Color32::ToByte(c.in), c.out) << c.in;
    EXPECT_EQ(Color32::From({0.5f / 255, 1.5f / 255, 2.5f / 255, 1}), (Color32{0, 2, 2, 255}));
}
