/*
 * Checks an eigenvalue functor on symmetric 2x2 and 3x3 tensors, and two 3x3 routines called
 * directly, against hand-worked values and Eigen's iterative solver. Small helpers build a tensor
 * and run a fresh functor on it, the index picking an eigenvalue in ascending signed order. One
 * rule runs through the cases: a tensor whose components are all below 0.01 in magnitude is flat
 * and gives zero, while 0.01 itself, large negative values and NaN are not flat. The last test
 * runs the functor voxel by voxel inside an ITK filter.
 */
#include "matrixfirsteigenvalue.h"

#include <itkImage.h>
#include <itkUnaryFunctorImageFilter.h>

#include <Eigen/Eigenvalues>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace
{
  using Tensor2 = itk::SymmetricSecondRankTensor<double, 2>;
  using Tensor3 = itk::SymmetricSecondRankTensor<double, 3>;
  using Functor2 = Functor::MatrixFirstEigenvalue<Tensor2, double>;
  using Functor3 = Functor::MatrixFirstEigenvalue<Tensor3, double>;

  // The arguments follow the tensor's storage order, the upper triangle row by row. MakeTensor(2,
  // 1, 0, 2, 0, 5) is ((2,1,0),(1,2,0),(0,0,5)), with eigenvalues 1, 3 and 5.
  Tensor3 MakeTensor(double xx, double xy, double xz, double yy, double yz, double zz)
  {
    Tensor3 t;
    t[0] = xx;
    t[1] = xy;
    t[2] = xz;
    t[3] = yy;
    t[4] = yz;
    t[5] = zz;
    return t;
  }

  // The index is passed on unchecked, so tests can also ask for one past the end.
  double Eigenvalue(const Tensor3& t, std::uint32_t index)
  {
    Functor3 f;
    f.EigenvalueIndex = index;
    return f(t);
  }

  /** Eigenvalues of R diag(l) R^T for a fixed rotation R, upper triangle as the tensor stores it. */
  Tensor3 Rotated(double l0, double l1, double l2)
  {
    const Eigen::Matrix3d r = Eigen::AngleAxisd(0.7, Eigen::Vector3d(1, 2, 3).normalized()).toRotationMatrix();
    // A rotation keeps the eigenvalues, so l0, l1 and l2 are the answers, in any order. The
    // product must be evaluated into a Matrix3d here: with auto it would refer to temporaries that
    // are already gone.
    const Eigen::Matrix3d m = r * Eigen::Vector3d(l0, l1, l2).asDiagonal() * r.transpose();
    return MakeTensor(m(0, 0), m(0, 1), m(0, 2), m(1, 1), m(1, 2), m(2, 2));
  }
} // namespace

TEST(MatrixFirstEigenvalue, ThreeDimensionalTensors)
{
  struct Case
  {
    const char* what;
    Tensor3 tensor;
    // Ascending, because index i is compared with expected[i].
    double expected[3];
  };
  const Case cases[] = {
    {"block with a 2x2 part (2,1;1,2)", MakeTensor(2, 1, 0, 2, 0, 5), {1, 3, 5}},
    {"diagonal, unsorted", MakeTensor(5, 0, 0, -1, 0, 3), {-1, 3, 5}},
    {"every component 0.01: rank one, not below the threshold", MakeTensor(0.01, 0.01, 0.01, 0.01, 0.01, 0.01), {0, 0, 0.03}},
    {"bright blob: negative definite", MakeTensor(-5, 0, 0, -3, 0, -1), {-5, -3, -1}},
    {"negative definite, coupled", MakeTensor(-2, -1, 0, -2, 0, -5), {-5, -3, -1}},
    {"all ones: eigenvalues 0, 0, 3", MakeTensor(1, 1, 1, 1, 1, 1), {0, 0, 3}},
    {"rotated, two equal eigenvalues", Rotated(2, 7, 2), {2, 2, 7}},
    {"rotated, two equal negative eigenvalues", Rotated(-4, -4, 1), {-4, -4, 1}},
    {"rotated, nearly equal", Rotated(1, 1 + 1e-9, 1 + 2e-9), {1, 1 + 1e-9, 1 + 2e-9}},
    {"rotated, huge scale", Rotated(-3e200, 1e200, 2e200), {-3e200, 1e200, 2e200}},
    {"one component just above the threshold in magnitude", MakeTensor(0, 0, 0, -0.02, 0, 0), {-0.02, 0, 0}},
  };
  for (const auto& c : cases)
  {
    for (std::uint32_t i = 0; i < 3; ++i)
    {
      // Scales with the spread of the eigenvalues: the huge case has a spread of 5e200 and so a
      // tolerance of 5e188. The floor of 1 leaves 1e-12 for the nearly equal case, still finer
      // than its gaps of 1e-9.
      const double tolerance = 1e-12 * std::max(1.0, std::abs(c.expected[2] - c.expected[0]));
      EXPECT_NEAR(c.expected[i], Eigenvalue(c.tensor, i), tolerance) << c.what << ", index " << i;
    }
    // An index past the last eigenvalue returns the smallest.
    EXPECT_EQ(Eigenvalue(c.tensor, 0), Eigenvalue(c.tensor, 7)) << c.what;
  }
}

TEST(MatrixFirstEigenvalue, RepeatedEigenvaluesComeOutExact)
{
  for (std::uint32_t i = 0; i < 3; ++i)
  {
    // Compared with EXPECT_EQ, so even a rounding error in the last bit fails.
    EXPECT_EQ(3.0, Eigenvalue(MakeTensor(3, 0, 0, 3, 0, 3), i));
    EXPECT_EQ(-2.0, Eigenvalue(MakeTensor(-2, 0, 0, -2, 0, -2), i));
  }
}

TEST(MatrixFirstEigenvalue, FlatTensorsGiveZeroByMagnitude)
{
  struct Case
  {
    const char* what;
    Tensor3 tensor;
    bool flat;
  };
  const Case cases[] = {
    {"zero", MakeTensor(0, 0, 0, 0, 0, 0), true},
    {"small of both signs", MakeTensor(0.009, -0.009, 0.005, -0.0099, 0, 0.001), true},
    {"large and negative: a bright blob, not flat", MakeTensor(-50, -1, -2, -40, -3, -30), false},
    {"one component -0.01", MakeTensor(0, 0, 0, 0, -0.01, 0), false},
  };
  for (const auto& c : cases)
  {
    // One zero is not enough to call a tensor flat. The case with yz = -0.01 has eigenvalues
    // -0.01, 0 and 0.01, so all three indices must give zero.
    bool allZero = true;
    for (std::uint32_t i = 0; i < 3; ++i)
    {
      allZero = allZero && Eigenvalue(c.tensor, i) == 0.0;
    }
    EXPECT_EQ(c.flat, allZero) << c.what;
  }
  // Each diagonal entry plus the magnitudes in the rest of its row bounds the eigenvalues from
  // above: -47, -36 and -25. The largest is therefore at most -25.
  EXPECT_LT(Eigenvalue(MakeTensor(-50, -1, -2, -40, -3, -30), 2), -20.0);
}

TEST(MatrixFirstEigenvalue, NaNComponentIsNotFlat)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The other components are zero, so a magnitude check that skipped NaN would take this tensor
  // for flat and return 0.
  EXPECT_TRUE(std::isnan(Eigenvalue(MakeTensor(0, 0, nan, 0, 0, 0), 0)));
  Functor2 f;
  Tensor2 t;
  t[0] = nan;
  t[1] = 0;
  t[2] = 0;
  EXPECT_TRUE(std::isnan(f(t)));
}

TEST(MatrixFirstEigenvalue, TwoDimensionalTensors)
{
  struct Case
  {
    double xx, xy, yy;
    double expected[2];
  };
  // With equal diagonal entries the eigenvalues are xx - |xy| and xx + |xy|, so (2, 1, 2) gives 1
  // and 3. In the last case the square of a component, 1e400, does not fit a double, yet the
  // answers 0 and 2e200 do.
  const Case cases[] = {
    {2, 1, 2, {1, 3}},
    {-2, -1, -2, {-3, -1}}, // negative definite
    {4, 0, -1, {-1, 4}},
    {0.005, 0.009, -0.002, {0, 0}}, // flat
    {1e200, 1e200, 1e200, {0, 2e200}},
  };
  for (const auto& c : cases)
  {
    Tensor2 t;
    t[0] = c.xx;
    t[1] = c.xy;
    t[2] = c.yy;
    for (std::uint32_t i = 0; i < 3; ++i)
    {
      Functor2 f;
      f.EigenvalueIndex = i;
      // Index 2 does not exist in 2-D and returns the smaller eigenvalue.
      const double expected = c.expected[i < 2 ? i : 0];
      EXPECT_NEAR(expected, f(t), 1e-12 * std::max(1.0, std::abs(c.expected[1]))) << c.xx << " " << c.xy << " " << c.yy << ", index " << i;
    }
  }
}

TEST(MatrixFirstEigenvalue, AgreesWithIterativeSolverOnRandomTensors)
{
  // The fixed seed makes a failure repeatable with the same compiler and standard library.
  // Elsewhere the tensors may differ, since the distribution's algorithm and the order of draws
  // within one argument list are not fixed by the language.
  std::mt19937 engine(11);
  std::uniform_real_distribution<double> draw(-10, 10);
  for (int n = 0; n < 2000; ++n)
  {
    Eigen::Matrix3d m;
    m(0, 0) = draw(engine);
    m(0, 1) = m(1, 0) = draw(engine);
    m(0, 2) = m(2, 0) = draw(engine);
    m(1, 1) = draw(engine);
    m(1, 2) = m(2, 1) = draw(engine);
    m(2, 2) = draw(engine);
    if (n % 4 == 1)
    {
      m *= 1e-6; // small but not flat in every case
    }
    if (n % 4 == 2)
    {
      // Cuts the x axis off from the others: m(0, 0) is itself an eigenvalue, and the other two
      // come from the yy, yz, zz block.
      m(0, 1) = m(1, 0) = m(0, 2) = m(2, 0) = 0; // block diagonal
    }
    if (n % 4 == 3)
    {
      // A double eigenvalue in a random orientation.
      const Eigen::Matrix3d r =
        Eigen::AngleAxisd(draw(engine), Eigen::Vector3d(draw(engine), draw(engine), draw(engine)).normalized()).toRotationMatrix();
      const double repeated = draw(engine);
      m = r * Eigen::Vector3d(repeated, draw(engine), repeated).asDiagonal() * r.transpose();
    }
    // The solver returns ascending eigenvalues, matching the functor's index. It reads the lower
    // triangle while the tensor takes the upper one; in the rotated matrices these may differ by
    // rounding.
    const Eigen::Vector3d expected = Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d>(m, Eigen::EigenvaluesOnly).eigenvalues();
    const Tensor3 t = MakeTensor(m(0, 0), m(0, 1), m(0, 2), m(1, 1), m(1, 2), m(2, 2));
    // Components scaled by 1e-6 reach at most 1e-5, so those tensors are expected to give zero and
    // not the solver's values.
    const bool flat = m.cwiseAbs().maxCoeff() < 0.01;
    for (std::uint32_t i = 0; i < 3; ++i)
    {
      EXPECT_NEAR(flat ? 0.0 : expected[i], Eigenvalue(t, i), 1e-13 * std::max(1.0, m.cwiseAbs().maxCoeff())) << m;
    }
  }
}

TEST(MatrixFirstEigenvalue, ClosedFormAnswersOnlyAwayFromRepeatedEigenvalues)
{
  // Eigenvalues q + 2p cos(acos(r) / 3 + 2 pi k / 3) in a rotated frame, for r on both sides of the
  // cut 1 - |r| = ClosedFormSeparation and near +-1, where two eigenvalues meet. Whichever routine
  // answers, the values agree with the iterative solver to the robust routine's 1e-13 of the largest
  // component; where the closed form answers it agrees with the robust routine to the same.
  const double cut = 1.0 - vexo::ClosedFormSeparation;
  struct Case
  {
    double r;
    bool closedForm;
  };
  // The factor 1 - 1e-9 puts r just inside the cut on either side, where the closed form must
  // still answer.
  const Case cases[] = {
    {0.0, true},
    {0.5, true},
    {1.0 - 2 * vexo::ClosedFormSeparation, true},
    {-(1.0 - 2 * vexo::ClosedFormSeparation), true},
    {cut * (1 - 1e-9), true},
    {-cut * (1 - 1e-9), true},
    {1.0 - vexo::ClosedFormSeparation / 2, false},
    {-(1.0 - vexo::ClosedFormSeparation / 2), false},
    {1.0 - 1e-8, false},
    {-(1.0 - 1e-12), false},
  };
  const Eigen::Matrix3d rotation = Eigen::AngleAxisd(0.7, Eigen::Vector3d(1, 2, 3).normalized()).toRotationMatrix();
  // Neither q nor p changes r, so the same routine must answer for each pair. With q = -250 and p
  // = 1e-3 the eigenvalues differ only by thousandths on top of 250, which is hard on rounding.
  for (const double q : {0.0, 3.0, -250.0})
  {
    for (const double p : {1.0, 1e-3, 40.0})
    {
      for (const Case& c : cases)
      {
        Eigen::Vector3d lambda;
        for (int k = 0; k < 3; ++k)
        {
          // For r = 0, q = 3 and p = 1 this gives about 4.73, 1.27 and 3, not in order, so the
          // expected values come from the solver. At r = 1 the two smaller values meet at q - p,
          // at r = -1 the two larger at q + p.
          lambda[k] = q + 2 * p * std::cos(std::acos(c.r) / 3 + 2.0943951023931954923 * k);
        }
        const Eigen::Matrix3d m = rotation * lambda.asDiagonal() * rotation.transpose();
        const Eigen::Vector3d expected = Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d>(m, Eigen::EigenvaluesOnly).eigenvalues();
        const double tolerance = 1e-13 * std::max(1.0, m.cwiseAbs().maxCoeff());
        const std::string what = "q " + std::to_string(q) + ", p " + std::to_string(p) + ", r " + std::to_string(c.r);

        double closed[3], robust[3];
        const bool answered = vexo::SymmetricEigenvalues3x3ClosedForm(m(0, 0), m(0, 1), m(0, 2), m(1, 1), m(1, 2), m(2, 2), closed);
        vexo::SymmetricEigenvalues3x3(m(0, 0), m(0, 1), m(0, 2), m(1, 1), m(1, 2), m(2, 2), robust);
        EXPECT_EQ(c.closedForm, answered) << what;
        const Tensor3 t = MakeTensor(m(0, 0), m(0, 1), m(0, 2), m(1, 1), m(1, 2), m(2, 2));
        // True for q = 0 and p = 1e-3, where no component exceeds 2e-3. The functor then gives
        // zero, while the two routines called directly are still compared on their computed
        // values.
        const bool flat = m.cwiseAbs().maxCoeff() < 0.01;
        for (std::uint32_t i = 0; i < 3; ++i)
        {
          // The array closed is uninitialized and may be read only after the closed form has
          // answered.
          if (answered)
          {
            EXPECT_NEAR(robust[i], closed[i], tolerance) << what << ", index " << i;
          }
          EXPECT_NEAR(flat ? 0.0 : expected[i], Eigenvalue(t, i), tolerance) << what << ", index " << i;
        }
      }
    }
  }
}

TEST(MatrixFirstEigenvalue, ClosedFormLeavesSpecialTensorsToTheRobustRoutine)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case
  {
    const char* what;
    double c[6];
  };
  const Case cases[] = {
    {"diagonal", {5, 0, 0, -1, 0, 3}},
    {"NaN component", {1, 2, nan, 3, 4, 5}},
    {"infinite component", {1, 2, 3, inf, 4, 5}},
    {"squares overflow", {-3e200, 1e200, 0, 1e200, 2e200, 2e200}},
    {"squares underflow", {1e-150, 2e-150, 3e-150, -1e-150, 1e-150, 5e-150}},
  };
  for (const auto& c : cases)
  {
    // The 7s are markers: a refused tensor must leave the first output element as it was.
    double eigenvalues[3] = {7, 7, 7};
    EXPECT_FALSE(vexo::SymmetricEigenvalues3x3ClosedForm(c.c[0], c.c[1], c.c[2], c.c[3], c.c[4], c.c[5], eigenvalues)) << c.what;
    EXPECT_EQ(7.0, eigenvalues[0]) << c.what;
  }
}

TEST(MatrixFirstEigenvalue, RunsInsideUnaryFunctorImageFilter)
{
  using TensorImage = itk::Image<Tensor3, 3>;
  auto image = TensorImage::New();
  image->SetRegions(TensorImage::SizeType{{2, 1, 1}});
  // Allocate leaves the voxels uninitialized, so both are set below before the filter reads them.
  image->Allocate();
  image->SetPixel({{0, 0, 0}}, MakeTensor(2, 1, 0, 2, 0, 5));
  image->SetPixel({{1, 0, 0}}, MakeTensor(-5, 0, 0, -3, 0, -1));
  // Indexed by eigenvalue first, then by voxel.
  const double expected[3][2] = {{1, -5}, {3, -3}, {5, -1}};
  for (std::uint32_t i = 0; i < 3; ++i)
  {
    // A new filter for each index, because ITK does not notice a change made through GetFunctor: a
    // filter that had already run would keep its old output.
    auto filter = itk::UnaryFunctorImageFilter<TensorImage, itk::Image<double, 3>, Functor3>::New();
    filter->SetInput(image);
    filter->GetFunctor().EigenvalueIndex = i;
    filter->Update();
    EXPECT_NEAR(expected[i][0], filter->GetOutput()->GetPixel({{0, 0, 0}}), 1e-12);
    EXPECT_NEAR(expected[i][1], filter->GetOutput()->GetPixel({{1, 0, 0}}), 1e-12);
  }
}
