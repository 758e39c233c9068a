/*
 * Feeds short series, each to its own accumulator, and compares mean, deviation and variance with
 * values worked out by hand.
 */
#include "vexorunningmeananddeviation.h"

#include <gtest/gtest.h>

namespace
{
  TEST(RunningMeanAndDeviation, GivesMeanAndPopulationDeviation)
  {
    // Without values both results are 0 rather than the NaN of 0/0.
    vexo::RunningMeanAndDeviation empty;
    EXPECT_EQ(empty.GetMean(), 0.0);
    EXPECT_EQ(empty.GetDeviation(), 0.0);

    vexo::RunningMeanAndDeviation two; // a and b: mean (a+b)/2, deviation |a-b|/2
    two.Add(3.0);
    two.Add(7.0);
    EXPECT_DOUBLE_EQ(two.GetMean(), 5.0);
    EXPECT_DOUBLE_EQ(two.GetDeviation(), 2.0);

    vexo::RunningMeanAndDeviation equal; // equal values: deviation exactly 0, not NaN
    for (int i = 0; i < 13; ++i)
      equal.Add(0.1);
    EXPECT_EQ(equal.GetDeviation(), 0.0);
    EXPECT_NEAR(equal.GetMean(), 0.1, 1e-16);

    // The squared distances from 5 sum to 32, and 32 / 8 = 4; dividing by 7 would give about 4.57.
    vexo::RunningMeanAndDeviation four; // 2,4,4,4,5,5,7,9: mean 5, population deviation 2
    for (double x : {2.0, 4.0, 4.0, 4.0, 5.0, 5.0, 7.0, 9.0})
      four.Add(x);
    EXPECT_DOUBLE_EQ(four.GetMean(), 5.0);
    EXPECT_DOUBLE_EQ(four.GetDeviation(), 2.0);
    EXPECT_DOUBLE_EQ(four.GetVariance(), 4.0);
  }
} // namespace
