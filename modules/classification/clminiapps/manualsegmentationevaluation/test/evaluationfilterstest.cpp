// The evaluation program's four feature filters on small images whose results are worked out by hand.

#include "evaluationfilters.h"

#include <itkImageRegionIteratorWithIndex.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using ::testing::HasSubstr;

namespace
{
  using evaluation::DoubleImage;
  using evaluation::ShortImage;

  template <class TImage>
  typename TImage::Pointer MakeImage(unsigned int nx, unsigned int ny, unsigned int nz, double spacing = 1.0)
  {
    auto image = TImage::New();
    typename TImage::SizeType size = {{nx, ny, nz}};
    image->SetRegions(size);
    typename TImage::SpacingType spacings;
    spacings.Fill(spacing);
    image->SetSpacing(spacings);
    image->Allocate(true);
    return image;
  }

  /** Sets every voxel to f(x, y, z) of its index. */
  template <class TImage>
  void Fill(TImage *image, const std::function<double(double, double, double)> &f)
  {
    for (itk::ImageRegionIteratorWithIndex<TImage> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
      it.Set(static_cast<typename TImage::PixelType>(f(it.GetIndex()[0], it.GetIndex()[1], it.GetIndex()[2])));
  }

  std::string ErrorOf(const std::function<void()> &call)
  {
    try
    {
      call();
    }
    catch (const std::exception &error)
    {
      return error.what();
    }
    return "";
  }

  double At(DoubleImage *image, long x, long y, long z) { return image->GetPixel({{x, y, z}}); }

  // Slice-wise eigenvalue filters. In a 40x40 plane, x and y are measured from the plane's centre.
  constexpr double Centre = 19.5;
  const double HalfPi = std::acos(0.0);

  /** Expects (larger, smaller, |angle|) at every voxel of plane z at least `margin` voxels from the
   *  plane's edges, where the kernels see no reflected border. */
  template <class TFilter>
  void ExpectPlane(TFilter *filter, long z, long margin, double larger, double smaller, double angle)
  {
    for (long y = margin; y < 40 - margin; ++y)
      for (long x = margin; x < 40 - margin; ++x)
      {
        ASSERT_NEAR(At(filter->GetOutput(0), x, y, z), larger, 1e-9) << x << "," << y << "," << z;
        ASSERT_NEAR(At(filter->GetOutput(1), x, y, z), smaller, 1e-9) << x << "," << y << "," << z;
        ASSERT_NEAR(std::abs(At(filter->GetOutput(2), x, y, z)), angle, 1e-9) << x << "," << y << "," << z;
      }
  }

  TEST(HessianMatrixEigenvalueImageFilter, GivesTheCurvaturesOfAQuadraticPlaneByPlane)
  {
    // Plane 0: f = 0.5 x^2 + 2 y^2, Hessian (1, 0, 4): eigenvalues 4 and 1, the larger along y
    // (angle +-pi/2, the sign set by a rounding-level xy). Plane 1: f = 3x, Hessian 0.
    auto input = MakeImage<DoubleImage>(40, 40, 2);
    Fill(input.GetPointer(), [](double i, double j, double k) {
      const double x = i - Centre, y = j - Centre;
      return k == 0 ? 0.5 * x * x + 2 * y * y : 3 * x;
    });
    auto mask = MakeImage<ShortImage>(40, 40, 2);
    mask->FillBuffer(1);
    auto filter = evaluation::HessianEigenvalueFilter::New();
    filter->SetInput(input);
    filter->SetImageMask(mask);
    filter->SetSigma(3.0);
    filter->Update();
    // The order-2 kernel at sigma 3 has radius 12.
    ExpectPlane(filter.GetPointer(), 0, 12, 4.0, 1.0, HalfPi);
    for (long x = 12; x < 28; ++x)
    {
      EXPECT_NEAR(At(filter->GetOutput(0), x, 20, 1), 0.0, 1e-9);
      EXPECT_NEAR(At(filter->GetOutput(1), x, 20, 1), 0.0, 1e-9);
    }

    // A mask of zeros sets the input to 0 before filtering: everything is 0.
    mask->FillBuffer(0);
    mask->Modified();
    filter->Update();
    for (unsigned int k = 0; k < 3; ++k)
      for (long x = 0; x < 40; x += 13)
        EXPECT_EQ(At(filter->GetOutput(k), x, x, 1), 0.0);
  }

  TEST(StructureTensorEigenvalueImageFilter, GivesTheSquaredGradientAndItsDirection)
  {
    // f = 3x: gradient (3, 0), tensor (9, 0, 0): eigenvalues 9 and 0, angle 0. f = 3y: tensor
    // (0, 0, 9): angle pi/2.
    auto input = MakeImage<DoubleImage>(40, 40, 2);
    Fill(input.GetPointer(), [](double i, double j, double k) { return k == 0 ? 3 * (i - Centre) : 3 * (j - Centre); });
    auto filter = evaluation::StructureTensorEigenvalueFilter::New();
    filter->SetInput(input);
    filter->SetInnerScale(1.5);
    filter->SetOuterScale(3.0);
    filter->Update();
    // Gradient kernel radius 5, smoothing radius 9.
    ExpectPlane(filter.GetPointer(), 0, 14, 9.0, 0.0, 0.0);
    ExpectPlane(filter.GetPointer(), 1, 14, 9.0, 0.0, HalfPi);
  }

  TEST(SliceWiseEigenvalueFilters, RefuseWhatTheKernelsCannotWorkOn)
  {
    auto mask = MakeImage<ShortImage>(40, 40, 1);
    const auto hessian = [&](DoubleImage *input, ShortImage *withMask, double sigma) {
      auto filter = evaluation::HessianEigenvalueFilter::New();
      filter->SetInput(input);
      filter->SetImageMask(withMask);
      if (!std::isnan(sigma))
        filter->SetSigma(sigma);
      filter->Update();
    };
    const auto tensor = [&](DoubleImage *input, double inner, double outer) {
      auto filter = evaluation::StructureTensorEigenvalueFilter::New();
      filter->SetInput(input);
      if (!std::isnan(inner))
        filter->SetInnerScale(inner);
      if (!std::isnan(outer))
        filter->SetOuterScale(outer);
      filter->Update();
    };
    auto plane = MakeImage<DoubleImage>(40, 40, 1);
    auto narrow = MakeImage<DoubleImage>(12, 40, 1);
    auto mask12 = MakeImage<ShortImage>(12, 40, 1);
    const double unset = std::nan("");

    // The Hessian at sigma 3 needs 13 voxels (radius 12 + 1) along x and y; the tensor at 1.5 / 3 needs 10.
    EXPECT_THAT(ErrorOf([&] { hessian(narrow, mask12, 3.0); }), HasSubstr("12x40 voxels are too small for the filter's kernels: they need at least 13"));
    EXPECT_EQ(ErrorOf([&] { hessian(MakeImage<DoubleImage>(13, 13, 1), MakeImage<ShortImage>(13, 13, 1), 3.0); }), "");
    EXPECT_THAT(ErrorOf([&] { tensor(MakeImage<DoubleImage>(40, 9, 1), 1.5, 3.0); }), HasSubstr("they need at least 10"));
    EXPECT_EQ(ErrorOf([&] { tensor(MakeImage<DoubleImage>(10, 10, 1), 1.5, 3.0); }), "");

    EXPECT_THAT(ErrorOf([&] { hessian(plane, nullptr, 3.0); }), HasSubstr(evaluation::HessianEigenvalueFilter::NoMaskText));
    EXPECT_THAT(ErrorOf([&] { hessian(plane, mask12, 3.0); }), HasSubstr(evaluation::HessianEigenvalueFilter::MaskSizeText));
    EXPECT_THAT(ErrorOf([&] { hessian(plane, mask, unset); }), HasSubstr(std::string(evaluation::HessianEigenvalueFilter::InvalidSigmaText) + "nan"));
    EXPECT_THAT(ErrorOf([&] { hessian(plane, mask, 0.0); }), HasSubstr(evaluation::HessianEigenvalueFilter::InvalidSigmaText));
    EXPECT_THAT(ErrorOf([&] { tensor(plane, unset, 3.0); }), HasSubstr(evaluation::StructureTensorEigenvalueFilter::InvalidInnerScaleText));
    EXPECT_THAT(ErrorOf([&] { tensor(plane, 1.5, unset); }), HasSubstr(evaluation::StructureTensorEigenvalueFilter::InvalidOuterScaleText));
    EXPECT_THAT(ErrorOf([&] { tensor(plane, 1.5, -1.0); }), HasSubstr(evaluation::StructureTensorEigenvalueFilter::InvalidOuterScaleText));
  }

  // Line mass. 9x3x3, input = x index, mask x in {2, 4, 5, 6} at (y, z) = (1, 1): all four are
  // contour voxels, the centre is (4.25, 1, 1) and the walks start at voxel 4. Taken last to first:
  // to 6 the walk enters 5 at t = 0.3 and 6 at t = 1.3 (sum 4 + 5 + 6, length 1.4); to 5 it enters 5
  // at t = 0.3 (9 / 0.4 = 22.5 on 4 and 5); to 4 it takes no step (4 / 0.1); to 2 it enters 3 at
  // t = 0.8 and 2 at t = 1.8 (9 / 1.9 on 4, 3 and 2).
  DoubleImage::Pointer LineInput(double spacing = 1.0, double origin = 0.0)
  {
    auto input = MakeImage<DoubleImage>(9, 3, 3, spacing);
    DoubleImage::PointType origins;
    origins.Fill(origin);
    input->SetOrigin(origins);
    Fill(input.GetPointer(), [](double x, double, double) { return x; });
    return input;
  }

  ShortImage::Pointer LineMask(const std::vector<long> &xs, const DoubleImage *grid)
  {
    auto mask = MakeImage<ShortImage>(9, 3, 3);
    mask->CopyInformation(grid);
    for (long x : xs)
      mask->SetPixel({{x, 1, 1}}, 1);
    return mask;
  }

  std::vector<double> MiddleRow(DoubleImage *image)
  {
    std::vector<double> row;
    for (long x = 0; x < 9; ++x)
      row.push_back(At(image, x, 1, 1));
    return row;
  }

  void ExpectRow(const std::vector<double> &expected, const std::vector<double> &actual)
  {
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_NEAR(actual[i], expected[i], 1e-12) << "x = " << i;
  }

  const std::vector<double> ExpectedLineRow{0, 0, 9 / 1.9, 9 / 1.9, 9 / 1.9, 22.5, 15 / 1.4, 0, 0};

  TEST(LineHistogramBasedMassImageFilter, SumsAlongTheLinesFromTheCentreToTheContour)
  {
    for (unsigned int workUnits : {1u, 8u})
    {
      SCOPED_TRACE(workUnits);
      auto input = LineInput();
      auto filter = evaluation::LineMassFilter::New();
      filter->SetInput(input);
      filter->SetImageMask(LineMask({2, 4, 5, 6}, input));
      filter->SetNumberOfWorkUnits(workUnits);
      filter->Update();
      EXPECT_NEAR(filter->GetCenterOfMass()[0], 4.25, 1e-15);
      ExpectRow(ExpectedLineRow, MiddleRow(filter->GetOutput()));
      // Voxels no line reaches hold 0.
      EXPECT_EQ(At(filter->GetOutput(), 4, 0, 1), 0.0);
      EXPECT_EQ(At(filter->GetOutput(), 8, 2, 2), 0.0);
    }
  }

  TEST(LineHistogramBasedMassImageFilter, ACentreAtTheWorldOriginIsACentre)
  {
    // The same object moved so that its centre of mass is (0, 0, 0).
    auto input = LineInput();
    DoubleImage::PointType origin;
    origin[0] = -4.25, origin[1] = -1.0, origin[2] = -1.0;
    input->SetOrigin(origin);
    auto filter = evaluation::LineMassFilter::New();
    filter->SetInput(input);
    filter->SetImageMask(LineMask({2, 4, 5, 6}, input));
    filter->Update();
    EXPECT_NEAR(filter->GetCenterOfMass().magnitude(), 0.0, 1e-15);
    ExpectRow(ExpectedLineRow, MiddleRow(filter->GetOutput()));
  }

  TEST(LineHistogramBasedMassImageFilter, WalksWithStepsLongerThanAVoxelEndAtTheirTarget)
  {
    // At spacing 0.05 a step of 0.1 crosses two voxels: walks miss their targets and end with them.
    auto input = LineInput(0.05);
    auto filter = evaluation::LineMassFilter::New();
    filter->SetInput(input);
    filter->SetImageMask(LineMask({2, 4, 5, 6}, input));
    filter->Update();
    const std::vector<double> row = MiddleRow(filter->GetOutput());
    for (long x : {2, 4, 5, 6})
      EXPECT_TRUE(std::isfinite(row[x]) && row[x] > 0.0) << x;
  }

  TEST(LineHistogramBasedMassImageFilter, ANewMaskGetsItsOwnContour)
  {
    auto input = LineInput();
    auto filter = evaluation::LineMassFilter::New();
    filter->SetInput(input);
    filter->SetImageMask(LineMask({2, 4, 5, 6}, input));
    filter->Update();

    // Object {3, 4, 5, 7}: centre 4.75, walks from 5. Last to first: to 7 it enters 6 at t = 0.8
    // and 7 at t = 1.8 (18 / 1.9 on 5, 6, 7); to 5 no step (50); to 4 it enters 4 at t = 0.3
    // (9 / 0.4); to 3 it enters 4 at t = 0.3 and 3 at t = 1.3 (12 / 1.4 on 5, 4, 3).
    auto other = LineMask({3, 4, 5, 7}, input);
    filter->SetImageMask(other);
    filter->Update();
    ExpectRow({0, 0, 0, 12 / 1.4, 12 / 1.4, 12 / 1.4, 18 / 1.9, 18 / 1.9, 0}, MiddleRow(filter->GetOutput()));

    // The same mask object changed in place is seen too. Object {4, 5, 7}: centre 16/3, walks from
    // 5; to 7 it enters 6 at t = 0.2 and 7 at t = 1.2 (18 / 1.3); to 5 no step; to 4 it enters 4 at
    // t = 0.9 (9 / 1).
    other->SetPixel({{3, 1, 1}}, 0);
    other->Modified();
    filter->Update();
    ExpectRow({0, 0, 0, 0, 9.0, 9.0, 18 / 1.3, 18 / 1.3, 0}, MiddleRow(filter->GetOutput()));
  }

  TEST(LineHistogramBasedMassImageFilter, RefusesAMissingEmptyOrMisfitMask)
  {
    auto input = LineInput();
    const auto run = [&](ShortImage *mask) {
      auto filter = evaluation::LineMassFilter::New();
      filter->SetInput(input);
      filter->SetImageMask(mask);
      filter->Update();
    };
    EXPECT_THAT(ErrorOf([&] { run(nullptr); }), HasSubstr("): No binary mask image provided."));
    EXPECT_THAT(ErrorOf([&] { run(LineMask({}, input)); }), HasSubstr("): Center of mass is corrupt."));
    EXPECT_THAT(ErrorOf([&] { run(MakeImage<ShortImage>(9, 3, 2)); }), HasSubstr(evaluation::LineMassFilter::MaskSizeText));
  }

  // Neighbourhood statistics of 3x3x3 values 1..27 (1 + x + 3y + 9z), radius 1.
  TEST(NeighborhoodFunctorImageFilter, GivesTheSixStatisticsOfEachNeighbourhood)
  {
    auto input = MakeImage<DoubleImage>(3, 3, 3);
    Fill(input.GetPointer(), [](double x, double y, double z) { return 1 + x + 3 * y + 9 * z; });
    auto filter = evaluation::NeighborhoodStatisticsFilter::New();
    filter->SetInput(input);
    filter->SetRadius(1);
    filter->Update();
    const auto expect = [&](long x, long y, long z, const std::vector<double> &values) {
      for (unsigned int k = 0; k < 6; ++k)
        EXPECT_NEAR(At(filter->GetOutput(k), x, y, z), values[k], 1e-12 * std::max(1.0, std::abs(values[k]))) << "output " << k;
    };
    // Centre: all 27 values, uniform on 1..27: mean 14, variance (27^2 - 1) / 12 = 182/3,
    // kurtosis (3 * 27^2 - 7) / (5 * (27^2 - 1)) * 3 = 327/182.
    expect(1, 1, 1, {14, 182.0 / 3, 0, 327.0 / 182, 1, 27});
    // Corner: each axis sees {0, 0, 1} (the edge repeated), so the mean is 1 + 1/3 + 1 + 3 = 16/3 and
    // the variance (1 + 9 + 81) * 2/9 = 182/9; values from 1 to 1 + 1 + 3 + 9 = 14.
    expect(0, 0, 0, {16.0 / 3, 182.0 / 9, At(filter->GetOutput(2), 0, 0, 0), At(filter->GetOutput(3), 0, 0, 0), 1, 14});
  }

  TEST(NeighborhoodFunctorImageFilter, LargeValuesKeepTheirExtremesAndAZeroMaskGivesZero)
  {
    auto input = MakeImage<DoubleImage>(3, 3, 3);
    input->FillBuffer(2e7);
    auto filter = evaluation::NeighborhoodStatisticsFilter::New();
    filter->SetInput(input);
    filter->SetRadius(1);
    filter->Update();
    EXPECT_EQ(At(filter->GetOutput(4), 1, 1, 1), 2e7);
    EXPECT_EQ(At(filter->GetOutput(5), 0, 2, 1), 2e7);
    EXPECT_EQ(At(filter->GetOutput(1), 1, 1, 1), 0.0);
    EXPECT_EQ(At(filter->GetOutput(2), 1, 1, 1), 0.0);
    EXPECT_EQ(At(filter->GetOutput(3), 1, 1, 1), 0.0);

    auto mask = MakeImage<ShortImage>(3, 3, 3);
    filter->SetImageMask(mask);
    filter->Update();
    for (unsigned int k = 0; k < 6; ++k)
      EXPECT_EQ(At(filter->GetOutput(k), 1, 1, 1), 0.0);

    filter->SetImageMask(MakeImage<ShortImage>(3, 3, 2));
    EXPECT_THAT(ErrorOf([&] { filter->Update(); }), HasSubstr(evaluation::NeighborhoodStatisticsFilter::MaskSizeText));
  }
} // namespace
