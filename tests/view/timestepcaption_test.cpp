// The caption of the timestep a picture shows.

#include <gtest/gtest.h>

#include "view/timestepcaption.h"

TEST(TimestepCaption, NamesTheTimestepAndItsTime) {
    EXPECT_EQ(TimestepCaption(0, 21, 0.05f), "Timestep 0 of 21, t = 0");
    EXPECT_EQ(TimestepCaption(7, 21, 0.05f), "Timestep 7 of 21, t = 0.35");
    EXPECT_EQ(TimestepCaption(3, 4, 2.5f), "Timestep 3 of 4, t = 7.5");
}
